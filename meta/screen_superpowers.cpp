/*
 * Builds a paged grid of superpower cards from the data table and keeps one of them as the
 * player's choice, saved in the inventory. The grid is built once, when TrueLayout first receives
 * a canvas width; until then Show does nothing beyond the base call. A tap goes from the card to
 * the screen, which drops the old choice, and then back to the card, which saves itself and has
 * the screen update texts and preview. Cards cache their unlocked and used flags, so inventory
 * changes appear only after Refresh. Hiding clears the visible selection after a delay, yet the
 * saved id survives for the next Show.
 */
#include "meta/screen_superpowers.hpp"

#include <algorithm>

#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/ftue_utility.hpp"
#include "save/inventory.hpp"
#include "ui/abilities_preview_scene.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

using Zolt::Data::SuperpowerItemID;

namespace {

// Null when the table is missing or has no such id, so callers need a fallback.
const Zolt::Data::SuperpowerData* SuperpowerRow(SuperpowerItemID id) {
  auto* table = Zolt::Data::DB::Instance()->superpowers();
  return table && table->HasItem(id) ? &table->GetItem(id) : nullptr;
}

// Instance() is asked only when one already exists; otherwise the scene is searched, and the
// result may be null.
AbilitiesPreviewScene* Stage() {
  if (AbilitiesPreviewScene::HasInstance()) return AbilitiesPreviewScene::Instance();
  return engine::Object::FindObjectOfType<AbilitiesPreviewScene>();
}

void CameraOff() {
  if (AbilitiesPreviewScene* stage = Stage())
    if (engine::Camera* camera = stage->previewCamera.Get()) camera->SetEnabled(false);
}

}  // namespace

// ---------------------------------------------------------------- a superpower card

SuperpowerItemID ScreenSuperpowersSuperpowerScrollItem::Id() const {
  return data ? data->itemId : SuperpowerItemID::NONE;
}

// Call once per card: each call adds another tap listener. The card keeps a pointer to the row,
// which must outlive it.
void ScreenSuperpowersSuperpowerScrollItem::Init(const Zolt::Data::SuperpowerData& row, Screen& screen,
                                                 IScreenAbility& screenAbility) {
  data = &row;
  screenAbilities = {engine::Ref<Screen>(&screen), &screenAbility};
  if (engine::Image* icon = unlockedIcon.Get()) icon->sprite = dynamic_cast<engine::Sprite*>(row.Icon());
  if (engine::Button* b = selectBtn.Get()) b->onClick.AddListener([this] { OnTap(); });
  unlocked = Inventory::Instance()->SuperpowerUnlocked(row.itemId);
  if (engine::GameObject* shine = selectedShine.Get()) shine->SetActive(unlocked && selected);
  Refresh();
}

void ScreenSuperpowersSuperpowerScrollItem::ShowNotification(bool show) {
  if (engine::GameObject* n = notification.Get()) n->SetActive(show);
}

// Rereads the inventory into the cached flags. For a selected card the mark is shown before its
// saved notification is erased, so it stays visible until a later Refresh finds nothing left to
// announce.
void ScreenSuperpowersSuperpowerScrollItem::Refresh() {
  if (!data) return;
  Inventory* inv = Inventory::Instance();
  used = inv->SuperpowerUsed(data->itemId);
  unlocked = inv->SuperpowerUnlocked(data->itemId);
  if (engine::Image* icon = unlockedIcon.Get()) icon->gameObject().SetActive(unlocked);
  const bool notify = inv->SuperpowerNotify(data->itemId);
  ShowNotification(notify || (unlocked && !used));
  if (notify && selected) {
    auto& list = inv->notifySuperpower.Value();
    list.erase(std::remove(list.begin(), list.end(), data->itemId), list.end());
    inv->notifySuperpower.Save();
  }
}

// Writes only the inventory; the cached flag follows at the next Refresh.
void ScreenSuperpowersSuperpowerScrollItem::SetUsed() {
  if (!data) return;
  Inventory* inv = Inventory::Instance();
  if (!inv->SuperpowerUsed(data->itemId)) inv->SuperpowerSetused(data->itemId);
}

void ScreenSuperpowersSuperpowerScrollItem::OnTap() {
  if (!data) return;
  Inventory* inv = Inventory::Instance();
  if (selected) {
    ShowNotification((unlocked && !used) || inv->SuperpowerNotify(data->itemId));
  } else if (unlocked) {
    // First tutorial choice: undo the highlight and scroll lock set by RunTutorial. This must
    // precede Unselect, which may show a new tap hint on the back button that HideTap would
    // remove.
    if (!inv->ftueStages.Value().superpowerScreenSelect) {
      FTUEUtility* ftue = FTUEUtility::Instance();
      ftue->EndHighlight(transform());
      ftue->HideTap();
      if (auto* scroll = GetComponentInParent<engine::ScrollRect>()) {
        scroll->SetEnabled(true);
        scroll->horizontal = true;
      }
    }
    // The old card is dropped before this one is selected, because deselecting also writes the old
    // card's id and texts. In the reverse order the saved choice would end up as the old
    // superpower.
    if (IScreenAbility* s = screenAbilities.Get()) {
      s->Unselect();
      s->ManualSelect();
    }
    Selected(true);
  } else {
    // Locked superpowers can be looked at but not chosen.
    ShowNotification(inv->SuperpowerNotify(data->itemId));
  }
}

void ScreenSuperpowersSuperpowerScrollItem::Selected(bool value) {
  // A repeated call with the same value does nothing, not even a Refresh.
  if (value == selected || !data) return;
  selected = value;
  Inventory* inv = Inventory::Instance();
  // Written on deselection too, so clearing the cards when the screen hides leaves the saved
  // choice in place.
  inv->selectedSuperpower = data->itemId;
  IScreenAbility* s = screenAbilities.Get();
  if (s) s->SetDescription(static_cast<int>(data->itemId));
  if (value) {
    // During the tutorial the mark goes at once; afterwards it stays until the player moves on.
    if (!inv->ftueStages.Value().superpowerScreenExit) SetUsed();
    if (s) s->PlaySelectedAbilityFX(static_cast<int>(data->itemId));
  } else {
    // Must come before the Refresh below, which then reads the card as used and can take its mark
    // away.
    SetUsed();
  }
  if (engine::GameObject* shine = selectedShine.Get()) shine->SetActive(value);
  Refresh();
}

// ---------------------------------------------------------------- the screen

void ScreenSuperpowers::InitializeScreen() {
  screenType = ScreenType::SCREEN_SUPERPOWERS;
  if (engine::Button* b = backBtn.Get()) b->onClick.AddListener([this] { OnBack(); });
  CameraOff();
  ListenForLayout();
}

void ScreenSuperpowers::TrueLayout(float canvasWidth) {
  // Later width reports are ignored, since building again would duplicate the cards.
  if (laidOut) return;
  laidOut = true;
  preferredWidth = canvasWidth;
  auto* table = Zolt::Data::DB::Instance()->superpowers();
  std::vector<const Zolt::Data::SuperpowerData*> rows;
  if (table)
    for (const auto& row : table->Items()) rows.push_back(&row);
  abilitiesCount = static_cast<int>(rows.size());
  // Rounds up to whole pages: with 6 items per page, 7 rows give (7 + 5) / 6 * 6 = 12 slots, the
  // last 5 being fillers. No rows give no slots.
  const int slots = (abilitiesCount + ItemsPerPage - 1) / ItemsPerPage * ItemsPerPage;
  BuildPages(slots, ItemsPerPage, columnsCount, rowsCount);
  abilities.clear();
  for (int s = 0; s < slots; ++s) {
    const size_t p = static_cast<size_t>(s / ItemsPerPage);
    engine::Transform* page = p < pages.size() ? &pages[p]->transform() : &transform();
    engine::Behaviour* slot = nullptr;
    if (s < abilitiesCount && superpowerTemplate) {
      engine::GameObject* made = engine::Object::Instantiate(*superpowerTemplate, page, false);
      made->SetActive(true);
      if (auto* card = made->GetComponent<ScreenSuperpowersSuperpowerScrollItem>()) {
        card->Init(*rows[static_cast<size_t>(s)], *this, *this);
        abilities.emplace_back(card);
        slot = card;
      }
    } else if (s >= abilitiesCount) {
      slot = MakeFiller();
    }
    if (!slot) {
      engine::Log::Error("ScreenSuperpowers: a card template lacks its card component; the slot stays empty");
      continue;
    }
    AddSlot(*slot);
  }
}

SuperpowerItemID ScreenSuperpowers::SelectedId() const {
  for (const auto& card : abilities)
    if (card && card->Selected()) return card->Id();
  return SuperpowerItemID::NONE;
}

void ScreenSuperpowers::SetDescription(int id) {
  const auto superpower = static_cast<SuperpowerItemID>(id);
  // Both NONE and an id missing from the table fall back to the texts of noneData.
  const Zolt::Data::SuperpowerData* row = superpower == SuperpowerItemID::NONE ? &noneData : SuperpowerRow(superpower);
  if (!row) row = &noneData;
  SetTexts(row->title, row->description);
}

void ScreenSuperpowers::PlaySelectedAbilityFX(int id) {
  const auto* row = SuperpowerRow(static_cast<SuperpowerItemID>(id));
  if (engine::Image* image = preview.Get())
    image->sprite = row ? dynamic_cast<engine::Sprite*>(row->inventoryPreview.Get()) : nullptr;
}

void ScreenSuperpowers::ShowNone() {
  if (engine::Image* image = preview.Get())
    image->sprite = dynamic_cast<engine::Sprite*>(noneData.inventoryPreview.Get());
  SetTexts(noneData.title, noneData.description);
}

// Stops at the first selected item, relying on there being at most one. ShowNone has to follow,
// because the deselected card has just put up its own description.
void ScreenSuperpowers::Unselect() {
  for (size_t i = 0; i < abilityItems.size(); ++i) {
    ISelectableItem* item = Item(i);
    if (item && item->Selected()) {
      item->Selected(false);
      break;
    }
  }
  ShowNone();
  Inventory* inv = Inventory::Instance();
  // The hint towards the back button is given once, and only if the player owns a superpower.
  if (inv->ftueStages.Value().superpowerScreenSelect || inv->superpowers.Value().empty()) return;
  if (engine::Button* back = backBtn.Get())
    FTUEUtility::Instance()->ShowTap(back->transform(), engine::Vec2(150, 0), ftueTapCloseDelay);
  inv->ftueStages.Value().superpowerScreenSelect = true;
  inv->ftueStages.Save();
}

void ScreenSuperpowers::OnBack() {
  UIManager::UnlockMainMenuButtons();
  if (UIManager::HasInstance()) UIManager::Instance()->GoToComposition(Composition::META_MAIN);
  Inventory* inv = Inventory::Instance();
  // The first exit ends the tutorial; from then on a newly selected card is marked used only when
  // it is deselected.
  if (inv->ftueStages.Value().superpowerScreenExit) return;
  FTUEUtility::Instance()->HideTap();
  inv->ftueStages.Value().superpowerScreenExit = true;
  inv->ftueStages.Save();
}

void ScreenSuperpowers::RunTutorial() {
  if (Inventory::Instance()->ftueStages.Value().superpowerScreenSelect) return;
  ISelectableItem* card = Item(0);
  if (!card) return;
  LockScroll(card->Transform(), true);
  FTUEUtility* ftue = FTUEUtility::Instance();
  ftue->BeginHighlight(card->Transform(), FTUEType::Default);
  ftue->ShowTap(card->Transform(), 0.3f);
}

void ScreenSuperpowers::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  // A clearing still pending from the last Hide would otherwise deselect the card on the reopened
  // screen.
  if (unselectTween) unselectTween->Kill();
  unselectTween.reset();
  if (!laidOut) return;
  Inventory* inv = Inventory::Instance();
  const SuperpowerItemID saved = inv->selectedSuperpower.Value();
  if (saved != SuperpowerItemID::NONE && inv->SuperpowerUnlocked(saved)) {
    for (const auto& card : abilities)
      if (card && card->Id() == saved) card->Selected(true);
    // A card still selected from before ignores Selected(true), so the texts are set here as well.
    SetDescription(static_cast<int>(saved));
  } else {
    SetTexts("", "");
  }
  // The selected card is skipped: its own Refresh may already have erased the notification, and a
  // second one could hide the mark before the player sees it.
  for (size_t i = 0; i < abilityItems.size(); ++i)
    if (ISelectableItem* item = Item(i); item && !item->Selected()) item->Refresh();

  std::vector<engine::Ref<engine::Behaviour>> order;
  auto append = [&](auto pick) {
    for (const auto& card : abilities)
      if (card && pick(*card)) order.emplace_back(card.Get());
  };
  // New unlocked cards come first, then used ones, then locked ones, with fillers last; each group
  // keeps the table's order. This follows the refresh so that the flags are current.
  append([](auto& c) { return c.Unlocked() && !c.Used(); });
  append([](auto& c) { return c.Unlocked() && c.Used(); });
  append([](auto& c) { return !c.Unlocked(); });
  for (const auto& slot : abilityItems)
    if (dynamic_cast<FakeScrollItem*>(slot.Get())) order.push_back(slot);
  PlaceSlots(order);
  RunTutorial();
}

void ScreenSuperpowers::Hide(Callback onComplete) {
  Screen::Hide(std::move(onComplete));
  logManualEquip = false;
  // The screen may be gone when the delay ends, so the callback holds a Ref and checks it instead
  // of capturing this.
  engine::Ref<ScreenSuperpowers> self(this);
  unselectTween = engine::tw::Delay(
      hideSeconds,
      [self] {
        ScreenSuperpowers* screen = self.Get();
        if (!screen) return;
        CameraOff();
        screen->Unselect();
        screen->unselectTween.reset();
      },
      true);
}

}  // namespace Zolt::UI
