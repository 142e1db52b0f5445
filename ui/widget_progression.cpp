/*
 * Builds the strip of levels for the current location from the saved level number and the data
 * tables. Show and ShowInstant both run Fill, which picks the regular, ambush or bonus layout,
 * then gives every level of the location an item cloned from a template and reused on later fills.
 * Each item must get its type before its status, because the status picks the icon from the stored
 * type. Fill ends by offering the current item's one-time tooltip and reporting a change of
 * location.
 */
#include "ui/widget_progression.hpp"

#include "data/db.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/ui/layout_element.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/runtime.hpp"
#include "foundation/behaviour_extensions.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"

namespace Zolt::UI {

using Data::LevelType;

// ---- one level

void WidgetProgressionLevel::Prepare() { gameObject().SetActive(false); }

// Must precede SetType, which reads the strip's configured widths through owner and otherwise
// falls back to 20 and 40.
void WidgetProgressionLevel::OnCreate(WidgetProgression& strip) { owner = &strip; }

void WidgetProgressionLevel::SetType(LevelType type, LevelType nextLevelType, bool isHard) {
  _levelType = type;
  _nextlevelType = nextLevelType;
  _isHard = isHard;
  // A hard normal level counts as a milestone here: it gets the milestone root and the wider
  // layout.
  const bool normal = type == LevelType::Normal && !isHard;
  if (_normalRoot) _normalRoot->SetActive(normal);
  if (_milestoneRoot) _milestoneRoot->SetActive(!normal);
  // A first choice by type alone; SetStatus later overrides it for passed and hard levels.
  for (size_t j = 0; j < _icons.size(); ++j)
    if (_icons[j]) _icons[j]->SetActive(static_cast<int>(j) == static_cast<int>(type));
  auto* layout = GetComponent<engine::LayoutElement>();
  if (!layout) layout = gameObject().AddComponent<engine::LayoutElement>();
  const WidgetProgression* strip = owner.Get();
  layout->minWidth = normal ? (strip ? strip->regularLevelWidth : 20) : (strip ? strip->eventLevelWidth : 40);
}

void WidgetProgressionLevel::SetColor(engine::Color color) {
  for (const auto& g : _graphics)
    if (g) g->color = color;
}

// Puts the scale back to 1 as well, since a pulse can be cut off at any size.
void WidgetProgressionLevel::StopPulse() {
  if (!_tweener) return;
  transform().SetLocalScale({1, 1, 1});
  _tweener->Kill();
  _tweener.reset();
}

void WidgetProgressionLevel::SetStatus(Status status) {
  _status = status;
  SetColor(status == Status::Сoming ? _coming : status == Status::Current ? _current : _passed);
  // Any earlier pulse ends before a new one starts, so refilling the strip does not stack tweens
  // on an item.
  StopPulse();
  if (status == Status::Current) {
    engine::Ref<WidgetProgressionLevel> self(this);
    _tweener = engine::tw::Scale(transform(), scale, scaleDuration);
    // Loops without end on unscaled time until StopPulse or OnDestroy kills it.
    _tweener->SetLoops(-1, engine::LoopType::Yoyo).SetUpdate(true).OnUpdate([self] {
      if (!self) return;
      // Ties the colour to the size. The 0.1 matches the default scale of 1.1: at 1.05 t is 0.5,
      // halfway between the current and coming colours, and at 1.1 it is 1.
      const float t = (self->transform().localScale().y - 1) / 0.1f;
      self->SetColor(engine::Color::Lerp(self->_current, self->_coming, t));
    });
  }
  int icon = 0;
  // Passed levels keep icon 0 whatever their type. A hard normal level takes 4, and the rest use
  // the type's own number as index.
  if (status != Status::Passed) icon = (_levelType == LevelType::Normal && _isHard) ? 4 : static_cast<int>(_levelType);
  for (size_t j = 0; j < _icons.size(); ++j)
    if (_icons[j]) _icons[j]->SetActive(static_cast<int>(j) == icon);
}

int WidgetProgressionLevel::ActiveIcon() const {
  for (size_t j = 0; j < _icons.size(); ++j)
    if (_icons[j] && _icons[j]->activeSelf()) return static_cast<int>(j);
  return -1;
}

// Picks a saved flag and a text by level type and shows the text once per flag. Normal levels not
// followed by a bonus level have no tooltip.
void WidgetProgressionLevel::ShowToolTip(float xOffset) {
  auto* inventory = ::Inventory::Instance();
  auto& stages = inventory->ftueStages.Value();
  const auto* shared = Data::DB::Instance()->sharedGameData();
  bool* flag = nullptr;
  const std::string* text = nullptr;
  if (_levelType == LevelType::Ability) {
    flag = &stages.abilityLevelToolTip;
    if (shared) text = &shared->ftueAbilityLevelText;
  } else if (_levelType == LevelType::Boss) {
    flag = &stages.bossLevelToolTip;
    if (shared) text = &shared->ftueBossLevelText;
  } else if (_levelType == LevelType::Normal && _nextlevelType == LevelType::Bonus) {
    flag = &stages.bonusLevelToolTip;
    if (shared) text = &shared->ftueBonusLevelText;
    // The bonus hint is raised from the level before the bonus one, so it is shifted 27 further
    // along.
    xOffset += 27;
  } else {
    return;
  }
  if (*flag) return;
  *flag = true;
  // Saved before the text is examined, so the flag is spent even when there is nothing to show.
  inventory->ftueStages.Save();
  // the table stores no absent text apart from an empty one: both mean there is nothing to say
  if (!text || text->empty()) return;
  FTUEUtility::Instance()->ShowToolTip(*text, transform(), {xOffset, 70});
  // shared cannot be null here, because text is only set when it exists.
  BehaviourExtensions::Wait(*this, shared->ftueProgressWidgetTiming, [] {
    // The wait may outlast the utility, and asking HasInstance first avoids reaching for one that
    // is gone.
    if (FTUEUtility::HasInstance()) FTUEUtility::Instance()->HideToolTip();
  });
}

void WidgetProgressionLevel::OnDestroy() {
  if (_tweener) _tweener->Kill();
}

// ---- the strip

void WidgetProgression::Start() {
  if (_levelTemplate) _levelTemplate->Prepare();
}

void WidgetProgression::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  Fill();
}

void WidgetProgression::ShowInstant() {
  Screen::ShowInstant();
  Fill();
}

// Returns the item already held at i, or clones the template and appends the copy. Since new items
// go to the end, Fill asks for indices upward from 0 without gaps. Throws when a copy is needed
// and no template is set.
WidgetProgressionLevel* WidgetProgression::GetLevel(int i) {
  if (i < static_cast<int>(_levels.size()) && _levels[static_cast<size_t>(i)])
    return _levels[static_cast<size_t>(i)].Get();
  if (!_levelTemplate)
    throw std::runtime_error("WidgetProgression " + gameObject().Name() + ": _levelTemplate is not set");
  engine::Transform* parent = _levelContent ? _levelContent.Get() : &transform();
  auto* copy = engine::Object::Instantiate(_levelTemplate->gameObject(), parent);
  // Prepare switched the template off, so a copy has to be switched on.
  copy->SetActive(true);
  auto* item = copy->GetComponent<WidgetProgressionLevel>();
  item->OnCreate(*this);
  _levels.emplace_back(item);
  return item;
}

void WidgetProgression::Fill() {
  auto* db = Data::DB::Instance();
  Data::TableLocations* locations = db->locations();
  Data::TableProgression* progression = db->progression();
  if (!locations || locations->items.empty() || !progression || progression->levels.empty()) {
    engine::Log::Warning("WidgetProgression: no locations or no levels to show");
    return;
  }
  const auto locationID = Runtime::Instance()->currentLocationID;
  int loc = -1;
  for (size_t i = 0; i < locations->items.size(); ++i)
    if (locations->items[i].itemId == locationID) loc = static_cast<int>(i);
  if (loc < 0) {
    engine::Log::Error("WidgetProgression: the current location " + engine::EnumText(locationID) +
                       " is not in the locations table");
    return;
  }
  // With five rows, row 2 is followed by row 3, while rows 3 and 4 both lead to row 0.
  const int count = static_cast<int>(locations->items.size());
  const Data::LocationData& current = locations->items[static_cast<size_t>(loc)];
  // the last row is never shown as the next location
  const Data::LocationData& next = locations->items[loc + 1 < count - 1 ? static_cast<size_t>(loc + 1) : 0];

  const auto& levels = progression->levels;
  const int n = static_cast<int>(levels.size());
  // Wraps the saved level into the table, negatives included: with ten levels, 23 gives 3 and -1
  // gives 9.
  const int cur = ((::Inventory::Instance()->completion.Value().level % n) + n) % n;
  const Data::LevelScript& row = levels[static_cast<size_t>(cur)];
  const bool ambush = row.type == LevelType::Normal && row.IsHard;
  const bool bonus = row.type == LevelType::Bonus;
  if (_rootAmbush) _rootAmbush->SetActive(ambush);
  if (_rootBonus) _rootBonus->SetActive(bonus);
  if (_rootRegular) _rootRegular->SetActive(!ambush && !bonus);
  // A bonus level shows only its own root; icons, items, tooltip and the location report below are
  // all skipped.
  if (bonus) return;

  if (_currentLocationIcon) _currentLocationIcon->sprite = dynamic_cast<engine::Sprite*>(current.Icon());
  // An icon that is not a sprite casts to null, which empties the image.
  if (_nextLocationIcon) _nextLocationIcon->sprite = dynamic_cast<engine::Sprite*>(next.Icon());

  // sum runs up to the middle of the current item and c to the whole strip's width. For three
  // plain levels with the second current, sum is 27 + 9 = 36 and c is -10 + 3 * 26.5 = 69.5, so
  // the tooltip offset is 36 - 34.75 = 1.25 from the centre.
  float sum = 0, c = -10;
  int i = 0, k = -1;
  for (int t = 0; t < n; ++t) {
    const Data::LevelScript& level = levels[static_cast<size_t>(t)];
    // location holds a row number in the locations table, not an itemId, hence the comparison with
    // loc.
    if (level.location != loc) continue;
    WidgetProgressionLevel* item = GetLevel(i);
    // The following level is taken from the whole table, wrapping from the last row to the first,
    // so it may belong to another location.
    item->SetType(level.type, levels[static_cast<size_t>((t + 1) % n)].type, level.IsHard);
    const float w = (level.type != LevelType::Normal || level.IsHard) ? 25.0f : 18.0f;
    if (t < cur) {
      item->SetStatus(WidgetProgressionLevel::Status::Passed);
      sum += w + 9;
    } else if (t == cur) {
      item->SetStatus(WidgetProgressionLevel::Status::Current);
      sum += w / 2;
    } else {
      item->SetStatus(WidgetProgressionLevel::Status::Сoming);
    }
    c += w + 8.5f;
    // The tooltip's item is matched by levelIndex, while the status above goes by row position, so
    // the data must keep the two equal.
    if (level.levelIndex == cur) k = i;
    ++i;
  }
  if (k >= 0) GetLevel(k)->ShowToolTip(sum - c / 2);

  // The first completed fill of a run only records the location, because curLocation means nothing
  // until isInit is set. The comparison has to come before the new value is stored.
  if (isInit && curLocation != loc) Ads::AdsManager::OnUnlockMap(current.Title());
  curLocation = loc;
  isInit = true;
}

}  // namespace Zolt::UI
