/*
 * Draws skins as cards grouped in one tab per rarity, and lets the player preview, buy, earn by
 * video and equip them. The table rows are fixed data; what the player has done with a skin lives
 * in the RuntimeSkinStatus that Inventory hands out, which cards change in place and then save.
 * NewScreenSkins builds the tabs, each tab builds its cards, and a card reports back through
 * SetSelectedItem and PreviewSkin, so one card at a time is the previewed one. FakeScreenSkins
 * forwards the manager's calls to that screen, and WidgetSkinsButton leads to it from the menu.
 * InitializeScreen must run before Show, which works on the tabs it made.
 */
#include "meta/screen_skins.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/utilities.hpp"
#include "meta/old_screen_skins.hpp"
#include "meta/skins_scrolling.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/abilities_preview_scene.hpp"
#include "ui/buttons.hpp"
#include "ui/layout.hpp"
#include "ui/sign_in.hpp"
#include "ui/ui_manager.hpp"

using Zolt::Data::SkinData;
using Zolt::Data::SkinItemID;
using Zolt::Data::SkinRarity;

namespace Zolt::UI {

namespace {

// Both overloads skip null, so callers can pass optional widgets and failed lookups without
// testing them.
void SetActive(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
void SetActive(engine::Component* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

// Null when the database has no skins table; callers test it before looping.
const std::vector<SkinData>* SkinRows() {
  const auto* table = Zolt::Data::DB::Instance()->skins();
  return table ? &table->items : nullptr;
}

std::string VideoCount(int watched, int needed) { return engine::text::Format("{0}/{1}", watched, needed); }

}  // namespace

// Searches the scene when no instance is registered. The result can still be null, in which case
// callers carry on without a hero.
AbilitiesPreviewScene* PreviewStage() {
  if (AbilitiesPreviewScene::HasInstance()) return AbilitiesPreviewScene::Instance();
  return engine::Object::FindObjectOfType<AbilitiesPreviewScene>();
}

// The stage receives the address of the row, so pass one that lives on, such as a table row or a
// card's own data. who only prefixes the log line.
void DressPreviewHero(const SkinData& data, const std::string& who) {
  if (AbilitiesPreviewScene* stage = PreviewStage())
    stage->SetSkin(&data);
  else
    engine::Log::Info(who + ": no hero preview stage in the scene; skin " + engine::EnumText(data.itemId) +
                      " not shown on it");
}

// Fills the placeholder named level and leaves other names unresolved. A format that throws is
// logged and replaced by the bare number, so level 7 then shows as "7".
std::string ReachLevelText(const std::string& format, int level, const std::string& who) {
  try {
    return StringUtility::Format(format, [level](std::string_view name) {
      return name == "level" ? std::optional<std::string>(std::to_string(level)) : std::nullopt;
    });
  } catch (const std::exception& e) {
    engine::Log::Error(who + ": the reach-level text \"" + format + "\" cannot be filled: " + e.what());
    return std::to_string(level);
  }
}

void SetPreviewCamera(engine::RawImage* image, bool on) {
  AbilitiesPreviewScene* stage = PreviewStage();
  if (!stage) return;
  stage->SetCameraOn(on);
  // The texture is handed over only when switching on; switching off leaves the image with the one
  // it has.
  if (on && image && stage->previewCamera) image->texture = stage->previewCamera->targetTexture;
}

// Show compares this number with a tab's position, so it must agree with the order in which
// _skinRarities lists the rarities. An unlisted value gives -1, which matches no tab.
int SkinRarityTabIndex(SkinRarity rarity) {
  switch (rarity) {
    case SkinRarity::COMMON:
      return 0;
    case SkinRarity::RARE:
      return 1;
    case SkinRarity::EPIC:
      return 2;
    case SkinRarity::VIP:
      return 3;
  }
  return -1;
}

// ---------------------------------------------------------------- card

RuntimeSkinStatus* NewSkinScreenItem::Status() const {
  // Points at the inventory's own record, so writes through it are what SaveStatuses stores. Null
  // means there is no inventory or no record for this skin.
  return Inventory::HasInstance() ? Inventory::Instance()->GetSkinStatus(_data.itemId) : nullptr;
}

// Stores the statuses of the whole collection, not just this card's.
void NewSkinScreenItem::SaveStatuses() const { Inventory::Instance()->skinsStatus.Save(); }

// The widgets are looked up by the card's rarity; a rarity without an entry gives null, which
// SetActive accepts. The two getters below follow the same rule.
engine::Image* NewSkinScreenItem::SelectionGlow() const {
  auto it = _rarityWidgets.find(_data.rarity);
  return it == _rarityWidgets.end() ? nullptr : it->second._selectionGlow.Get();
}
engine::GameObject* NewSkinScreenItem::HiddenStateCard() const {
  auto it = _rarityWidgets.find(_data.rarity);
  return it == _rarityWidgets.end() ? nullptr : it->second._hiddenStateCard.Get();
}
engine::Text* NewSkinScreenItem::ReachLevelText() const {
  auto it = _rarityWidgets.find(_data.rarity);
  return it == _rarityWidgets.end() ? nullptr : it->second._reachLevelText.Get();
}

// Binds a fresh copy of the template to one table row and draws it by the skin's status. The
// status must already be up to date, which is why the tab marks skins as found before calling
// this.
void NewSkinScreenItem::Setup(const SkinData& data, NewScreenSkins* screenSkins, SkinsTab* skinsTab, SlideScroller*) {
  _data = data;
  _screenSkins = screenSkins;
  _skinsTab = skinsTab;
  // The unfilled text of the COMMON widget serves as the format for every rarity. It has to be
  // read before the loop below writes the filled text over it.
  if (auto it = _rarityWidgets.find(SkinRarity::COMMON); it != _rarityWidgets.end() && it->second._reachLevelText)
    _reachLevelTextFormat = it->second._reachLevelText->text;
  for (engine::Image* icon : {_skinLockedImg.Get(), _skinUnlockedImg.Get()})
    if (icon) icon->sprite = dynamic_cast<engine::Sprite*>(data.Icon.Get());

  // Unlock levels are stored one lower than they are shown: a stored 4 reads as level 5.
  const int level = data.levelToUnlock + 1;
  // Clears the decorations of all rarities, since the template carries a set for each; the frame
  // of this card's own rarity is switched on afterwards.
  for (auto& [rarity, w] : _rarityWidgets) {
    SetActive(w._frame.Get(), false);
    SetActive(w._hiddenStateCard.Get(), false);
    SetActive(w._selectionGlow.Get(), false);
    if (engine::Text* text = w._reachLevelText.Get()) {
      text->text =
          data.rarity == SkinRarity::VIP
              ? std::string(kVipReachText)
              : Zolt::UI::ReachLevelText(_reachLevelTextFormat, level, "NewSkinScreenItem " + gameObject().Name());
    }
  }
  if (auto it = _rarityWidgets.find(data.rarity); it != _rarityWidgets.end()) SetActive(it->second._frame.Get(), true);

  // A second Setup on the same card must not add the listeners again, or one tap would run its
  // action twice.
  if (!listening_) {
    listening_ = true;
    const engine::Ref<NewSkinScreenItem> self(this);
    auto bind = [&self](engine::Button* b, void (NewSkinScreenItem::*fn)()) {
      if (b)
        b->onClick.AddListener([self, fn] {
          // The listener can outlive the card, so the Ref is tested before the member function is
          // called through it.
          if (self) (self.Get()->*fn)();
        });
    };
    bind(_cardFace.Get(), &NewSkinScreenItem::Preview);
    // Through the preview, so the worn card's marks move with the selection.
    bind(_selectBtn.Get(), &NewSkinScreenItem::PreviewOrSelect);
    bind(_claimBtn.Get(), &NewSkinScreenItem::ClaimByRewardedVideo);
    bind(_watchAdBtn.Get(), &NewSkinScreenItem::ClaimByRewardedVideo);
    bind(_buyBtn.Get(), &NewSkinScreenItem::Buy);
    bind(_hiddenState.Get(), &NewSkinScreenItem::SelectHidden);
  }

  // A missing status is drawn like a skin not yet found.
  const RuntimeSkinStatus* status = Status();
  const bool found = status && status->found;
  if (!found) {
    SetActive(_hiddenState.Get(), true);
    SetActive(HiddenStateCard(), true);
    SetActive(_foundState.Get(), false);
    SetActive(_claimBtn.Get(), false);
    SetActive(_watchAdBtn.Get(), false);
  } else {
    SetActive(_hiddenState.Get(), false);
    SetActive(HiddenStateCard(), false);
    SetActive(_foundState.Get(), true);
    // A found skin is in one of three states: owned, to be earned with videos, or to be bought
    // with coins. Each branch sets the buttons of the other two as well, because the template's
    // own state is not relied on.
    if (status->unlocked) {
      SetActive(_selectBtn.Get(), true);
      SetActive(_skinLockedImg.Get(), false);
      SetActive(_claimBtn.Get(), false);
      SetActive(_watchAdBtn.Get(), false);
      SetActive(_buyBtn.Get(), false);
    } else if (data.unlockedForAds()) {
      SetActive(_selectBtn.Get(), false);
      SetActive(_buyBtn.Get(), false);
      SetActive(_skinLockedImg.Get(), true);
      SetActive(_claimBtnVideoIcon.Get(), true);
      // Chooses between the watch and claim buttons, so neither is set in this branch.
      ShowVideoCount(*status);
    } else {
      SetActive(_selectBtn.Get(), false);
      SetActive(_claimBtn.Get(), false);
      SetActive(_watchAdBtn.Get(), false);
      SetActive(_buyBtn.Get(), true);
      SetActive(_skinLockedImg.Get(), true);
      for (engine::Text* price : {_buyBtnEnabledText.Get(), _buyBtnDisabledText.Get()})
        if (price) price->text = std::to_string(data.coinsToUnlock);
    }
    if (_notification) {
      if (status->seen)
        _notification->Deactivate();
      else
        _notification->Activate();
    }
  }
  // Comes after the state is drawn, because for the equipped skin it also registers this card with
  // the screen and dresses the hero.
  UpdateSelectedState();
  Screen::SetVideoBtnPlace(_claimBtn.Get(), Zolt::Ads::AdsManager::skin);
  Screen::SetVideoBtnPlace(_watchAdBtn.Get(), Zolt::Ads::AdsManager::skin);
}

void NewSkinScreenItem::ShowVideoCount(const RuntimeSkinStatus& status) {
  if (_watchAdBtnText) _watchAdBtnText->text = VideoCount(status.adsWatched, _data.adsToUnlock);
  // The claim button replaces the watch button for the final video. With three videos needed,
  // counts 0 and 1 show "watch" and 2 shows "claim"; with one needed, the claim button is there
  // from the start.
  const bool lastVideo = status.adsWatched >= _data.adsToUnlock - 1;
  SetActive(_watchAdBtn.Get(), !lastVideo);
  SetActive(_claimBtn.Get(), lastVideo);
  if (lastVideo && _claimButtonGroupRoot) _claimButtonGroupRoot->padding.right = 20;
}

void NewSkinScreenItem::SetSelectionVisible(bool on) {
  SetActive(_selectionIndicator.Get(), on);
  SetActive(_selectedFrame.Get(), on);
  SetActive(SelectionGlow(), on);
}

// More than a redraw: the equipped card also becomes the screen's selected item and puts its skin
// on the preview hero. Other cards just drop their marks.
void NewSkinScreenItem::UpdateSelectedState() {
  const RuntimeSkinStatus* status = Status();
  if (status && status->selected) {
    SetSelectionVisible(true);
    AddAppropriateRarityVfx();
    if (_screenSkins) {
      _screenSkins->SetSelectedItem(this);
      _screenSkins->PreviewSkin(_data);
    }
  } else {
    SetSelectionVisible(false);
  }
}

void NewSkinScreenItem::UpdateBuyBtnState() {
  if (_data.unlockedForAds()) return;
  // Exactly the price is enough, as in Buy: 500 coins enable a skin that costs 500. The two must
  // use the same test, or an enabled button would do nothing.
  const bool affordable = Inventory::Instance()->Coins.Value() >= _data.coinsToUnlock;
  SetActive(_buyBtnEnabled.Get(), affordable);
  SetActive(_buyBtnDisabled.Get(), !affordable);
}

void NewSkinScreenItem::AddAppropriateRarityVfx() {
  if (_screenSkins) _screenSkins->ShowRarityVfx(_data.rarity);
}

// Redraws the card as owned without writing to the status; the grant itself has to be recorded by
// whoever reports it.
void NewSkinScreenItem::UpdateInAppSkin() {
  SetActive(_hiddenState.Get(), false);
  SetActive(HiddenStateCard(), false);
  SetActive(_foundState.Get(), true);
  SetActive(_skinUnlockedImg.Get(), true);
  SetActive(_skinLockedImg.Get(), false);
  SetActive(_claimBtn.Get(), false);
  SetActive(_watchAdBtn.Get(), false);
  SetActive(_buyBtn.Get(), false);
  SetActive(_selectBtn.Get(), true);
}

void NewSkinScreenItem::HideNotification() {
  if (_notification) _notification->Deactivate();
}

void NewSkinScreenItem::ScreenShown() {
  // The instance id tells apart cards that are copies of one template and would otherwise share
  // its name.
  gameObject().SetName("SkinScreenItem" + std::to_string(gameObject().GetInstanceID()));
  engine::Log::Info(" NewSkinScreenItem name " + gameObject().Name());
  Inventory& inv = *Inventory::Instance();
  // Showing twice without a hide in between would otherwise leave two coin handlers on the card.
  if (coinsChanged_) inv.Coins.OnChange.Remove(coinsChanged_);
  const engine::Ref<NewSkinScreenItem> self(this);
  coinsChanged_ = inv.Coins.OnChange.Add(engine::Ref<engine::Object>(this), [self](const int&) {
    if (self) self->UpdateBuyBtnState();
  });
  // Drops a preview left from the last visit and marks the equipped skin as the previewed one,
  // matching what UpdateSelectedState draws next.
  if (RuntimeSkinStatus* status = Status()) status->previewing = status->selected;
  UpdateSelectedState();
  UpdateBuyBtnState();
  const RuntimeSkinStatus* status = Status();
  if (status && status->found && !status->seen && _notification)
    _notification->Activate();
  else
    HideNotification();
}

// Closing the screen counts as having seen the found skins. Hidden ones keep their unseen state,
// so they still get a mark once they are found.
void NewSkinScreenItem::ScreenHidden() {
  // The inventory may be gone first during shutdown, so it is checked before unsubscribing.
  if (coinsChanged_ && Inventory::HasInstance()) Inventory::Instance()->Coins.OnChange.Remove(coinsChanged_);
  coinsChanged_ = {};
  HideNotification();
  if (RuntimeSkinStatus* status = Status(); status && status->found) {
    status->seen = true;
    SaveStatuses();
  }
}

// Covers a card destroyed while the screen is still up, when ScreenHidden has not run.
void NewSkinScreenItem::OnDestroy() {
  if (coinsChanged_ && Inventory::HasInstance()) Inventory::Instance()->Coins.OnChange.Remove(coinsChanged_);
  coinsChanged_ = {};
}

void NewSkinScreenItem::Preview() {
  RuntimeSkinStatus* status = Status();
  // A repeated tap on the previewed card stops here, so it neither restarts the effects nor saves
  // again.
  if (!status || status->previewing) return;
  if (_screenSkins) {
    // The old card has to be released before this one is registered; afterwards SelectedItem would
    // return this card and the old one would keep its marks.
    if (NewSkinScreenItem* previous = _screenSkins->SelectedItem(); previous && previous != this) previous->Unpreview();
  }
  AddAppropriateRarityVfx();
  if (_screenSkins) _screenSkins->SetSelectedItem(this);
  status->seen = true;
  // Recounts the tab's mark, so seen must already be true or this very card would keep it lit.
  if (_skinsTab) _skinsTab->CheckUnseenSkins();
  SaveStatuses();
  HideNotification();
  SetActive(_selectionIndicator.Get(), true);
  SetActive(SelectionGlow(), true);
  // The rarity frame gives way to the selected frame; Unpreview swaps them back.
  if (auto it = _rarityWidgets.find(_data.rarity); it != _rarityWidgets.end())
    SetActive(it->second._frame.Get(), false);
  SetActive(_selectedFrame.Get(), true);
  if (_screenSkins) _screenSkins->PreviewSkin(_data);
  status->previewing = true;
  // Tapping an owned skin equips it right away, while a locked one is just tried on the preview
  // hero.
  if (status->unlocked) Select();
}

void NewSkinScreenItem::PreviewOrSelect() {
  const RuntimeSkinStatus* status = Status();
  // Preview does nothing for a card already being previewed, so that case goes straight to Select.
  // For other cards Preview selects by itself once the skin is owned.
  if (status && status->previewing)
    Select();
  else
    Preview();
}

// Ends the preview without touching the equipped skin, which stays in the inventory.
void NewSkinScreenItem::Unpreview() {
  RuntimeSkinStatus* status = Status();
  if (!status || !status->previewing) return;
  // Cleared only while it still points here, so another card that has registered itself is not
  // dropped.
  if (_screenSkins && _screenSkins->SelectedItem() == this) _screenSkins->SetSelectedItem(nullptr);
  SetActive(_selectionIndicator.Get(), false);
  SetActive(SelectionGlow(), false);
  status->previewing = false;
  if (auto it = _rarityWidgets.find(_data.rarity); it != _rarityWidgets.end()) SetActive(it->second._frame.Get(), true);
  SetActive(_selectedFrame.Get(), false);
}

void NewSkinScreenItem::Select() {
  const RuntimeSkinStatus* status = Status();
  if (!status || !status->unlocked) return;
  // Stored before the hero is refreshed, so the hero is told to update once the new choice is in
  // place. Without a running location just the stored choice changes.
  Inventory::Instance()->SetSelectedSkin(_data.itemId);
  if (Runtime::HasInstance())
    if (Location* location = Runtime::Instance()->CurrentLocation())
      if (Zolt::RuntimeFlow::Character* hero = location->Character()) hero->UpdateSkin();
}

void NewSkinScreenItem::Buy() {
  if (_data.unlockedForAds()) return;
  Inventory& inv = *Inventory::Instance();
  if (inv.Coins.Value() < _data.coinsToUnlock) return;
  const RuntimeSkinStatus* status = Status();
  // A skin that is already owned or still hidden is turned away before coins are taken.
  if (!status || status->unlocked || !status->found) return;
  // The checks are all behind us, so the price is paid once: 1200 coins less a price of 500 leave
  // 700. The spending is also added to the analytics before the unlock.
  inv.Coins = inv.Coins.Value() - _data.coinsToUnlock;
  inv.Coins.Save();
  inv.analytics.Value().AddSpentSkins(_data.coinsToUnlock);
  inv.analytics.Save();
  UnlockSkin();
}

// Serves both the watch and the claim button. It only requests a video; progress is counted in
// onReward when the reward arrives.
void NewSkinScreenItem::ClaimByRewardedVideo() {
  RuntimeSkinStatus* status = Status();
  if (!status || status->unlocked) return;
  status->seen = true;
  SaveStatuses();
  HideNotification();
  // A skin that needs no videos is given at once, without asking for an ad.
  if (_data.adsToUnlock == 0) {
    UnlockSkin();
    return;
  }
  AdsManagerNew* bridge = AdsManagerNew::instance();
  if (!bridge) {
    engine::Log::Warning("NewSkinScreenItem: no ad bridge, no video for skin " + engine::EnumText(_data.itemId));
    return;
  }
  // The reward arrives later, possibly after the card has been destroyed, hence the tested Ref.
  const engine::Ref<NewSkinScreenItem> self(this);
  bridge->ShowRewarded(
      [self](const RewardedRequest& request) {
        if (self) self->onReward(request);
      },
      gameObject(), kRewardKind);
}

void NewSkinScreenItem::onReward(const RewardedRequest&) {
  RuntimeSkinStatus* status = Status();
  // Checked again because the skin can become owned while the video runs, for example through a
  // sign-in gift.
  if (!status || status->unlocked) {
    engine::Log::Warning("NewSkinScreenItem: a video reward for skin " + engine::EnumText(_data.itemId) +
                         " that is owned or has no status: ignored");
    return;
  }
  // With three videos needed, rewards one and two only raise the count and the third unlocks. The
  // count is saved each time, so partial progress survives a restart.
  status->adsWatched += 1;
  SaveStatuses();
  if (status->adsWatched >= _data.adsToUnlock) {
    UnlockSkin();
  } else {
    if (status->adsWatched + 1 >= _data.adsToUnlock) SetActive(_skinLockedImg.Get(), true);
    ShowVideoCount(*status);
  }
}

void NewSkinScreenItem::UnlockSkin() {
  SetActive(_skinUnlockedImg.Get(), true);
  SetActive(_selectBtn.Get(), true);
  SetActive(_skinLockedImg.Get(), false);
  SetActive(_claimBtn.Get(), false);
  SetActive(_watchAdBtn.Get(), false);
  SetActive(_buyBtn.Get(), false);
  Inventory& inv = *Inventory::Instance();
  // The inventory is updated before the status is used below, because Select and Preview both read
  // unlocked from it.
  inv.SetSkinUnlocked(_data);
  RuntimeSkinStatus* status = Status();
  // Makes the newly owned skin count as new. The Preview path below sets seen again, while the
  // Select path leaves it unset.
  if (status) status->seen = false;
  SaveStatuses();
  // Either path equips the skin: Preview would return early for the card being previewed, so that
  // one calls Select directly.
  if (status && status->previewing)
    Select();
  else
    Preview();
}

// ---------------------------------------------------------------- tab

int SkinsTab::ComparisonSkinData(const SkinData& x, const SkinData& y) {
  Inventory& inv = *Inventory::Instance();
  const RuntimeSkinStatus* sx = inv.GetSkinStatus(x.itemId);
  const RuntimeSkinStatus* sy = inv.GetSkinStatus(y.itemId);
  // With a status missing there is nothing to rank by, so the two count as equal.
  if (!sx || !sy) return 0;
  // A negative result puts x first. Found skins precede hidden ones, owned precede locked, and
  // then the lower unlock level wins: levels 3 and 7 in the same state give -1.
  if (sx->found != sy->found) return sx->found ? -1 : 1;
  if (sx->unlocked != sy->unlocked) return sx->unlocked ? -1 : 1;
  if (x.levelToUnlock > y.levelToUnlock) return 1;
  if (x.levelToUnlock < y.levelToUnlock) return -1;
  if (x.showAfterLevelCompletion) return -1;
  return y.showAfterLevelCompletion ? 1 : 0;
}

// Reorders pointers into the table; the rows themselves are not moved or copied.
void SkinsTab::SortSkins(std::vector<const SkinData*>& list) {
  // Stable, so rows the comparison calls equal keep the table's order.
  std::stable_sort(list.begin(), list.end(),
                   [](const SkinData* a, const SkinData* b) { return ComparisonSkinData(*a, *b) < 0; });
}

// Builds the tab once: a page, its dot, then a card per row of this rarity. The page comes first
// because the cards are created under it.
void SkinsTab::Init(const Zolt::Data::SkinRarityData& rarity, TabToggle* tabToggle, NewScreenSkins* parent) {
  _rarity = rarity;
  _tabToggle = tabToggle;
  _parent = parent;
  _items.clear();
  engine::RectTransform* page = nullptr;
  if (_pageTemplate && _pagesRoot) {
    auto* copy = engine::Object::Instantiate(_pageTemplate->gameObject(), _pagesRoot.Get());
    copy->SetActive(true);
    page = dynamic_cast<engine::RectTransform*>(&copy->transform());
    if (_itemsSpace && page) _itemsSpace->Pages.emplace_back(page);
  }
  if (_dotTemplate && _dotsRoot) {
    auto* copy = engine::Object::Instantiate(_dotTemplate->gameObject(), _dotsRoot.Get());
    copy->SetActive(true);
    if (_itemsSpace) _itemsSpace->Dots.emplace_back(copy->GetComponent<engine::Image>());
  }

  std::vector<const SkinData*> rows;
  if (const auto* all = SkinRows())
    for (const SkinData& row : *all)
      if (row.rarity == rarity.rarity) rows.push_back(&row);
  // Sorted by the statuses as they are before the loop below finds new skins; SortCards puts the
  // cards in their final order when the screen shows.
  SortSkins(rows);

  Inventory& inv = *Inventory::Instance();
  const int level = inv.completion.Value().level;
  bool unseen = false;
  for (const SkinData* row : rows) {
    RuntimeSkinStatus* status = inv.GetSkinStatus(row->itemId);
    if (!status) {
      engine::Log::Warning("Too early to get status");
      continue;
    }
    // Both levels use the stored numbering, so a skin with unlock level 4 is found once the saved
    // level is 4. In-app skins are not found by level.
    if (!row->inApp && row->levelToUnlock <= level && !status->found) {
      status->found = true;
      inv.skinsStatus.Save();
    }
    // No later row could get a card either, so the loop ends; the tab keeps its page and toggle.
    if (!parent || !parent->_cardTemplate) {
      engine::Log::Error("SkinsTab " + gameObject().Name() + ": the screen has no card template");
      break;
    }
    // Without a page the cards go directly under the tab.
    engine::Transform* under = page ? static_cast<engine::Transform*>(page) : &transform();
    auto* copy = engine::Object::Instantiate(parent->_cardTemplate->gameObject(), under);
    copy->SetActive(true);
    auto* card = copy->GetComponent<NewSkinScreenItem>();
    // Runs after found may have been set above, since Setup reads it to choose between the hidden
    // and the open card.
    card->Setup(*row, parent, this, _itemsSpace.Get());
    _items.emplace_back(card);
    if (status->found && !status->seen) unseen = true;
  }
  // Shared by the tabs, so a tab with nothing new must not lower it. Hiding the skins screen does
  // that.
  if (unseen) NewScreenSkins::_notification = true;
  if (_tabToggle) _tabToggle->ShowNotification(unseen);
  if (parent)
    if (auto* scrolling = parent->GetComponent<NewSkinScrollingMan>(); scrolling && _pagesRoot)
      scrolling->vertical.emplace_back(_pagesRoot.Get());
  // Needs the final number of cards to work out the page height.
  Fit();
}

void SkinsTab::Fit() {
  auto* self = dynamic_cast<engine::RectTransform*>(&transform());
  engine::RectTransform* strip = self ? self->parentRect() : nullptr;
  // The visible area is two levels up: the strip is as wide as all tabs together, so its own size
  // would be too large.
  engine::RectTransform* view = strip ? strip->parentRect() : nullptr;
  if (!self || !view) return;
  const engine::Rect r = view->rect();
  self->SetSizeDelta({r.width, r.height});
  if (_pagesRoot) {
    // Rounds up so that a partly filled row gets its full height: if a row held 3 cards, 7 cards
    // would give (7 + 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(_items.size()) + kCardsInRow - 1) / kCardsInRow;
    _pagesRoot->SetSizeDelta({r.width, static_cast<float>(rows) * kRowHeight});
  }
}

// Recounts from the cards rather than clearing the mark, as other skins in the tab may still be
// unseen.
void SkinsTab::CheckUnseenSkins() {
  bool unseen = false;
  for (const auto& card : _items)
    if (const RuntimeSkinStatus* s = card ? card->Status() : nullptr; s && s->found && !s->seen) unseen = true;
  if (_tabToggle) _tabToggle->ShowNotification(unseen);
}

// A bubble sort over neighbours that keeps _items and the sibling order in the hierarchy in step.
// It ends after a pass without a swap.
void SkinsTab::SortCards() {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t i = 0; i + 1 < _items.size(); ++i) {
      NewSkinScreenItem* a = _items[i].Get();
      NewSkinScreenItem* b = _items[i + 1].Get();
      // Equal cards stay where they are; swapping them would keep the outer loop running forever.
      if (!a || !b || ComparisonSkinData(a->Data(), b->Data()) < 1) continue;
      // The sibling index is changed before the array entries, while a and b still match positions
      // i and i + 1.
      a->transform().SetSiblingIndex(b->transform().GetSiblingIndex());
      std::swap(_items[i], _items[i + 1]);
      swapped = true;
    }
  }
}

// ---------------------------------------------------------------- screen

NewSkinScrollingMan* NewScreenSkins::Scrolling() { return GetComponent<NewSkinScrollingMan>(); }

// Returns null when no tab holds the skin, which includes the time before the tabs are built.
NewSkinScreenItem* NewScreenSkins::Card(SkinItemID skinId) const {
  for (const auto& tab : _tabs)
    if (tab)
      for (const auto& card : tab->Items())
        if (card && card->Data().itemId == skinId) return card.Get();
  return nullptr;
}

void NewScreenSkins::PreviewSkin(const SkinData& data) { DressPreviewHero(data, "NewScreenSkins"); }

// The qualified name is required: plain SetPreviewCamera would find this member and not the free
// function.
void NewScreenSkins::SetPreviewCamera(bool on) { Zolt::UI::SetPreviewCamera(_preview.Get(), on); }

void NewScreenSkins::InitializeScreen() {
  screenType = ScreenType::NEW_SCREEN_SKINS;
  // A second call would add another full set of tabs and another back listener.
  if (built_) return;
  built_ = true;
  if (_backBtn)
    _backBtn->onClick.AddListener([] {
      // Releases the lock the menu's skins button took when it opened this screen, so the menu can
      // be used again.
      UIManager::UnlockMainMenuButtons();
      if (UIManager::HasInstance()) UIManager::Instance()->GoToComposition(Composition::META_MAIN);
    });

  if (AbilitiesPreviewScene* stage = PreviewStage()) {
    if (_preview) {
      auto* rect = dynamic_cast<engine::RectTransform*>(&_preview->transform());
      const engine::Rect r = rect ? rect->rect() : engine::Rect{};
      // The render target is sized to the preview image, rounded to whole pixels, before the
      // camera is switched on below and its texture is given to that image.
      stage->EnsureTarget(static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)), false);
    }
  } else {
    engine::Log::Info("NewScreenSkins: no hero preview stage in the scene; the preview stays empty");
  }
  const SkinItemID equipped = Inventory::Instance()->selectedSkin.Value();
  const SkinData* equippedRow = nullptr;
  int matches = 0;
  if (const auto* rows = SkinRows())
    for (const SkinData& row : *rows)
      if (row.itemId == equipped) equippedRow = &row, ++matches;
  // The equipped skin must match exactly one row. With none or several, the error is logged and
  // the hero is left as he is.
  if (matches != 1)
    engine::Log::Error(engine::text::Format("NewScreenSkins: the skins table has {0} rows for the equipped skin {1}",
                                            matches, engine::EnumText(equipped)));
  else
    PreviewSkin(*equippedRow);
  SetPreviewCamera(true);

  const auto* table = Zolt::Data::DB::Instance()->skins();
  // The hero preview above still works in this case; just the tabs and the scrolling are left out.
  if (!table || !_tabTemplate || !_tabToggleTemplate || !_contentRoot) {
    engine::Log::Error("NewScreenSkins " + gameObject().Name() + ": no skins table or no tab templates; no tabs");
    return;
  }
  // All tabs and toggles are created before the second loop subscribes to them, so a toggle event
  // finds its index in _tabs. Both lists grow together and share that index.
  for (const auto& [rarity, data] : table->_skinRarities) {
    (void)rarity;
    auto* tabObject = engine::Object::Instantiate(_tabTemplate->gameObject(), _contentRoot.Get());
    tabObject->SetActive(true);
    engine::Transform* toggleParent = _tabToggleRoot ? &_tabToggleRoot->transform() : &transform();
    auto* toggleObject = engine::Object::Instantiate(_tabToggleTemplate->gameObject(), toggleParent);
    toggleObject->SetActive(true);
    auto* toggle = toggleObject->GetComponent<TabToggle>();
    toggle->Init(data.rarityStringOnSkinsScreen, _tabToggleRoot.Get());
    _tabs.emplace_back(tabObject->GetComponent<SkinsTab>());
    _tabToggles.emplace_back(toggle);
  }
  // Tabs lie side by side, one view width apart: with a width of 1000 the third tab stands at x =
  // 2000.
  const float width = _contentRoot->parentRect() ? _contentRoot->parentRect()->rect().width : 0.0f;
  // Copied in the same order as the loop that made the tabs, so rarities[i] belongs to _tabs[i].
  const std::vector<Zolt::Data::SkinRarityData> rarities = [&] {
    std::vector<Zolt::Data::SkinRarityData> v;
    for (const auto& [r, d] : table->_skinRarities) v.push_back(d);
    return v;
  }();
  for (size_t i = 0; i < _tabs.size(); ++i) {
    TabToggle* toggle = _tabToggles[i].Get();
    const int index = static_cast<int>(i);
    const engine::Ref<NewScreenSkins> self(this);
    toggle->OnActivateTab.Add(engine::Ref<engine::Object>(this), [self, index](bool on) {
      if (self) self->OnTabChanged(index, on);
    });
    // The toggle may already be on, and no event reports that, so the title colour is set by hand
    // once.
    const bool on = toggle->toggle() && toggle->toggle()->isOn();
    toggle->SetColor(on ? rarities[i].selectedTabTitleColor : rarities[i].deselectedTabTitleColor);
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&_tabs[i]->transform()))
      rect->SetAnchoredPosition({width * static_cast<float>(i), 0});
    _tabs[i]->Init(rarities[i], toggle, this);
  }
  // Last, because the tabs add their page roots to the scroller's vertical list during Init.
  if (NewSkinScrollingMan* scrolling = Scrolling()) scrolling->InitializeScreen();
}

void NewScreenSkins::OnTabChanged(int index, bool on) {
  SkinsTab* tab = _tabs[static_cast<size_t>(index)].Get();
  // Only leaving the tab marks it seen: the toggle turning on again as the screen shows must not eat the marks.
  if (!on && _lastTabShowing != -1 && _lastTabShowing == index && tab) {
    if (tab->Toggle()) tab->Toggle()->ShowNotification(false);
    for (const auto& card : tab->Items()) {
      if (RuntimeSkinStatus* status = card ? card->Status() : nullptr) {
        status->seen = true;
        Inventory::Instance()->skinsStatus.Save();
        card->HideNotification();
      }
    }
  }
  // Going from tab 0 to tab 2, the "off" of 0 finds its own index here and marks its cards seen;
  // the "on" of 2 then records 2. This relies on the "off" arriving first.
  if (on) _lastTabShowing = index;
  if (tab && tab->Toggle())
    tab->Toggle()->SetColor(on ? tab->Rarity().selectedTabTitleColor : tab->Rarity().deselectedTabTitleColor);
}

int NewScreenSkins::FindRow(const SkinsTab& tab) const {
  const NewSkinScreenItem* previewed = _selectedItem.Get();
  // Without a previewed card, or when it belongs to another tab, the tab starts at its top row.
  if (!previewed) return 0;
  const auto& items = tab.Items();
  int p = -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] && items[i]->Data().itemId == previewed->Data().itemId) p = static_cast<int>(i);
  if (p < 0) return 0;
  const int cards = static_cast<int>(items.size());
  // The upper limit keeps the last rows filling the view. If a row held 3 cards, card 10 of 12
  // would be in row 10 / 3 = 3, limited to 12 / 3 - 2 = 2; short lists give 0.
  return std::clamp(p / SkinsTab::kCardsInRow, 0, std::max(0, cards / SkinsTab::kCardsInRow - 2));
}

void NewScreenSkins::ShowRarityVfx(SkinRarity rarity) {
  // Switches the old effect off first, so at most one is playing; a rarity without an entry leaves
  // none.
  for (auto& [r, vfx] : _vfxes) SetActive(vfx.Get(), false);
  if (auto it = _vfxes.find(rarity); it != _vfxes.end()) SetActive(it->second.Get(), true);
}

void NewScreenSkins::UpdateInAppSkinItem(SkinItemID skinId) {
  for (const auto& tab : _tabs)
    if (tab)
      for (const auto& card : tab->Items())
        if (card && card->Data().itemId == skinId) card->UpdateInAppSkin();
}

void NewScreenSkins::Show(Callback onComplete) {
  if (_contentRoot) {
    auto* self = dynamic_cast<engine::RectTransform*>(&transform());
    const float width = self ? self->rect().width : 0.0f;
    // The strip has to span all tabs, since each one occupies a full screen width.
    _contentRoot->SetSizeDelta({width * static_cast<float>(_tabs.size()), 200});
  }
  SetPreviewCamera(true);
  // Comes before the tab is chosen: ScreenShown makes the equipped skin's card the selected item,
  // which decides the tab and row below.
  for (const auto& tab : _tabs) {
    if (!tab) continue;
    for (const auto& card : tab->Items())
      if (card) card->ScreenShown();
    tab->CheckUnseenSkins();
  }
  NewSkinScrollingMan* scrolling = Scrolling();
  // Stays up while toggles and positions are set from code and is lowered after the last snap, so
  // new steps of this kind belong between the two.
  if (scrolling) scrolling->ignoreTabUpdate = true;
  // The first tab opens when no card is selected. A rarity without an index gives -1, so no toggle
  // is switched on and the horizontal snap falls back to 0.
  const int index = _selectedItem ? SkinRarityTabIndex(_selectedItem->Data().rarity) : 0;
  for (size_t h = 0; h < _tabs.size(); ++h) {
    const int hi = static_cast<int>(h);
    if (TabToggle* toggle = _tabToggles[h].Get(); toggle && toggle->toggle()) toggle->toggle()->SetIsOn(hi == index);
    if (scrolling && _tabs[h]) scrolling->SnapInstantVertical(hi, hi == index ? FindRow(*_tabs[h]) : 0);
  }
  if (scrolling) {
    scrolling->SnapInstantHorizontal(std::max(index, 0));
    scrolling->ignoreTabUpdate = false;
  }
  // Skins may have been found or unlocked since the cards were last ordered.
  for (const auto& tab : _tabs)
    if (tab) tab->SortCards();
  Screen::Show(std::move(onComplete));
}

void NewScreenSkins::Hide(Callback onComplete) {
  // The cards below mark their found skins as seen, so the menu button has nothing new to
  // announce.
  _notification = false;
  for (const auto& tab : _tabs)
    if (tab)
      for (const auto& card : tab->Items())
        if (card) card->ScreenHidden();
  Screen::Hide(std::move(onComplete));
  // Stops the preview camera, since its picture is not needed while the screen is away; Show turns
  // it on again.
  SetPreviewCamera(false);
}

// ---------------------------------------------------------------- the manager's screen and the menu button

void FakeScreenSkins::InitializeScreen() {
  screenType = ScreenType::SCREEN_SKINS;
  // Both screens sit behind this one, and just the new one may be visible.
  if (_oldSkinsScreen) _oldSkinsScreen->gameObject().SetActive(false);
  if (_newSkinsScreen) _newSkinsScreen->InitializeScreen();
  // A skin the daily sign-in grants shows as owned at once.
  engine::Ref<FakeScreenSkins> self(this);
  SignController::inAppSkinGranted.Add(self, [self](SkinItemID skin) {
    if (self && self->_newSkinsScreen) self->_newSkinsScreen->UpdateInAppSkinItem(skin);
  });
}

void FakeScreenSkins::Show(Callback onComplete) {
  // The completion callback goes to the inner screen alone. Passing it to the base call as well
  // would answer the caller twice; Hide works the same way.
  if (_newSkinsScreen) _newSkinsScreen->Show(std::move(onComplete));
  Screen::Show();
}

void FakeScreenSkins::ShowInstant() {
  if (_newSkinsScreen) _newSkinsScreen->ShowInstant();
  Screen::ShowInstant();
}

void FakeScreenSkins::Hide(Callback onComplete) {
  if (_newSkinsScreen) _newSkinsScreen->Hide(std::move(onComplete));
  Screen::Hide();
}

void FakeScreenSkins::HideInstant() {
  if (_newSkinsScreen) _newSkinsScreen->HideInstant();
  Screen::HideInstant();
}

bool WidgetSkinsButton::Reachable(const std::vector<int>& unlockLevels, int completionLevel) {
  std::vector<int> levels = unlockLevels;
  // Works on a copy because one entry of -1 is removed, which would otherwise be taken as the
  // lowest level.
  if (auto it = std::find(levels.begin(), levels.end(), -1); it != levels.end()) levels.erase(it);
  if (levels.empty()) return false;
  // For levels {-1, 3, 6} the lowest left is 3: completion level 2 fails 2 < 2, and level 3 passes
  // 2 < 3.
  return *std::min_element(levels.begin(), levels.end()) - 1 < completionLevel;
}

void WidgetSkinsButton::InitializeScreen() {
  screenType = ScreenType::SCREEN_SKINS_BTN;
  if (!_btn) return;
  UIManager::mainMenuButtons.emplace_back(_btn.Get());
  // Keeps a repeated initialisation from adding a second click handler.
  if (listening_) return;
  listening_ = true;
  const engine::Ref<WidgetSkinsButton> self(this);
  _btn->onClick.AddListener([self] {
    if (!self) return;
    // Locked before the switch so that another menu button cannot start a second one; the back
    // button of the skins screen unlocks them.
    UIManager::LockMainMenuButtons(self->_btn.Get());
    if (UIManager::HasInstance()) UIManager::Instance()->GoToComposition(Composition::META_SKINS);
  });
}

void WidgetSkinsButton::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  OnShow();
}

void WidgetSkinsButton::ShowInstant() {
  Screen::ShowInstant();
  OnShow();
}

// Both ways of showing end here, because the player's level and the new-skin flag can have changed
// since the last time.
void WidgetSkinsButton::OnShow() {
  std::vector<int> levels;
  if (const auto* rows = SkinRows())
    for (const SkinData& row : *rows) levels.push_back(row.levelToUnlock);
  SetActive(_root.Get(), Reachable(levels, Inventory::Instance()->completion.Value().level));
  if (_notificationMark) {
    // Raised by a tab that holds an unseen skin and lowered when the skins screen hides, so the
    // mark goes away after a visit.
    if (NewScreenSkins::_notification)
      _notificationMark->Activate();
    else
      _notificationMark->Deactivate();
  }
}

void WidgetSkinsButton::Hide(Callback onComplete) {
  Screen::Hide(std::move(onComplete));
  const auto* rows = SkinRows();
  // Decides by the second row's unlock level, hence the check for at least two rows; with fewer,
  // root stays as it is.
  if (rows && rows->size() > 1)
    SetActive(_root.Get(), Inventory::Instance()->completion.Value().level >= (*rows)[1].levelToUnlock);
}

}  // namespace Zolt::UI
