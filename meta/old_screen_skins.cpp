/*
 * Builds pages of skin cards and carries out what a tap on one does: wearing the skin, buying it
 * with coins or earning it by rewarded videos. The screen builds the cards once; each card then
 * looks up its saved status in Inventory by item id, so the widgets only mirror what is stored
 * there. Setup comes first for a card, since it stores the row, parent and scroller. Buying and
 * videos both end in UnlockSkin, which goes on to Select, and Select swaps the worn card through
 * the parent's selected item.
 */
#include "meta/old_screen_skins.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/utilities.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "ui/abilities_preview_scene.hpp"
#include "ui/buttons.hpp"
#include "ui/layout.hpp"
#include "ui/ui_manager.hpp"

using Zolt::Data::SkinData;
using Zolt::Data::SkinRarity;

namespace {

void SetActive(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
// Switches the component's whole GameObject, not just the component; null is ignored, so a card
// may leave widgets unset.
void SetActive(engine::Component* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

}  // namespace

// ---------------------------------------------------------------- card

RuntimeSkinStatus* OldSkinScreenItem::Status() const {
  return Inventory::HasInstance() ? Inventory::Instance()->GetSkinStatus(_data.itemId) : nullptr;
}

engine::Image* OldSkinScreenItem::SelectionGlow() const {
  auto it = _rarityWidgets.find(_data.rarity);
  return it == _rarityWidgets.end() ? nullptr : it->second._selectionGlow.Get();
}

engine::GameObject* OldSkinScreenItem::HiddenStateCard() const {
  auto it = _rarityWidgets.find(_data.rarity);
  return it == _rarityWidgets.end() ? nullptr : it->second._hiddenStateCard.Get();
}

void OldSkinScreenItem::Awake() { ReadReachLevelFormat(); }

void OldSkinScreenItem::ReadReachLevelFormat() {
  // The authored label doubles as the format, so it is kept from before Setup overwrites it; a
  // later read would find a level already filled in.
  if (!_reachLevelTextFormat.empty()) return;
  if (auto it = _rarityWidgets.find(SkinRarity::COMMON); it != _rarityWidgets.end() && it->second._reachLevelText)
    _reachLevelTextFormat = it->second._reachLevelText->text;
}

// The card receives the pointer events itself, so all three kinds are passed on for the scroller
// to follow a swipe that starts on a card.
void OldSkinScreenItem::OnPointerDown(engine::PointerEventData& data) {
  if (_scroller) _scroller->OnPointerDown(data);
}
void OldSkinScreenItem::OnDrag(engine::PointerEventData& data) {
  if (_scroller) _scroller->OnDrag(data);
}
void OldSkinScreenItem::OnPointerUp(engine::PointerEventData& data) {
  if (_scroller) _scroller->OnPointerUp(data);
}

// A swipe that ends over a button can still raise its click. The scroller records whether the last
// gesture was a drag, and Buy, Select and ClaimByRewardedVideo use this to ignore such clicks.
bool OldSkinScreenItem::LastGestureWasDrag() const { return _scroller && _scroller->lastClickWasDrag; }

void OldSkinScreenItem::Setup(const SkinData& data, OldScreenSkins* parent, OldSlideScroller* scroller) {
  // Stored first because Status, HiddenStateCard and SelectionGlow below all read _data.
  _data = data;
  _parent = parent;
  _scroller = scroller;
  ReadReachLevelFormat();  // before the labels are first filled, whether or not the card has woken
  for (engine::Image* icon : {_skinLockedImg.Get(), _skinUnlockedImg.Get()})
    if (icon) icon->sprite = dynamic_cast<engine::Sprite*>(data.Icon.Get());
  const int level = data.levelToUnlock;
  // Each rarity's widgets go off before the row's own frame goes on, so a card set up again with
  // another rarity shows no leftovers.
  for (auto& [rarity, w] : _rarityWidgets) {
    SetActive(w._frame.Get(), false);
    SetActive(w._hiddenStateCard.Get(), false);
    SetActive(w._selectionGlow.Get(), false);
    if (engine::Text* text = w._reachLevelText.Get())
      text->text = Zolt::UI::ReachLevelText(_reachLevelTextFormat, level, "OldSkinScreenItem " + gameObject().Name());
  }
  if (auto it = _rarityWidgets.find(data.rarity); it != _rarityWidgets.end()) SetActive(it->second._frame.Get(), true);

  // Without this guard a second Setup would add the listeners again, and one tap would run its
  // action twice.
  if (!listening_) {
    listening_ = true;
    const engine::Ref<OldSkinScreenItem> self(this);
    auto bind = [&self](engine::Button* b, void (OldSkinScreenItem::*fn)()) {
      if (b)
        b->onClick.AddListener([self, fn] {
          if (self) (self.Get()->*fn)();
        });
    };
    bind(_selectBtn.Get(), &OldSkinScreenItem::Select);
    bind(_claimBtn.Get(), &OldSkinScreenItem::ClaimByRewardedVideo);
    bind(_watchAdBtn.Get(), &OldSkinScreenItem::ClaimByRewardedVideo);
    bind(_buyBtn.Get(), &OldSkinScreenItem::Buy);
  }

  const RuntimeSkinStatus* status = Status();
  // Three states follow: not found shows the hidden card, found and unlocked offers selection,
  // found and locked offers either videos or a coin price.
  const bool found = status && status->found;
  SetActive(_hiddenState.Get(), !found);
  SetActive(HiddenStateCard(), !found);
  SetActive(_foundState.Get(), found);
  if (!found) {
    SetActive(_claimBtn.Get(), false);
    SetActive(_watchAdBtn.Get(), false);
  } else if (status->unlocked) {
    SetActive(_selectBtn.Get(), true);
    if (_selectBtn) _selectBtn->interactable = true;
    SetActive(_skinLockedImg.Get(), false);
    SetActive(_claimBtn.Get(), false);
    SetActive(_watchAdBtn.Get(), false);
    SetActive(_buyBtn.Get(), false);
  } else {
    // The select button stays as authored; only its interactivity keeps a locked skin from being worn.
    if (_selectBtn) _selectBtn->interactable = false;
    SetActive(_skinLockedImg.Get(), true);
    if (data.unlockedForAds()) {
      SetActive(_buyBtn.Get(), false);
      SetActive(_claimBtnVideoIcon.Get(), true);
      if (_claimBtnText) _claimBtnText->text = kClaimText;
      ShowVideoCount(*status);
    } else {
      SetActive(_claimBtn.Get(), false);
      SetActive(_watchAdBtn.Get(), false);
      SetActive(_buyBtn.Get(), true);
      for (engine::Text* price : {_buyBtnEnabledText.Get(), _buyBtnDisabledText.Get()})
        if (price) price->text = std::to_string(data.coinsToUnlock);
    }
  }
  if (found && _notification) {
    if (status->seen)
      _notification->Deactivate();
    else
      _notification->Activate();
  }
  const bool selected = status && status->selected;
  SetSelectionVisible(selected);
  // The screen learns here which card is worn at the start, so the first Select has a card to
  // deselect.
  if (selected && _parent) {
    _parent->SetSelectedItem(this);
    _parent->ShowRarityVfx(data.rarity);
  }
  Zolt::UI::Screen::SetVideoBtnPlace(_claimBtn.Get(), Zolt::Ads::AdsManager::skin);
}

void OldSkinScreenItem::ShowVideoCount(const RuntimeSkinStatus& status) {
  if (_watchAdBtnText) _watchAdBtnText->text = engine::text::Format("{0}/{1}", status.adsWatched, _data.adsToUnlock);
  // The last missing video is offered on the claim button, the earlier ones on the watch button.
  // With adsToUnlock 3, counts 0 and 1 show "0/3" and "1/3" on the watch button and count 2
  // switches to claim; with adsToUnlock 1, claim shows from the start.
  const bool lastVideo = status.adsWatched >= _data.adsToUnlock - 1;
  SetActive(_watchAdBtn.Get(), !lastVideo);
  SetActive(_claimBtn.Get(), lastVideo);
  if (lastVideo && _claimButtonGroupRoot) _claimButtonGroupRoot->padding.right = 20;
}

void OldSkinScreenItem::SetSelectionVisible(bool on) {
  SetActive(_selectionIndicator.Get(), on);
  SetActive(_selectedFrame.Get(), on);
  SetActive(SelectionGlow(), on);
}

void OldSkinScreenItem::UpdateBuyBtnState() {
  if (_data.unlockedForAds()) return;
  const bool affordable = Inventory::Instance()->Coins.Value() >= _data.coinsToUnlock;
  SetActive(_buyBtnEnabled.Get(), affordable);
  SetActive(_buyBtnDisabled.Get(), !affordable);
}

void OldSkinScreenItem::ScreenShown() {
  Inventory& inv = *Inventory::Instance();
  // Dropping an earlier subscription first keeps repeated shows without a hide between them from
  // stacking listeners.
  if (coinsChanged_) inv.Coins.OnChange.Remove(coinsChanged_);
  const engine::Ref<OldSkinScreenItem> self(this);
  coinsChanged_ = inv.Coins.OnChange.Add(engine::Ref<engine::Object>(this), [self](const int&) {
    if (self) self->UpdateBuyBtnState();
  });
  // The balance may have changed while the card was not listening, so the state is refreshed once
  // by hand.
  UpdateBuyBtnState();
}

void OldSkinScreenItem::ScreenHidden() {
  if (coinsChanged_ && Inventory::HasInstance()) Inventory::Instance()->Coins.OnChange.Remove(coinsChanged_);
  coinsChanged_ = {};
  if (_notification) _notification->Deactivate();
  // Leaving the screen marks a found skin as seen even if its page was not opened; a skin not yet
  // found keeps its flag unchanged.
  if (RuntimeSkinStatus* status = Status(); status && status->found) {
    status->seen = true;
    Inventory::Instance()->skinsStatus.Save();
  }
}

void OldSkinScreenItem::OnDestroy() {
  if (coinsChanged_ && Inventory::HasInstance()) Inventory::Instance()->Coins.OnChange.Remove(coinsChanged_);
  coinsChanged_ = {};
}

void OldSkinScreenItem::Buy() {
  if (LastGestureWasDrag() || _data.unlockedForAds()) return;
  Inventory& inv = *Inventory::Instance();
  const RuntimeSkinStatus* status = Status();
  // Tested again here instead of relying on how the button was last drawn. A balance equal to the
  // price is enough: 300 coins buy a skin for 300 and leave 0.
  if (!status || !status->found || status->unlocked || inv.Coins.Value() < _data.coinsToUnlock) return;
  inv.Coins = inv.Coins.Value() - _data.coinsToUnlock;
  inv.Coins.Save();
  inv.analytics.Value().AddSpentSkins(_data.coinsToUnlock);
  inv.analytics.Save();
  UnlockSkin();
}

void OldSkinScreenItem::ClaimByRewardedVideo() {
  if (LastGestureWasDrag()) return;
  RuntimeSkinStatus* status = Status();
  if (!status || status->unlocked) return;
  status->seen = true;
  Inventory::Instance()->skinsStatus.Save();
  if (_notification) _notification->Deactivate();
  if (_data.adsToUnlock == 0) {
    UnlockSkin();
    return;
  }
  // The callback may come after the card is destroyed, so it holds a Ref and tests it.
  const engine::Ref<OldSkinScreenItem> self(this);
  Zolt::Ads::AdsManager::Instance()->ShowRewardedVideo(
      [self] {
        if (self) self->OnVideoWatched();
      },
      [] {
        if (Zolt::UI::UIManager::HasInstance()) Zolt::UI::UIManager::Instance()->OnAdManagerFailed(0);
      },
      Zolt::Ads::AdsManager::skin);
}

void OldSkinScreenItem::OnVideoWatched() {
  RuntimeSkinStatus* status = Status();
  if (!status || status->unlocked) return;
  status->adsWatched += 1;
  Inventory::Instance()->skinsStatus.Save();
  // With adsToUnlock 3, the second video raises the count to 2 and ShowVideoCount brings up the
  // claim button; the third raises it to 3 and unlocks the skin.
  if (status->adsWatched >= _data.adsToUnlock) {
    UnlockSkin();
  } else {
    if (status->adsWatched + 1 >= _data.adsToUnlock) SetActive(_skinLockedImg.Get(), true);
    ShowVideoCount(*status);
  }
}

// Shared end of buying and of both video paths. The widgets are set by hand to what Setup shows
// for an unlocked skin, as Setup is not run again.
void OldSkinScreenItem::UnlockSkin() {
  SetActive(_skinUnlockedImg.Get(), true);
  SetActive(_selectBtn.Get(), true);
  if (_selectBtn) _selectBtn->interactable = true;
  SetActive(_skinLockedImg.Get(), false);
  SetActive(_claimBtn.Get(), false);
  SetActive(_watchAdBtn.Get(), false);
  SetActive(_buyBtn.Get(), false);
  Inventory& inv = *Inventory::Instance();
  inv.SetSkinUnlocked(_data);
  // Set to unseen before Select, which marks it seen when it goes through; if Select returns
  // early, the skin stays unseen.
  if (RuntimeSkinStatus* status = Status()) status->seen = false;
  inv.skinsStatus.Save();
  Select();
}

void OldSkinScreenItem::Deselect() {
  if (RuntimeSkinStatus* status = Status()) {
    status->selected = false;
    Inventory::Instance()->skinsStatus.Save();
  }
  SetSelectionVisible(false);
  if (auto it = _rarityWidgets.find(_data.rarity); it != _rarityWidgets.end()) SetActive(it->second._frame.Get(), true);
}

void OldSkinScreenItem::Select() {
  if (LastGestureWasDrag()) return;
  RuntimeSkinStatus* status = Status();
  // A skin already worn is left alone, so tapping it again causes no save and no redressing.
  if (!status || status->selected) return;
  if (_parent) {
    // The previous card must be deselected before SetSelectedItem replaces the reference to it;
    // otherwise both cards would stay highlighted.
    if (OldSkinScreenItem* previous = _parent->SelectedItem(); previous && previous != this) previous->Deselect();
    _parent->ShowRarityVfx(_data.rarity);
    _parent->SetSelectedItem(this);
  }
  status->seen = true;
  Inventory& inv = *Inventory::Instance();
  inv.skinsStatus.Save();
  if (_notification) _notification->Deactivate();
  // Stored before the hero in the location is updated, since UpdateSkin is given no skin of its
  // own.
  inv.SetSelectedSkin(_data.itemId);
  SetSelectionVisible(true);
  if (auto it = _rarityWidgets.find(_data.rarity); it != _rarityWidgets.end())
    SetActive(it->second._frame.Get(), false);
  Zolt::UI::DressPreviewHero(_data, "OldScreenSkins");
  if (Runtime::HasInstance())
    if (Location* location = Runtime::Instance()->CurrentLocation())
      if (Zolt::RuntimeFlow::Character* hero = location->Character()) hero->UpdateSkin();
}

// ---------------------------------------------------------------- screen

std::vector<const SkinData*> OldScreenSkins::SortedRows(const std::vector<SkinData>& rows) {
  // The pointers refer into the given vector, so it must outlive the result and not be resized
  // meanwhile.
  std::vector<const SkinData*> sorted;
  for (const SkinData& row : rows) sorted.push_back(&row);
  std::stable_sort(sorted.begin(), sorted.end(), [](const SkinData* x, const SkinData* y) {
    // Lower unlock levels come first, and within a level the rows with showAfterLevelCompletion.
    // Levels 5, 3 and 3 with the flag come out as 3 with the flag, 3, 5; the stable sort keeps the
    // table's order for full ties.
    if (x->levelToUnlock != y->levelToUnlock) return x->levelToUnlock < y->levelToUnlock;
    return x->showAfterLevelCompletion && !y->showAfterLevelCompletion;
  });
  return sorted;
}

void OldScreenSkins::InitializeScreen() {
  screenType = Zolt::UI::ScreenType::OLD_SCREEN_SKINS;
  if (built_) return;
  // Set before InitUI, so a build that gives up on a missing table or template is not tried again.
  built_ = true;
  if (_backBtn)
    _backBtn->onClick.AddListener([] {
      Zolt::UI::UIManager::UnlockMainMenuButtons();
      if (Zolt::UI::UIManager::HasInstance())
        Zolt::UI::UIManager::Instance()->GoToComposition(Zolt::UI::Composition::META_MAIN);
    });
  InitUI();
}

void OldScreenSkins::InitUI() {
  const auto* table = Zolt::Data::DB::Instance()->skins();
  if (!table || !_itemsSpace || !_cardTemplate || _itemsOnPage <= 0) {
    engine::Log::Error("OldScreenSkins " + gameObject().Name() +
                       ": no skins table, scroller, card template or page size; no cards");
    return;
  }
  const int rowsCount = static_cast<int>(table->items.size());
  // Rounds up: 17 rows at 8 a page give (17 + 7) / 8 = 3 pages.
  const int pagesNeeded = (rowsCount + _itemsOnPage - 1) / _itemsOnPage;
  while (static_cast<int>(_itemsSpace->Pages.size()) < pagesNeeded) {
    // AddPage may return without adding a page; comparing the counts keeps the loop from running
    // forever.
    const size_t before = _itemsSpace->Pages.size();
    _itemsSpace->AddPage();
    if (_itemsSpace->Pages.size() == before) return;  // the scroller logged why it cannot
  }

  if (auto* stage = Zolt::UI::PreviewStage(); stage && _preview) {
    auto* rect = dynamic_cast<engine::RectTransform*>(&_preview->transform());
    const engine::Rect r = rect ? rect->rect() : engine::Rect{};
    stage->EnsureTarget(static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)), false);
  }
  Inventory& inv = *Inventory::Instance();
  const Zolt::Data::SkinItemID equipped = inv.selectedSkin.Value();
  for (const SkinData& row : table->items)
    if (row.itemId == equipped) Zolt::UI::DressPreviewHero(row, "OldScreenSkins");
  SetPreviewCamera(true);

  const int level = inv.completion.Value().level;
  int index = 0;
  int lastPage = -1;
  for (const SkinData* row : SortedRows(table->items)) {
    const int page = index / _itemsOnPage;
    engine::RectTransform* pageRect = page < static_cast<int>(_itemsSpace->Pages.size())
                                          ? _itemsSpace->Pages[static_cast<size_t>(page)].Get()
                                          : nullptr;
    if (!pageRect) break;
    RuntimeSkinStatus* status = inv.GetSkinStatus(row->itemId);
    // A row without a status is passed over without raising index, so the next card takes its
    // place and no gap appears.
    if (!status) {
      engine::Log::Warning("Too early to get status");
      continue;
    }
    // In-app skins are found only by a purchase or a grant: found here, they would be on sale for their zero price.
    if (!row->inApp && row->levelToUnlock <= level && !status->found) {
      status->found = true;
      inv.skinsStatus.Save();
    }
    auto* copy = engine::Object::Instantiate(_cardTemplate->gameObject(), pageRect);
    copy->SetActive(true);
    auto* card = copy->GetComponent<OldSkinScreenItem>();
    card->Setup(*row, this, _itemsSpace.Get());
    _items.emplace_back(card);
    lastPage = page;
    ++index;
  }
  // Skipped rows can leave fewer cards than the pages were made for, so the pages after the last
  // used one are removed. With the last card on page 1, removal starts at 2; with no cards
  // lastPage is still -1 and removal starts at 0.
  const int removeFrom = lastPage + 1;
  engine::Log::Info("Remove page from " + std::to_string(removeFrom));
  _itemsSpace->RemovePagesAt(removeFrom);
}

void OldScreenSkins::SetPreviewCamera(bool on) { Zolt::UI::SetPreviewCamera(_preview.Get(), on); }

void OldScreenSkins::ShowRarityVfx(SkinRarity rarity) {
  // All effects go off first, so one rarity's effect replaces another's; a rarity without an entry
  // shows none.
  for (auto& [r, vfx] : _vfxes) SetActive(vfx.Get(), false);
  if (auto it = _vfxes.find(rarity); it != _vfxes.end()) SetActive(it->second.Get(), true);
}

void OldScreenSkins::Show(Callback onComplete) {
  SetPreviewCamera(true);
  for (const auto& card : _items)
    if (card) card->ScreenShown();
  Zolt::UI::Screen::Show(std::move(onComplete));
}

void OldScreenSkins::Hide(Callback onComplete) {
  for (const auto& card : _items)
    if (card) card->ScreenHidden();
  Zolt::UI::Screen::Hide(std::move(onComplete));
  SetPreviewCamera(false);
}
