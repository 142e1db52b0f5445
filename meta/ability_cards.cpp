/*
 * Drives the ability cards and the swiped pages that hold them. A tap, a purchase or a finished ad
 * ends in the same sequence: the screen drops the old selection, then the card selects itself,
 * writes its id to the Inventory and redraws. Cards keep little state of their own, as Refresh
 * reads the Inventory again each time. The page part builds pages and dots, spreads the slots over
 * them, and snaps to the nearest page after a drag; its dots and positions share the page index.
 */
#include "meta/ability_cards.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "engine/log/log.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "flow/ftue_utility.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

using Zolt::Data::AbilityItemID;

void ScreenAbilitiesDot::Select() {
  if (engine::Image* i = image.Get()) i->color = selectedColor;
}

void ScreenAbilitiesDot::Deselect() {
  if (engine::Image* i = image.Get()) i->color = deselectedColor;
}

// The column and row counts are not used here; only the width reaches the layout.
void ScreenAbilitiesPageItem::Init(int, int, float width) {
  preferredWidth = width;
  if (engine::LayoutElement* e = layoutElement.Get()) e->preferredWidth = width;
}

void FakeScrollItem::Selected(bool) { engine::Log::Info("Fake item"); }

// ---------------------------------------------------------------- the none card

void ScreenAbilitiesEmptyAbility::Init(Screen& screen, IScreenAbility& screenAbility) {
  screenAbilities = {engine::Ref<Screen>(&screen), &screenAbility};
  if (engine::Button* b = button.Get()) b->onClick.AddListener([this] { OnTap(); });
  if (engine::GameObject* shine = selectedShine.Get()) shine->SetActive(selected);
}

void ScreenAbilitiesEmptyAbility::OnTap() {
  if (IScreenAbility* s = screenAbilities.Get()) {
    // The old selection goes first, so that the choice stored by Selected(true) is the last one
    // written.
    s->Unselect();
    s->ManualSelect();
  }
  Selected(true);
}

void ScreenAbilitiesEmptyAbility::Selected(bool value) {
  if (value == selected) return;
  selected = value;
  if (value) {
    Inventory* inv = Inventory::Instance();
    // The ability flag decides which of the two stored choices this card clears. Deselecting the
    // card leaves both alone.
    if (ability)
      inv->selectedAbility = AbilityItemID::NONE;
    else
      inv->selectedSuperpower = Zolt::Data::SuperpowerItemID::NONE;
    if (IScreenAbility* s = screenAbilities.Get()) s->SetDescription(static_cast<int>(AbilityItemID::NONE));
  }
  if (engine::GameObject* shine = selectedShine.Get()) shine->SetActive(value);
}

// ---------------------------------------------------------------- an ability card

AbilityItemID ScreenAbilitiesAbilityScrollItem::Id() const { return data ? data->itemId : AbilityItemID::NONE; }

bool ScreenAbilitiesAbilityScrollItem::coinsCompare() const {
  // Coins equal to the price are enough; a card without a row can never be bought.
  return data && Inventory::Instance()->Coins.Value() >= data->coinsToUnlock;
}

int ScreenAbilitiesAbilityScrollItem::Watched() const {
  for (const auto& row : Inventory::Instance()->abilitiesData.Value())
    if (row.itemID == Id()) return row.watchedADS;
  // An ability with no saved row counts as 0 ads watched.
  return 0;
}

void ScreenAbilitiesAbilityScrollItem::Init(const Zolt::Data::AbilityData& row, Screen& screen,
                                            IScreenAbility& screenAbility) {
  // Only the address is kept, so the row must outlive the card.
  data = &row;
  screenAbilities = {engine::Ref<Screen>(&screen), &screenAbility};
  if (engine::Image* icon = unlockedIcon.Get()) icon->sprite = dynamic_cast<engine::Sprite*>(row.Icon.Get());
  // Added on each call and not removed by Refresh, so Init is meant to run once per card; a second
  // call would handle each tap twice.
  if (engine::Button* b = selectBtn.Get()) b->onClick.AddListener([this] { OnTap(); });
  unlocked = Inventory::Instance()->AbilityUnlocked(row.itemId);
  if (engine::GameObject* shine = selectedShine.Get()) shine->SetActive(unlocked && selected);
  Refresh();
}

void ScreenAbilitiesAbilityScrollItem::ShowNotification(bool show) {
  if (engine::GameObject* n = notification.Get()) n->SetActive(show);
}

// Redraws the card from its row and the Inventory. It can be called at any time and as often as
// needed, because it replaces its own button listeners instead of adding to them. Without a row it
// does nothing.
void ScreenAbilitiesAbilityScrollItem::Refresh() {
  if (!data) return;
  Inventory* inv = Inventory::Instance();
  const AbilityItemID id = data->itemId;
  unlocked = inv->AbilityUnlocked(id);
  used = inv->AbilityUsed(id);
  const bool forAds = data->unlockedForAds();
  const int watched = Watched();
  const int level = inv->completion.Value().level;
  const int L = data->levelToUnlock;
  const bool notify = inv->AbilityNotify(id);

  // An owned ability shows its icon at any level. Otherwise the level must be reached, and an
  // in-app ability that is not for ads stays hidden until owned.
  const bool iconShown = unlocked || (level >= L && !(!forAds && data->inapp));
  // With 3 ads needed, 1 watched and a required level of 5, level 5 shows the video button and
  // level 4 the reach-level button instead.
  const bool videoShown = !unlocked && forAds && watched < data->adsToUnlock && level >= L;
  const bool reachShown = !unlocked && ((forAds && watched < data->adsToUnlock && level < L) || data->inapp);
  const bool buyShown = !unlocked && !forAds && !data->inapp;
  if (engine::Image* icon = unlockedIcon.Get()) icon->gameObject().SetActive(iconShown);
  // The dot marks a pending notification as well as an ability that is owned but was never
  // selected.
  ShowNotification(notify || (unlocked && !used));
  if (engine::Button* b = _watchAdBtn.Get()) b->gameObject().SetActive(videoShown);
  if (engine::Button* b = _reachLvlBtn.Get()) b->gameObject().SetActive(reachShown);
  if (engine::Button* b = _buyBtn.Get()) b->gameObject().SetActive(buyShown);
  if (engine::GameObject* look = _buyBtnEnabled.Get()) look->SetActive(coinsCompare());
  if (engine::GameObject* look = _buyBtnDisabled.Get()) look->SetActive(!coinsCompare());

  // Only this card's own listeners go: the select button keeps its tap.
  if (engine::Button* b = _watchAdBtn.Get()) b->onClick.runtime.Remove(watchAdListener);
  if (engine::Button* b = _buyBtn.Get()) b->onClick.runtime.Remove(buyListener);
  // The handles are cleared because the listeners are added again below only where they apply.
  watchAdListener = buyListener = {};
  if (data->inapp)
    if (engine::Text* t = _reachLvlBtnText.Get()) t->text.clear();
  if (forAds) {
    if (engine::Button* b = _watchAdBtn.Get()) {
      watchAdListener = b->onClick.AddListener([this] { WatchAd(); });
      Screen::SetVideoBtnPlace(b, Zolt::Ads::AdsManager::ability);
    }
    if (engine::Text* t = _watchAdBtnText.Get())
      t->text = std::to_string(watched) + "/" + std::to_string(data->adsToUnlock);
    // The stored level is shown one higher: 4 reads as 5 before the suffix.
    if (engine::Text* t = _reachLvlBtnText.Get()) t->text = std::to_string(L + 1) + kReachLevelSuffix;
  }
  if (buyShown) {
    if (engine::Button* b = _buyBtn.Get()) buyListener = b->onClick.AddListener([this] { Buy(); });
    const std::string price = std::to_string(data->coinsToUnlock);
    if (engine::Text* t = _buyBtnEnabledText.Get()) t->text = price;
    if (engine::Text* t = _buyBtnDisabledText.Get()) t->text = price;
  }
  // Only a selected card uses up its notification. The entry is erased after the dot was set from
  // it, so the dot changes on a later update.
  if (notify && selected) {
    auto& list = inv->notifyAbilities.Value();
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
    inv->notifyAbilities.Save();
  }
}

void ScreenAbilitiesAbilityScrollItem::EndTutorial() {
  // Once the stage is marked done, this leaves the scroll view and the highlight alone. The flag
  // is only read here.
  if (Inventory::Instance()->ftueStages.Value().abilityScreenSelect) return;
  if (auto* scroll = GetComponentInParent<engine::ScrollRect>()) {
    scroll->SetEnabled(true);
    scroll->horizontal = true;
  }
  FTUEUtility* ftue = FTUEUtility::Instance();
  ftue->EndHighlight(transform());
  ftue->HideTap();
}

// A selected card only updates its dot, an unlocked one becomes the selection, and a locked one
// just updates its dot. All three end the tutorial step, the second through ButtonPressed.
void ScreenAbilitiesAbilityScrollItem::OnTap() {
  if (!data) return;
  if (selected) {
    ShowNotification((unlocked && !used) || Inventory::Instance()->AbilityNotify(data->itemId));
    EndTutorial();
  } else if (unlocked) {
    ButtonPressed();
    Selected(true);
  } else {
    ShowNotification(Inventory::Instance()->AbilityNotify(data->itemId));
    EndTutorial();
  }
}

// Clears the way for a new selection but does not make it; callers follow it with Selected(true).
void ScreenAbilitiesAbilityScrollItem::ButtonPressed() {
  EndTutorial();
  if (IScreenAbility* s = screenAbilities.Get()) {
    s->Unselect();
    s->ManualSelect();
  }
}

void ScreenAbilitiesAbilityScrollItem::Selected(bool value) {
  if (value == selected || !data) return;
  selected = value;
  Inventory* inv = Inventory::Instance();
  const AbilityItemID id = data->itemId;
  // Written when deselecting too, so the old card must be deselected before the new one is
  // selected. In the other order the old id would end up stored.
  inv->selectedAbility = id;
  // Marked before the Refresh below, which reads the used state for the dot.
  if (value && !inv->AbilityUsed(id)) inv->AbilitySetUsed(id);
  if (IScreenAbility* s = screenAbilities.Get()) {
    s->SetDescription(static_cast<int>(id));
    if (value) s->PlaySelectedAbilityFX(static_cast<int>(id));
  }
  if (engine::GameObject* shine = selectedShine.Get()) shine->SetActive(value);
  Refresh();
}

void ScreenAbilitiesAbilityScrollItem::Buy() {
  // Checked again here, since the enabled and disabled looks do not by themselves block the tap.
  if (!data || !coinsCompare()) return;
  Inventory* inv = Inventory::Instance();
  // With 100 coins and a price of 60, 40 remain. The ability is added before the selection, so
  // that the card redraws as owned.
  inv->Coins = inv->Coins.Value() - data->coinsToUnlock;
  inv->AbilityAdd(data->itemId);
  inv->analytics.Value().AddSpentAbilities(data->coinsToUnlock);
  inv->analytics.Save();
  ButtonPressed();
  Selected(true);
  // Selected returns early if the card was already selected, so the redraw is requested here as
  // well.
  Refresh();
  // The lower balance can switch other cards to their disabled buy look.
  if (auto* screen = dynamic_cast<AbilityPagesScreen*>(screenAbilities.screen.Get())) screen->RefreshAll();
}

void ScreenAbilitiesAbilityScrollItem::WatchAd() {
  if (!data) return;
  // Removed while the ad is pending, so a second tap cannot request another one. Refresh, called
  // by both callbacks, adds it back if the ability is for ads.
  if (engine::Button* b = _watchAdBtn.Get()) b->onClick.runtime.Remove(watchAdListener);
  watchAdListener = {};
  // The callbacks hold a reference instead of this, because the card may be destroyed before the
  // ad ends.
  engine::Ref<ScreenAbilitiesAbilityScrollItem> self(this);
  auto onSuccess = [self] {
    ScreenAbilitiesAbilityScrollItem* card = self.Get();
    if (!card || !card->data) return;
    Inventory* inv = Inventory::Instance();
    const AbilityItemID id = card->data->itemId;
    for (auto& row : inv->abilitiesData.Value()) {
      if (row.itemID != id) continue;
      if (row.watchedADS < card->data->adsToUnlock) {
        ++row.watchedADS;
        inv->abilitiesData.Save();
      }
      // Tested after the increment, so the last ad unlocks at once: with 3 needed and 2 watched,
      // the count becomes 3 and the ability is added in the same callback. A count already at the
      // total also gets here.
      if (row.watchedADS >= card->data->adsToUnlock) {
        inv->AbilityAdd(id);
        card->ButtonPressed();
        card->Selected(true);
      }
      break;
    }
    card->Refresh();
  };
  auto onFail = [self] {
    ScreenAbilitiesAbilityScrollItem* card = self.Get();
    if (!card) return;
    if (UIManager::HasInstance()) UIManager::Instance()->OnAdManagerFailed(0);
    card->Refresh();
  };
  Zolt::Ads::AdsManager::Instance()->ShowRewardedVideo(onSuccess, onFail, Zolt::Ads::AdsManager::ability);
}

// ---------------------------------------------------------------- the pages

ISelectableItem* AbilityPagesScreen::Item(size_t i) const {
  // Null for an index past the end, an empty slot or a component that cannot be selected, so
  // callers must check.
  return i < abilityItems.size() ? dynamic_cast<ISelectableItem*>(abilityItems[i].Get()) : nullptr;
}

void AbilityPagesScreen::RefreshAll() {
  for (size_t i = 0; i < abilityItems.size(); ++i)
    if (ISelectableItem* item = Item(i)) item->Refresh();
}

void AbilityPagesScreen::ListenForLayout() {
  UIManager::OnTrueLayout.Add(engine::Ref<engine::Object>(this), [this](float width) {
    // Later widths are ignored once laidOut is set, which keeps the pages from being built again.
    if (!laidOut) TrueLayout(width);
  });
}

void AbilityPagesScreen::BuildPages(int slotCount, int perPage, int columnsCount, int rowsCount) {
  itemsPerPage = perPage;
  // Whole pages only: 12 slots at 6 per page give 2 pages, and so do 13. Callers should therefore
  // pad the slots to full pages first. perPage must not be 0, and preferredWidth must be set
  // before the call.
  pagesCount = slotCount / perPage;
  pages.clear();
  dots.clear();
  positionsX.clear();
  abilityItems.clear();
  for (int i = 0; i < pagesCount; ++i) {
    ScreenAbilitiesPageItem* page = nullptr;
    if (pageTemplate && pagesRoot) {
      engine::GameObject* made = engine::Object::Instantiate(*pageTemplate, pagesRoot.Get(), false);
      made->SetActive(true);
      page = made->GetComponent<ScreenAbilitiesPageItem>();
    }
    if (!page) {
      engine::Log::Error(GetType().name + ": the page template has no ScreenAbilitiesPageItem; no pages are built");
      // Lowered to the number of pages really built, so the count matches the lists.
      pagesCount = i;
      break;
    }
    page->Init(columnsCount, rowsCount, preferredWidth);
    pages.emplace_back(page);
    ScreenAbilitiesDot* dot = nullptr;
    if (dotTemplate && dotsRoot) {
      engine::GameObject* made = engine::Object::Instantiate(*dotTemplate, dotsRoot.Get(), false);
      made->SetActive(true);
      dot = made->GetComponent<ScreenAbilitiesDot>();
    }
    if (dot) {
      if (i == 0)
        dot->Select();
      else
        dot->Deselect();
    }
    // A missing dot is stored as an empty entry, which keeps dots as long as positionsX;
    // ComputeIndex uses one index for both.
    dots.emplace_back(dot);
    // The root's x that brings page i into view: at a width of 800 these are 0, -800 and -1600.
    positionsX.push_back(-preferredWidth * static_cast<float>(i));
  }
}

void AbilityPagesScreen::AddSlot(engine::Behaviour& item) { abilityItems.emplace_back(&item); }

engine::Behaviour* AbilityPagesScreen::MakeFiller() {
  if (!fakeTemplate) return nullptr;
  // Fillers start on the last page, or on the screen itself while there are no pages.
  engine::Transform* parent = pages.empty() ? &transform() : &pages.back()->transform();
  engine::GameObject* made = engine::Object::Instantiate(*fakeTemplate, parent, false);
  made->SetActive(true);
  return made->GetComponent<FakeScrollItem>();
}

void AbilityPagesScreen::PlaceSlots(const std::vector<engine::Ref<engine::Behaviour>>& order) {
  // All slots leave their pages first, so the order of siblings can be built afresh below. A slot
  // beyond the last page stays directly under the screen.
  for (const auto& slot : order)
    if (slot) slot->transform().SetParent(&transform(), false);
  for (size_t s = 0; s < order.size(); ++s) {
    // With 6 per page, slot 5 is on page 0 and slot 6 on page 1.
    const size_t page = s / static_cast<size_t>(itemsPerPage);
    if (!order[s] || page >= pages.size() || !pages[page]) continue;
    order[s]->transform().SetParent(&pages[page]->transform(), false);
    order[s]->transform().SetAsLastSibling();
  }
  abilityItems = order;
}

void AbilityPagesScreen::ComputeIndex() {
  if (positionsX.empty() || !pagesRoot) return;
  const float x = pagesRoot->anchoredPosition().x;
  // Shifts the measuring point in the direction of the swipe, so a short drag already changes
  // page. At width 800 and 20 percent the shift is 160: swiping left at x = -300 measures from
  // -460, which is nearer to -800 than to 0. Unshifted, page 0 would win.
  const float bias = preferredWidth * screenPercentToSnap / 100 * (leftScroll ? -1.0f : 1.0f);
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i < positionsX.size(); ++i) {
    const float d = std::abs(x + bias - positionsX[i]);
    // On a tie the lower page stays chosen.
    if (d < best) {
      best = d;
      index = static_cast<int>(i);
    }
  }
  for (auto& dot : dots)
    if (dot) dot->Deselect();
  if (ScreenAbilitiesDot* dot = dots[static_cast<size_t>(index)].Get()) dot->Select();
}

void AbilityPagesScreen::BeginDrag() {
  // A snap still running would pull the pages against the finger.
  if (snapTween) snapTween->Kill();
  snapTween.reset();
  if (pagesRoot) prevPosX = pagesRoot->anchoredPosition().x;
}

void AbilityPagesScreen::Drag() {
  if (!pagesRoot) return;
  const float x = pagesRoot->anchoredPosition().x;
  // The root's x falls when swiping left; an unchanged x counts as not left. This must be set
  // before ComputeIndex, which takes the sign of its shift from it.
  leftScroll = prevPosX > x;
  ComputeIndex();
  prevPosX = x;
}

void AbilityPagesScreen::EndDrag() {
  if (!pagesRoot || positionsX.empty()) return;
  // Uses the direction left by the last Drag.
  ComputeIndex();
  // The scroll view's own glide would fight the snap.
  if (auto* scroll = pagesRoot->gameObject().GetComponentInParent<engine::ScrollRect>()) scroll->StopMovement();
  engine::Ref<AbilityPagesScreen> self(this);
  snapTween = engine::tw::AnchorPosX(*pagesRoot, positionsX[static_cast<size_t>(index)], snapTime);
  snapTween->SetEase(snapEase).SetUpdate(true).OnComplete([self] {
    if (self) self->snapTween.reset();
  });
}

void AbilityPagesScreen::SetTexts(const std::string& title, const std::string& description) {
  if (engine::Text* t = abilityTitle.Get()) t->text = title;
  if (engine::Text* t = abilityDescription.Get()) t->text = description;
}

engine::ScrollRect* AbilityPagesScreen::ScrollOf(engine::Transform& slot) const {
  return slot.gameObject().GetComponentInParent<engine::ScrollRect>();
}

void AbilityPagesScreen::LockScroll(engine::Transform& slot, bool locked) const {
  // Changes the same two settings that EndTutorial restores on a card; a slot outside a scroll
  // view is left as it is.
  if (engine::ScrollRect* scroll = ScrollOf(slot)) {
    scroll->SetEnabled(!locked);
    scroll->horizontal = !locked;
  }
}

}  // namespace Zolt::UI
