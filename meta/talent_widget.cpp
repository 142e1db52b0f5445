/*
 * Runs the talent upgrades of the lobby. TalentWidget pairs its items with rows of the talent
 * table, and an item derives level, price, lock and ad state from the inventory and the tables in
 * Refresh and CheckUpgrade. A click checks that state again and pays with coins or a rewarded
 * video; both ways end in FinishUpgrade, which has the widget celebrate, raises the level and
 * refreshes the items. The celebration is a lobby cutscene, a pillar effect, or a gain text with a
 * bar that a coroutine fills from barValue, barMax and delay. InitializeScreen has to run first,
 * as it binds the rows and records the bar's size.
 */
#include "meta/talent_widget.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "data/table_game_plus.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "flow/cutscene.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/hard_level_cutscene.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/fx_pool.hpp"
#include "meta/screen_quests.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

using Zolt::Data::TalentData;
using Zolt::Data::TalentItemID;

namespace {

Zolt::Data::TableTalents* Talents() { return Zolt::Data::DB::Instance()->talents(); }

// The talent's value at a level: the game-plus value past the list, else the listed step.
float ValueAt(const TalentData& row, int level) {
  // The game-plus table is asked first and fills value only as far as it reports success.
  // Otherwise the level is clamped into the list: with five entries, level 7 reads entry 4 and
  // level -1 reads entry 0.
  float value = 0;
  const auto* plus = Zolt::Data::DB::Instance()->gamePlus();
  if (plus && !row.progression.empty() &&
      plus->GetTalentValue(row.itemId, row.progression.back().value, static_cast<int>(row.progression.size()), level,
                           value, *Talents()))
    return value;
  if (row.progression.empty()) return 0;
  return row.progression[std::clamp<size_t>(static_cast<size_t>(std::max(level, 0)), 0, row.progression.size() - 1)]
      .value;
}

// Shortest decimal form with a point.
std::string Shortest(float v) {
  // to_chars without a precision writes the fewest digits that read back as the same float, so
  // 12.5 stays "12.5" and 3 becomes "3". Any float fits well within 32 characters, so the error
  // code is not looked at.
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  std::string text(buf, end);
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

// A level-up leaves the lobby for the talent cutscene, which brings it back to wait for Play. Once Play is pressed
// the lobby is on its way into the fight: sent back then, it would wait for a Play no longer on screen.
bool LobbyLeft() {
  // Without a runtime or a running location the lobby counts as not left, so the buttons stay
  // usable.
  Location* location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
  if (!location) return false;
  for (const auto* lobby : location->GetAllNodesOfType<Zolt::RuntimeFlow::Cutscene>())
    if (!lobby->IsWaitStart()) return true;
  for (const auto* lobby : location->GetAllNodesOfType<Zolt::RuntimeFlow::HardLevelCutscene>())
    if (!lobby->IsWaitStart()) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- item

void TalentListItem::Awake() {
  // The listener holds a Ref and tests it, so a click that arrives after the item is gone does
  // nothing.
  engine::Ref<TalentListItem> self(this);
  if (btn)
    btn->onClick.AddListener([self] {
      if (self) self->OnClick();
    });
}

void TalentListItem::OnDestroy() {
  // Removes the listener only if Initialize added it, and asks HasInstance first because the
  // inventory may be gone before this item at shutdown.
  if (subscribed_ && ::Inventory::HasInstance()) ::Inventory::Instance()->Coins.OnChange.Remove(coins_);
}

// Looks the row up by _type on every call instead of keeping a pointer; nullptr means that there
// is no table or that it lacks the type.
const TalentData* TalentListItem::Row() const {
  auto* table = Talents();
  return table && table->HasItem(_type) ? &table->GetItem(_type) : nullptr;
}

void TalentListItem::Initialize(const TalentData& row) {
  _type = row.itemId;
  adsCooldown = row.cooldownForAds;
  // Initialize may run again with another row without adding a second listener: the callback works
  // from the current _type, so the first one still serves.
  if (!subscribed_) {
    // made with the menu, before the saved state may be read; the panel's set-up is the first moment it can be
    subscribed_ = true;
    engine::Ref<TalentListItem> self(this);
    coins_ = ::Inventory::Instance()->Coins.OnChange.Add(self, [self](const int& value) {
      if (self) self->CoinsChanged(value);
    });
  }
  Refresh();
}

void TalentListItem::Refresh() {
  const TalentData* row = Row();
  if (!row) {
    engine::Log::Error("TalentListItem " + gameObject().Name() + ": there are no talent " + engine::EnumText(_type) +
                       " in table talents");
    return;
  }
  level_ = ::Inventory::Instance()->TalentGetLevel(_type);
  const int steps = static_cast<int>(row->progression.size());
  const auto* plus = Zolt::Data::DB::Instance()->gamePlus();
  const int last = plus ? plus->GetTalentMaxLevel(_type, steps) : steps;
  // Levels are stored from zero, while last is a count. With ten steps and no game-plus table,
  // stored level 9 is shown as "10" and is the maximum.
  maxLvlReached = last == level_ + 1;
  const std::string number = std::to_string(level_ + 1);
  if (talentImage_unlocked) talentImage_unlocked->sprite = dynamic_cast<engine::Sprite*>(row->icon.Get());
  if (talentImage_locked) talentImage_locked->sprite = dynamic_cast<engine::Sprite*>(row->icon_Inactive.Get());
  for (engine::Text* name : {talentName_unlocked.Get(), talentName_locked.Get()})
    if (name) name->text = row->title;
  for (engine::Text* label : {levelLabel_unlocked.Get(), levelLabel_locked.Get()})
    if (label) label->text = number;
  // Has to come last, since the price depends on the level_ and maxLvlReached set above.
  CheckUpgrade();
}

// Game-plus cost first, then the listed price, then the price already held. With prices 100, 200
// and 300 and no game-plus cost, level 1 costs 200, and level 3 lies past the list and keeps
// previous.
int TalentListItem::PriceFor(const TalentData& row, int level, int previous) {
  int cost = 0;
  const auto* plus = Zolt::Data::DB::Instance()->gamePlus();
  if (plus && !row.upgradePrices.empty() &&
      plus->GetTalentCost(row.itemId, static_cast<float>(row.upgradePrices.back()), level, cost, *Talents()))
    return cost;
  if (level >= 0 && level < static_cast<int>(row.upgradePrices.size())) return row.upgradePrices[level];
  return previous;
}

// Health and attack speed have placements of their own; any other type falls through to the attack
// one.
const std::string& TalentListItem::GetPlace(ItemID type) {
  if (type == TalentItemID::HEALTH) return Zolt::Ads::AdsManager::talent_hp;
  if (type == TalentItemID::ATTACK_SPEED) return Zolt::Ads::AdsManager::talent_speed;
  return Zolt::Ads::AdsManager::talent_attack;
}

bool TalentListItem::AdsAvailable() {
  auto* inventory = ::Inventory::Instance();
  timeDiff = std::llabs(::Inventory::DeviceNow() - inventory->GetTalentTimestamp(_type));
  const auto* shared = Zolt::Data::DB::Instance()->sharedGameData();
  const int from = shared ? shared->levelStartTalentRV : 0;
  // The cheap level and cooldown tests come first, so the ads manager is asked only when both
  // pass. Without shared data the required level is 0.
  return inventory->completion.Value().level >= from && timeDiff >= adsCooldown &&
         Zolt::Ads::AdsManager::Instance()->RVAvailable(GetPlace(_type));
}

void TalentListItem::CheckUpgrade() {
  // An inactive item keeps its old flags and texts, so a refresh has to follow activation to take
  // effect.
  if (!gameObject().activeInHierarchy()) return;
  const TalentData* row = Row();
  if (!row) return;
  auto* inventory = ::Inventory::Instance();
  // At the maximum level there is no next price, so the last one is kept.
  if (!maxLvlReached) nextUpgradeCost = PriceFor(*row, level_, nextUpgradeCost);
  for (engine::Text* price : {priceText.Get(), priceLockedText.Get()})
    if (price) price->text = std::to_string(nextUpgradeCost);
  const auto [locked, stage] = inventory->TalentUpgradeLocked(_type);
  canBeUpgraded = !locked;
  enoughMoney = inventory->Coins.Value() >= nextUpgradeCost;
  adsActive = AdsAvailable();
  if (locked && lockedByLevelText) lockedByLevelText->text = engine::text::Format("{0}关解锁", stage);
  ShowPriceArea();
}

// Expects canBeUpgraded, maxLvlReached, enoughMoney and adsActive to be up to date. An open item
// with enough coins shows the unlocked root with the buy part; short of coins but with an ad
// ready, the same root with the ad button; with neither, the locked root with the price. A level
// lock or the maximum level also uses the locked root, with its own label.
void TalentListItem::ShowPriceArea() {
  const bool open = canBeUpgraded && !maxLvlReached;
  const auto set = [](const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
  };
  set(priceRootUnlocked, open && (enoughMoney || adsActive));
  set(buyUnlocked, open && enoughMoney);
  set(priceRootLocked, !canBeUpgraded || maxLvlReached || (!enoughMoney && !adsActive));
  set(priceLockedRoot, open && !enoughMoney && !adsActive);
  set(priceLockedByLevelRoot, !canBeUpgraded && !maxLvlReached);
  set(maxLvlRoot, maxLvlReached);
  set(adsButton, canBeUpgraded && !enoughMoney && adsActive);
}

void TalentListItem::Update() {
  // lobbyLeft_ latches, so the location's nodes are no longer searched every frame once Play was
  // pressed, and the button is switched off a single time.
  if (!lobbyLeft_ && LobbyLeft()) {
    lobbyLeft_ = true;
    SetInteractable(false);
  }
  if (maxLvlReached) return;
  // Ad availability is polled once per targetTime rather than every frame.
  curTime += engine::Time::deltaTime;
  if (curTime >= targetTime) {
    curTime = 0;
    adsActive = AdsAvailable();
  }
  if (adsButton) adsButton->SetActive(adsActive && !enoughMoney && canBeUpgraded);
  // The line above switches only the ad button. When the cooldown has run out, the roots around it
  // have to change as well, which takes a full Refresh.
  if (canBeUpgraded && !enoughMoney) {
    timeDiff = std::llabs(::Inventory::DeviceNow() - ::Inventory::Instance()->GetTalentTimestamp(_type));
    if (timeDiff >= adsCooldown) Refresh();
  }
}

// The new amount is ignored because CheckUpgrade reads the balance itself. Through this listener,
// coins spent on one talent also update what the others can afford.
void TalentListItem::CoinsChanged(int) { CheckUpgrade(); }

void TalentListItem::SetInteractable(bool on) {
  if (btn) btn->interactable = on;
}

void TalentListItem::OnClick() {
  // Asks LobbyLeft directly instead of trusting the button state, which Update switches off only
  // on its next run.
  if (!UIManager::Instance()->inputAllowed || LobbyLeft()) return;
  // Coins, cooldown and ad may have changed since the last refresh, so the flags are renewed
  // before they decide the payment.
  CheckUpgrade();
  if (!canBeUpgraded || maxLvlReached || !(adsActive || enoughMoney)) return;
  auto* inventory = ::Inventory::Instance();
  // The first accepted upgrade ends the tutorial: it takes back the highlight, bounce and tap that
  // StartTutorial set up, stores the stage as done so the tutorial does not start again, and
  // unlocks the quests screen before showing it.
  if (!inventory->ftueStages.Value().talentsUpgrade) {
    FTUEUtility* ftue = FTUEUtility::Instance();
    ftue->EndHighlight(transform());
    ftue->EndBounce(transform());
    ftue->HideTap();
    inventory->ftueStages.Value().talentsUpgrade = true;
    inventory->ftueStages.Save();
    if (auto* quests = UIManager::Instance()->GetScreen<ScreenQuests>()) {
      quests->lockForFTUE = false;
      quests->Show();
    }
  }
  // Coins take precedence over a video, in line with ShowPriceArea, which offers the ad button
  // only when coins are short.
  if (enoughMoney) {
    FinishUpgrade(false);
    return;
  }
  auto* bridge = AdsManagerNew::instance();
  if (!bridge) {
    engine::Log::Warning("TalentListItem " + gameObject().Name() + ": no ad bridge for the video level-up");
    return;
  }
  // The reward can arrive long after the click, when the item may no longer exist.
  engine::Ref<TalentListItem> self(this);
  bridge->ShowRewarded(
      [self](const ::RewardedRequest&) {
        if (self) self->onReward();
      },
      gameObject(), "talent");
}

// The timestamp is written before FinishUpgrade because the refresh in there reads it: the
// cooldown then counts from now, and the ad button goes away with the same refresh.
void TalentListItem::onReward() {
  ::Inventory::Instance()->SetTalentTimestamp(_type, ::Inventory::DeviceNow());
  FinishUpgrade(true);
}

void TalentListItem::FinishUpgrade(bool forAds) {
  // Must come before TalentIncreaseLevel. The gain shown is the step from the stored level to the
  // next one, so after the increase it would describe the following upgrade.
  if (talentWidjet) talentWidjet->Celebrate(_type);
  auto* inventory = ::Inventory::Instance();
  if (!forAds) {
    // The change can run CoinsChanged and with it CheckUpgrade. level_ still holds the old level
    // there, so nextUpgradeCost remains the price just paid, as the analytics and the log below
    // need.
    inventory->Coins = inventory->Coins.Value() - nextUpgradeCost;
    inventory->analytics.Value().AddSpentTalents(nextUpgradeCost);
    inventory->analytics.Save();
  }
  engine::Log::Info(engine::text::Format("talents: {0} to level {1} for {2}", engine::EnumText(_type), level_ + 1,
                                         forAds ? std::string("a video") : std::to_string(nextUpgradeCost) + " coins"));
  inventory->TalentIncreaseLevel(_type);
  if (upgradeGlow) upgradeGlow->Play();
  // Refreshes the whole row of items when there is a widget; an item without one can only refresh
  // itself.
  if (talentWidjet)
    talentWidjet->RefreshTalents();
  else
    Refresh();
  SetInteractable(true);
}

// ---------------------------------------------------------------- widget

bool TalentWidget::talentUpgradeInProgress() const {
  // The flag lives in the flow hooks, not in the widget, so flow code can share it.
  return Zolt::RuntimeFlow::TalentWidgetHooks::talentUpgradeInProgress;
}

void TalentWidget::InitializeScreen() {
  screenType = ScreenType::TALENT_WIDGET;
  auto* table = Talents();
  for (size_t i = 0; i < _items.size(); ++i) {
    TalentListItem* item = _items[i].Get();
    if (!item) continue;
    // Linked before the row check, so an item without a row still knows its widget.
    item->talentWidjet = this;
    if (!table || i >= table->Items().size()) {
      engine::Log::Error(engine::text::Format("TalentWidget '{0}': item {1} has no talent row", Name(), i));
      continue;
    }
    item->Initialize(table->Items()[i]);
  }
  if (upgradeBar) {
    barImage_ = upgradeBar->gameObject().GetComponent<engine::Image>();
    barCGroup_ = upgradeBar->gameObject().GetComponent<engine::CanvasGroup>();
    // Recorded once, before SetBar stretches the bar; read later, it would take a stretched width
    // as the default.
    barDefaultSize_ = upgradeBar->sizeDelta().x;
  }
  if (barCGroup_) barCGroup_->alpha = 0;
  engine::Ref<TalentWidget> self(this);
  Zolt::RuntimeFlow::TalentWidgetHooks::PillarWanted.Add(self, [self] {
    if (self) self->PlayPillarFX();
  });
}

bool TalentWidget::Available() const {
  auto* inventory = ::Inventory::Instance();
  auto* table = Talents();
  return table && table->ShowTalents(inventory->ftueStages.Value().talentsUpgrade, inventory->completion.Value().level);
}

void TalentWidget::Show(Callback onComplete) {
  if (!Available()) {
    // A caller waiting on the callback goes on even though nothing is shown.
    if (onComplete) onComplete();
    return;
  }
  Screen::Show(std::move(onComplete));
  for (auto& item : _items)
    if (item) item->SetInteractable(true);
  // Follows Screen::Show because CheckUpgrade skips items that are not active.
  RefreshTalents();
}

void TalentWidget::ShowInstant() {
  if (!Available()) {
    Screen::HideInstant();
    return;
  }
  Screen::ShowInstant();
  RefreshTalents();
  // Needs the refresh above, since it chooses its item by canBeUpgraded and enoughMoney.
  StartTutorial();
}

void TalentWidget::Hide(Callback onComplete) {
  Screen::Hide(std::move(onComplete));
  // Stops presses while the widget is still on its way out.
  for (auto& item : _items)
    if (item) item->SetInteractable(false);
}

void TalentWidget::RefreshTalents() {
  for (auto& item : _items)
    if (item) item->Refresh();
}

void TalentWidget::StartTutorial() {
  auto* inventory = ::Inventory::Instance();
  if (inventory->ftueStages.Value().talentsUpgrade) return;
  for (auto& item : _items) {
    // The tutorial takes the first item that is unlocked and affordable with coins; an available
    // ad does not count. If none qualifies, nothing is locked or highlighted.
    if (!item || !item->canBeUpgraded || !item->enoughMoney) continue;
    if (auto* quests = UIManager::Instance()->GetScreen<ScreenQuests>()) {
      quests->HideInstant();
      quests->lockForFTUE = true;
    }
    FTUEUtility* ftue = FTUEUtility::Instance();
    ftue->BeginHighlight(item->transform(), FTUEType::Default);
    const auto* rect = dynamic_cast<const engine::RectTransform*>(&item->transform());
    const float width = rect ? rect->rect().width : 0;
    const float height = talentsRoot ? talentsRoot->rect().height : 0;
    // The offset scales with the layout: an item 200 wide in a root 300 high gives (160, 195).
    ftue->ShowTap(item->transform(), engine::Vec2(0.8f * width, 0.65f * height));
    ftue->StartBounce(item->transform(), 0.1f, 0.75f, 1);
    return;
  }
}

void TalentWidget::Celebrate(ItemID talent) {
  // The group value picks the style: above 0 the gain text and bar play at once, otherwise the
  // lobby cutscene runs, or the plain pillar if a cutscene is already in progress.
  const int group = ::Inventory::Instance()->ABGroupSprint20.Value();
  if (!talentUpgradeInProgress() && group <= 0) {
    Zolt::RuntimeFlow::TalentWidgetHooks::talentUpgradeInProgress = true;
    Location* location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
    auto cutscenes = location ? location->GetAllNodesOfType<Zolt::RuntimeFlow::Cutscene>()
                              : std::vector<Zolt::RuntimeFlow::Cutscene*>{};
    if (cutscenes.empty()) {
      engine::Log::Warning("TalentWidget: no lobby cutscene in the running level for the talent cutscene");
      // Reset because no cutscene started; left set, it would keep later upgrades from trying the
      // cutscene.
      Zolt::RuntimeFlow::TalentWidgetHooks::talentUpgradeInProgress = false;
      PlayPillarFX();
      return;
    }
    cutscenes.front()->TalentOut();
    return;
  }
  if (group <= 0)
    PlayPillarFX();
  else
    PlayPillarFX(talent);
}

void TalentWidget::PlayPillarFX() {
  // Requests within timeBetweenPillars of the last pillar are dropped. pillarTime is set only
  // after a pillar has played, so a call without a hero does not use up the interval.
  if (engine::Time::time <= pillarTime + timeBetweenPillars) return;
  Location* location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
  Zolt::RuntimeFlow::Character* hero = location ? location->Character() : nullptr;
  if (!hero) return;
  Zolt::FX::FXPool::Play(Zolt::FX::FXType::TalentsPillar, &hero->transform());
  pillarTime = engine::Time::time;
}

// level is the level before the upgrade: a is the value after it and b the value now. An unknown
// talent or a missing table returns a default Gain.
TalentWidget::Gain TalentWidget::GainOf(ItemID talent, int level) const {
  Gain gain;
  auto* table = Talents();
  if (!table || !table->HasItem(talent)) return gain;
  const TalentData& row = table->GetItem(talent);
  float a = ValueAt(row, level + 1);
  float b = ValueAt(row, level);
  if (talent == TalentItemID::ATTACK_SPEED) {
    // The relative gain in percent, rounded up to a tenth: from 1 to 1.125 gives 125 tenths, shown
    // as "+12.5% SPD". A current value of 0 cannot be divided by and falls back to the minimum.
    const float number =
        b != 0 ? std::max(std::ceil(a / b * 1000 - 1000) * 0.1f, minNumberSpeedProgress) : minNumberSpeedProgress;
    gain.text = "+" + Shortest(number) + "% SPD";
  } else {
    // The raise cancels out in the text but flattens the ratio behind the bar. Damage going from
    // 10 to 15 reads "+5 DMG", while the bar grows by 45 / 40 - 1 = 0.125 instead of 0.5.
    const float raise = talent == TalentItemID::DAMAGE ? 30.0f : 100.0f;
    a += raise;
    b += raise;
    gain.text = "+" + Shortest(std::ceil(a - b)) + (talent == TalentItemID::DAMAGE ? " DMG" : " HP");
  }
  // minVisualProgress is a percentage, so 5 means a growth of at least 0.05 and even a tiny gain
  // stays visible.
  gain.barGrowth = std::max(b != 0 ? a / b - 1 : 0.0f, minVisualProgress * 0.01f);
  return gain;
}

void TalentWidget::PlayPillarFX(ItemID talent) {
  Location* location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
  character_ = location ? location->Character() : nullptr;
  const Gain gain = GainOf(talent, ::Inventory::Instance()->TalentGetLevel(talent));
  lastGainText = gain.text;
  if (character_) {
    const Zolt::FX::FXType effect = talent == TalentItemID::ATTACK_SPEED ? Zolt::FX::FXType::Upgrade_SPD
                                    : talent == TalentItemID::DAMAGE     ? Zolt::FX::FXType::Upgrade_DMG
                                                                         : Zolt::FX::FXType::Upgrade_HP;
    const engine::Vec3 at = character_->transform().position() - engine::Vec3(0, 0, 1) * 0.95f;
    if (auto* item = Zolt::FX::FXPool::Play(effect, at, engine::Quat(1, 0, 0, 0)))
      if (auto* text = item->gameObject().GetComponentInChildren<engine::Text>(true)) text->text = gain.text;
  }
  barFillValue = gain.barGrowth;
  // A repeat of the same talent rewinds the values that the running routine reads, so the fill
  // starts over without a second routine or a new style.
  if (barAnim_.IsRunning() && lastUpgradedTalent == talent) {
    delay = 0;
    barValue = 1;
    return;
  }
  lastUpgradedTalent = talent;
  engine::Animator* animator =
      character_ ? character_->gameObject().GetComponentInChildren<engine::Animator>() : nullptr;
  if (animator) {
    animator->SetBool("StrongPose", true);
    // While a bar is running the pose was already triggered, so only the bool is set again.
    if (!barAnim_.IsRunning()) animator->SetTrigger("ToStrongPose");
  }
  // The first style for the talent is used; with no match the bar keeps its previous look.
  for (const BarStyle& style : barStyles) {
    if (style.talent != talent) continue;
    if (barImage_) {
      barImage_->sprite = style.backgroundSprite.Get();
      barImage_->color = style.backgroundColor;
    }
    if (upgradeBarHandle) {
      upgradeBarHandle->sprite = style.handleSprite.Get();
      upgradeBarHandle->color = style.handleColor;
    }
    break;
  }
  delay = 0;
  barValue = 1;
  barMax = barFillValue + 1;
  // Started on the UI manager rather than on this widget, so the routine has to test after its
  // waits whether the widget still exists.
  barAnim_ = UIManager::Instance()->StartRoutine(UpgradeBarAnimation());
}

void TalentWidget::SetBar() {
  // The bar is stretched to its final length and the handle fills it. With a default width of 400
  // and barMax 1.125 it is 450 wide, and a barValue of 1 fills 400 of that, exactly the old
  // length.
  if (upgradeBar) upgradeBar->SetSizeDelta(engine::Vec2(barDefaultSize_ * barMax, upgradeBar->sizeDelta().y));
  if (upgradeBarHandle && barMax > 0) upgradeBarHandle->fillAmount = barValue / barMax;
}

engine::Routine TalentWidget::UpgradeBarAnimation() {
  engine::Ref<TalentWidget> self(this);
  SetBar();
  if (barCGroup_) {
    // Ends a fade still running on the group, such as the fade-out of the previous bar, which
    // would work against this fade-in.
    engine::tw::Kill(engine::Ref<engine::Object>(barCGroup_.Get()));
    engine::tw::Fade(*barCGroup_, 1, barFadeDuration)->SetTarget(engine::Ref<engine::Object>(barCGroup_.Get()));
  }
  co_await engine::Wait::Seconds(barFadeDuration);
  while (self) {
    self->SetBar();
    // Exact comparison works on floats here because std::min below returns barMax itself once the
    // value would pass it.
    if (self->barValue == self->barMax) break;
    const float step = engine::Time::fixedDeltaTime * engine::Time::timeScale;
    // delay counts the share of barFillDelay that has passed, and the fill starts once it reaches
    // 1. The lower bound on the divisor keeps a zero delay from dividing by zero.
    self->delay += step / std::max(self->barFillDelay, 1e-4f);
    if (self->delay >= 1) {
      // The step grows with the gain, so small and large upgrades fill in about the same time, the
      // length of barFadeDuration.
      const float move = step / std::max(self->barFadeDuration, 1e-4f) * self->barFillValue;
      self->barValue = std::min(self->barMax, self->barValue + move);
    }
    co_await engine::Wait::NextFrame();
  }
  // The loop also ends when the widget is gone, and then nothing of it may be touched.
  if (!self) co_return;
  if (self->barCGroup_)
    engine::tw::Fade(*self->barCGroup_, 0, self->barFadeDuration)
        ->SetTarget(engine::Ref<engine::Object>(self->barCGroup_.Get()));
  co_await engine::Wait::Seconds(0.2f);
  if (!self) co_return;
  // Ends the pose begun in PlayPillarFX, provided the character still exists after the waits.
  if (self->character_)
    if (auto* animator = self->character_->gameObject().GetComponentInChildren<engine::Animator>())
      animator->SetBool("StrongPose", false);
}

}  // namespace Zolt::UI
