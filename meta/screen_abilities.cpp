/*
 * Builds the ability cards once the canvas width is known, then on each opening restores the saved
 * choice, sorts the cards and places them on their pages. TrueLayout must have run before Show can
 * select or order anything; until then Show stops after the camera and the pending clean-up. The
 * selected card's id drives the preview: PlaySelectedAbilityFX starts the effects and Update
 * repeats them while that card stays selected. Hide stops the effects at once but leaves the
 * camera and the selection to a delayed callback, which a new Show cancels. The choice and the
 * tutorial stages live in the inventory.
 */
#include "meta/screen_abilities.hpp"

#include <algorithm>
#include <cmath>

#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/log/log.hpp"
#include "engine/render/texture.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/ftue_utility.hpp"
#include "foundation/gameplay_clock.hpp"
#include "fx/fx_item.hpp"
#include "powers/ability_roles.hpp"
#include "save/inventory.hpp"
#include "ui/abilities_preview_scene.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

using Zolt::Data::AbilityItemID;

namespace {

// Gives null for a missing table as well as for an unknown id, so callers need one check. The
// pointer refers to the table's own row and is not to be freed.
const Zolt::Data::AbilityData* AbilityRow(AbilityItemID id) {
  auto* table = Zolt::Data::DB::Instance()->abilities();
  return table && table->HasItem(id) ? &table->GetItem(id) : nullptr;
}

}  // namespace

// Can return null, and callers have to allow for it: the screen then works without its preview.
AbilitiesPreviewScene* ScreenAbilities::Stage() const {
  if (AbilitiesPreviewScene::HasInstance()) return AbilitiesPreviewScene::Instance();
  return engine::Object::FindObjectOfType<AbilitiesPreviewScene>();
}

void ScreenAbilities::InitializeScreen() {
  screenType = ScreenType::SCREEN_ABILITIES;
  if (engine::Button* b = backBtn.Get()) b->onClick.AddListener([this] { OnBack(); });
  AbilitiesPreviewScene* stage = Stage();
  if (!stage) {
    engine::Log::Warning("ScreenAbilities: no hero preview stage in the scene; the preview stays empty");
  } else {
    engine::RawImage* image = preview.Get();
    // Without a preview image the target falls back to one by one pixel, so the stage still gets a
    // valid size.
    const engine::Vec2 size = image ? image->rectTransform().rect().size() : engine::Vec2(1);
    engine::RenderTexture* target =
        stage->EnsureTarget(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)), true);
    if (image) image->texture = target;
    stage->SetCameraOn(true);
    // Done after SetCameraOn, so this camera component ends up disabled whatever that call did to
    // it.
    if (engine::Camera* camera = stage->previewCamera.Get()) camera->SetEnabled(false);
    // Kept for PlaySelectedAbilityFX, which hands it to the ability on each replay without
    // searching the hierarchy again.
    if (engine::Transform* idle = stage->abilityUIIdle.Get())
      uiIdleRagdoll = idle->gameObject().GetComponentInChildren<Ragdoll>(true);
  }
  fxItems.clear();
  ListenForLayout();
}

void ScreenAbilities::TrueLayout(float canvasWidth) {
  // Cards are built a single time; a later call with another width changes nothing. The flag is
  // set before the work, so a layout that fails on its template is not tried again.
  if (laidOut) return;
  laidOut = true;
  preferredWidth = canvasWidth;
  std::vector<const Zolt::Data::AbilityData*> rows;
  if (auto* table = Zolt::Data::DB::Instance()->abilities())
    for (const auto& row : table->Items())
      // The superpowers' own ability rows are equipped on the superpower screen, never bought here.
      if (!row.isBooster && !Ability::IsSuperpowerId(row.itemId)) rows.push_back(&row);
  abilitiesCount = static_cast<int>(rows.size());
  // Rounds the abilities plus the none card up to whole pages. With 10 abilities, (10 + 1 + 5) / 6
  // gives 2 pages, so 12 slots and one filler; with 11 the 12 slots are exactly full.
  const int slots = (abilitiesCount + 1 + ItemsPerPage - 1) / ItemsPerPage * ItemsPerPage;
  BuildPages(slots, ItemsPerPage, 0, 0);
  engine::Transform* first = pages.empty() ? &transform() : &pages[0]->transform();

  ScreenAbilitiesEmptyAbility* empty = nullptr;
  if (emptyTemplate) {
    engine::GameObject* made = engine::Object::Instantiate(*emptyTemplate, first, false);
    made->SetActive(true);
    empty = made->GetComponent<ScreenAbilitiesEmptyAbility>();
  }
  if (!empty) {
    engine::Log::Error("ScreenAbilities: the empty card template has no ScreenAbilitiesEmptyAbility; no cards built");
    return;
  }
  empty->ability = true;
  empty->Init(*this, *this);
  AddSlot(*empty);
  abilities.clear();
  // Slot 0 holds the none card, so slot s takes rows[s - 1] and sits on page s / 6: slot 6 shows
  // rows[5] as the first card of the second page. Slots past the last ability get fillers.
  for (int s = 1; s < slots; ++s) {
    engine::Transform* page = pages.empty() ? &transform() : &pages[static_cast<size_t>(s / ItemsPerPage)]->transform();
    engine::Behaviour* slot = nullptr;
    if (s <= abilitiesCount && abilityTemplate) {
      engine::GameObject* made = engine::Object::Instantiate(*abilityTemplate, page, false);
      made->SetActive(true);
      if (auto* card = made->GetComponent<ScreenAbilitiesAbilityScrollItem>()) {
        card->Init(*rows[static_cast<size_t>(s - 1)], *this, *this);
        abilities.emplace_back(card);
        slot = card;
      }
    } else if (s > abilitiesCount) {
      slot = MakeFiller();
    }
    if (!slot) {
      engine::Log::Error("ScreenAbilities: a card template lacks its card component; the slot stays empty");
      continue;
    }
    AddSlot(*slot);
  }
}

// The none card is not in this list, so choosing it gives NONE too, which is what stops the replay
// in Update.
AbilityItemID ScreenAbilities::SelectedId() const {
  for (const auto& card : abilities)
    if (card && card->Selected()) return card->Id();
  return AbilityItemID::NONE;
}

ScreenAbilitiesEmptyAbility* ScreenAbilities::EmptyCard() const {
  for (const auto& slot : abilityItems)
    if (auto* empty = dynamic_cast<ScreenAbilitiesEmptyAbility*>(slot.Get())) return empty;
  return nullptr;
}

void ScreenAbilities::SetDescription(int id) {
  const AbilityItemID ability = static_cast<AbilityItemID>(id);
  const auto* row = ability == AbilityItemID::NONE ? nullptr : AbilityRow(ability);
  if (!row) {
    SetTexts("", "");
    return;
  }
  SetTexts(row->Title, row->Description);
}

// Must run while fxItems still describes the last preview, since it is the record of what to stop.
// The raw lastPreviewable pointer is used only if the reference held beside it shows that the
// asset still exists.
void ScreenAbilities::ClearPreview() {
  for (auto& fx : fxItems) {
    Zolt::FX::FXItem* item = fx.item.Get();
    engine::ParticleSystem* system = item ? item->_particleSystem.Get() : nullptr;
    if (!system || !system->isPlaying()) continue;
    system->Stop();
    if (fx.tween && fx.tween->IsPlaying()) fx.tween->Kill(true);
  }
  fxItems.clear();
  if (lastPreviewable && lastPreviewableAsset) lastPreviewable->CleanUpPreview();
  lastPreviewable = nullptr;
  lastPreviewableAsset = nullptr;
}

void ScreenAbilities::PlaySelectedAbilityFX(int id) {
  ClearPreview();
  const AbilityItemID ability = static_cast<AbilityItemID>(id);
  if (ability == AbilityItemID::NONE) return;
  // Set before the asset is looked up, so an ability without a preview still counts as the current
  // one and Update tries it again after the pause.
  cachedId = ability;
  passedTime = 0;
  particlesTime = 0;
  const auto* row = AbilityRow(ability);
  auto* asset = row ? dynamic_cast<Ability*>(row->so.Get()) : nullptr;
  AbilitiesPreviewScene* stage = Stage();
  engine::Transform* idle = stage ? stage->abilityUIIdle.Get() : nullptr;
  if (!asset || !idle) return;
  fxItems = asset->PlayPreviewFX(*idle, uiIdleRagdoll.Get());
  for (const auto& fx : fxItems) particlesTime = std::max(particlesTime, fx.playTime);
  if (auto* previewable = dynamic_cast<IPreviewable*>(asset)) {
    previewable->PlayPreview(*idle);
    // An asset that runs its own preview replaces the longest effect time with the time it
    // reports.
    particlesTime = previewable->PreviewTime();
    lastPreviewable = previewable;
    lastPreviewableAsset = asset;
  }
}

void ScreenAbilities::Update() {
  if (cachedId == AbilityItemID::NONE || cachedId != SelectedId()) return;
  // The pause begins when the effects end: with the default 2.5 seconds and effects of 1.5 seconds
  // a replay starts after 4. PlaySelectedAbilityFX sets passedTime back to 0.
  if (passedTime >= timeBetweenPlays + particlesTime)
    PlaySelectedAbilityFX(static_cast<int>(cachedId));
  else
    passedTime += GameplayClock::DeltaTime();
}

void ScreenAbilities::Unselect() {
  for (size_t i = 0; i < abilityItems.size(); ++i) {
    ISelectableItem* item = Item(i);
    if (item && item->Selected()) {
      item->Selected(false);
      break;
    }
  }
  Inventory* inv = Inventory::Instance();
  // The hint towards the back button is given once, and not before the player owns an ability. The
  // stage is saved even if there is no back button to point at.
  if (inv->ftueStages.Value().abilityScreenSelect || inv->abilities.Value().empty()) return;
  if (engine::Button* back = backBtn.Get())
    FTUEUtility::Instance()->ShowTap(back->transform(), engine::Vec2(150, 0), ftueTapCloseDelay);
  inv->ftueStages.Value().abilityScreenSelect = true;
  inv->ftueStages.Save();
}

void ScreenAbilities::OnBack() {
  if (UIManager::HasInstance()) UIManager::Instance()->GoToComposition(Composition::META_MAIN);
  UIManager::UnlockMainMenuButtons();
  Inventory* inv = Inventory::Instance();
  // Leaving for the first time ends the hint that Unselect may have put on the back button; later
  // exits stop here.
  if (inv->ftueStages.Value().abilityScreenExit) return;
  FTUEUtility* ftue = FTUEUtility::Instance();
  if (engine::Button* back = backBtn.Get()) ftue->EndHighlight(back->transform());
  ftue->HideTap();
  inv->ftueStages.Value().abilityScreenExit = true;
  inv->ftueStages.Save();
}

void ScreenAbilities::RunTutorial() {
  if (Inventory::Instance()->ftueStages.Value().abilityScreenSelect) return;
  // Index 1 is the slot after the none card. Show calls this after PlaceSlots, so the highlight is
  // set once the cards have been placed.
  ISelectableItem* card = Item(1);
  if (!card) return;
  LockScroll(card->Transform(), true);
  FTUEUtility* ftue = FTUEUtility::Instance();
  ftue->BeginHighlight(card->Transform(), FTUEType::Default);
  ftue->ShowTap(card->Transform(), 0.3f);
}

void ScreenAbilities::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  if (AbilitiesPreviewScene* stage = Stage()) stage->SetCameraOn(true);
  // A quick reopening would otherwise let the callback left by Hide switch the camera off and
  // clear the selection of the visible screen.
  if (unselectTween) unselectTween->Kill();
  unselectTween.reset();
  if (!laidOut) return;
  Inventory* inv = Inventory::Instance();
  const AbilityItemID saved = inv->selectedAbility.Value();
  // A saved id that is no longer unlocked is treated as no choice, so the none card gets selected
  // below.
  const bool owned = saved != AbilityItemID::NONE && inv->AbilityUnlocked(saved);
  if (owned) {
    for (const auto& card : abilities)
      if (card && card->Id() == saved) card->Selected(true);
    SetDescription(static_cast<int>(saved));
  } else {
    SetTexts("", "");
  }
  if (ScreenAbilitiesEmptyAbility* empty = EmptyCard()) empty->Selected(!owned);
  for (size_t i = 0; i < abilityItems.size(); ++i)
    if (ISelectableItem* item = Item(i); item && !item->Selected()) item->Refresh();

  // The none card, then owned cards new before used ones, then the locked ones by their unlock level, the shop's
  // own ones last, then the fillers.
  std::vector<engine::Ref<engine::Behaviour>> order;
  if (!abilityItems.empty()) order.push_back(abilityItems[0]);
  auto cardsWhere = [&](auto pick) {
    std::vector<ScreenAbilitiesAbilityScrollItem*> found;
    for (const auto& card : abilities)
      if (card && card.Get() != abilityItems[0].Get() && pick(*card)) found.push_back(card.Get());
    return found;
  };
  auto append = [&](const std::vector<ScreenAbilitiesAbilityScrollItem*>& cards) {
    for (auto* card : cards) order.emplace_back(card);
  };
  append(cardsWhere([](auto& c) { return c.Unlocked() && !c.Used(); }));
  append(cardsWhere([](auto& c) { return c.Unlocked() && c.Used(); }));
  auto locked = cardsWhere([](auto& c) { return !c.Unlocked() && !c.Data()->inapp; });
  // Stable, so cards with equal unlock levels keep their table order: levels 5, 3, 5 become 3,
  // then the two 5s as they stood.
  std::stable_sort(locked.begin(), locked.end(),
                   [](auto* a, auto* b) { return a->Data()->levelToUnlock < b->Data()->levelToUnlock; });
  append(locked);
  append(cardsWhere([](auto& c) { return !c.Unlocked() && c.Data()->inapp; }));
  for (const auto& slot : abilityItems)
    if (dynamic_cast<FakeScrollItem*>(slot.Get())) order.push_back(slot);
  PlaceSlots(order);
  RunTutorial();
}

void ScreenAbilities::Hide(Callback onComplete) {
  Screen::Hide(std::move(onComplete));
  logManualEquip = false;
  ClearPreview();
  // The callback runs later, when the screen may be destroyed; the reference lets it find out,
  // which a captured this could not.
  engine::Ref<ScreenAbilities> self(this);
  unselectTween = engine::tw::Delay(
      hideSeconds,
      [self] {
        ScreenAbilities* screen = self.Get();
        if (!screen) return;
        if (AbilitiesPreviewScene* stage = screen->Stage()) stage->SetCameraOn(false);
        screen->Unselect();
        screen->unselectTween.reset();
      },
      true);
}

}  // namespace Zolt::UI
