/*
 * Runs the menu's paid offers: the no-ads button with its popup, the starter pack and weekend
 * buttons with their countdowns, and the weekend offer screen with its bundle cards. Clicks are
 * wired once in InitializeScreen, while shop and card events are bound on each show and released
 * on each hide, so the two have to stay paired. What is offered follows the saved inventory: owned
 * purchase keys, the no-ads flag, the completed level and the time left. Countdown routines
 * refresh the texts and close their button or screen when the time runs out.
 */
#include "meta/offers.hpp"

#include <algorithm>

#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "foundation/time_manager.hpp"
#include "meta/purchase_effects.hpp"
#include "save/inventory.hpp"
#include "services/notification_manager.hpp"
#include "services/shop_manager.hpp"
#include "ui/buttons.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

using Data::PurchaseKey;

namespace {

bool Owned(PurchaseKey key) {
  const auto& keys = Inventory::Instance()->purchaseKeys.Value();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Without a purchases table the button appears from level 2.
int LevelShowNoAds() {
  const Data::TablePurchases* table = Data::DB::Instance()->purchases();
  return table ? table->levelShowNoAds : 2;
}

}  // namespace

// ---------------------------------------------------------------- no-ads button

void NoAdsButton::InitializeScreen() {
  screenType = ScreenType::BUTTON_NO_ADS;
  if (!btn) {
    engine::Log::Error("NoAdsButton " + gameObject().Name() + ": btn is not set");
    return;
  }
  UIManager::mainMenuButtons.push_back(btn);
  engine::Ref<NoAdsButton> self(this);
  btn->onClick.AddListener([self] {
    if (!self) return;
    // The menu buttons locked here are unlocked again by PopupNoAds::Close; another way out of the
    // popup would have to unlock them too.
    UIManager::LockMainMenuButtons(self->btn.Get());
    UIManager::Instance()->GoToComposition(Composition::OFFER_NO_ADS);
  });
}

void NoAdsButton::Show(Callback onComplete) {
  // Once ads are off the button does not open, but the callback still runs, because a caller
  // waiting for the show to finish would otherwise hang.
  if (Inventory::Instance()->NoAds.Value()) {
    if (onComplete) onComplete();
    return;
  }
  Screen::Show(std::move(onComplete));
  ShowBtn();
}

void NoAdsButton::ShowInstant() {
  if (Inventory::Instance()->NoAds.Value()) return;
  Screen::ShowInstant();
  ShowBtn();
}

void NoAdsButton::ShowBtn() {
  // Only root depends on the level; the screen itself counts as shown either way. With a threshold
  // of 2, a saved level of 1 keeps root off and 2 turns it on.
  buttonShown_ = Inventory::Instance()->completion.Value().level >= LevelShowNoAds();
  if (root) root->SetActive(buttonShown_);
  // Drops the handlers of an earlier show first, so showing twice in a row does not make one
  // purchase call them twice.
  Unsubscribe();
  ShopManager* shop = ShopManager::Instance();
  engine::Ref<NoAdsButton> self(this);
  restored_ = shop->PurchasesRestored.Add(self, [self](bool ok) {
    if (self) self->PurchaseRestored(ok);
  });
  completed_ = shop->PurchaseSuccessfullyCompleted.Add(self, [self](bool ok, std::string id) {
    if (self) self->PurchaseCompleted(ok, id);
  });
}

void NoAdsButton::Hide(Callback onComplete) {
  // Covers the button that Show refused to open. Right after a purchase the flag is already set
  // but the button may still be on screen; shown is then true and the normal hide below runs.
  if (Inventory::Instance()->NoAds.Value() && !shown) {
    Unsubscribe();
    if (onComplete) onComplete();
    return;
  }
  Screen::Hide(std::move(onComplete));
  Unsubscribe();
}

void NoAdsButton::Unsubscribe() {
  if (ShopManager::HasInstance()) {
    ShopManager::Instance()->PurchasesRestored.Remove(restored_);
    ShopManager::Instance()->PurchaseSuccessfullyCompleted.Remove(completed_);
  }
  // Clearing both handles lets this be called again at any time, as ShowBtn does before the first
  // subscription.
  restored_ = completed_ = {};
}

void NoAdsButton::PurchaseRestored(bool success) {
  if (success) Hide();
}

void NoAdsButton::PurchaseCompleted(bool success, const std::string&) {
  if (success) Hide();
}

// ---------------------------------------------------------------- no-ads popup

void PopupNoAds::InitializeScreen() {
  screenType = ScreenType::POPUP_NO_ADS;
  if (!backBtn) {
    engine::Log::Error("PopupNoAds " + gameObject().Name() + ": backBtn is not set");
    return;
  }
  engine::Ref<PopupNoAds> self(this);
  backBtn->onClick.AddListener([self] {
    if (!self) return;
    // Disabled at once so that a second tap during the hide cannot run Close again; Subscribe
    // enables it on the next show.
    self->backBtn->interactable = false;
    self->Close();
  });
}

void PopupNoAds::Close() {
  // The menu is unlocked and the composition changed only after the popup has finished hiding.
  Hide([] {
    UIManager::UnlockMainMenuButtons();
    UIManager::Instance()->GoToComposition(Composition::META_MAIN);
  });
}

void PopupNoAds::Subscribe() {
  Unsubscribe();
  ShopManager* shop = ShopManager::Instance();
  engine::Ref<PopupNoAds> self(this);
  restored_ = shop->PurchasesRestored.Add(self, [self](bool ok) {
    if (self) self->PurchaseRestored(ok);
  });
  completed_ = shop->PurchaseSuccessfullyCompleted.Add(self, [self](bool ok, std::string id) {
    if (self) self->PurchaseCompleted(ok, id);
  });
  if (backBtn) backBtn->interactable = true;
}

void PopupNoAds::Unsubscribe() {
  if (ShopManager::HasInstance()) {
    ShopManager::Instance()->PurchasesRestored.Remove(restored_);
    ShopManager::Instance()->PurchaseSuccessfullyCompleted.Remove(completed_);
  }
  restored_ = completed_ = {};
}

void PopupNoAds::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  Subscribe();
}

void PopupNoAds::ShowInstant() {
  Screen::ShowInstant();
  Subscribe();
}

void PopupNoAds::Hide(Callback onComplete) {
  Screen::Hide(std::move(onComplete));
  Unsubscribe();
}

void PopupNoAds::PurchaseRestored(bool success) {
  if (success) Close();
}

void PopupNoAds::PurchaseCompleted(bool success, const std::string&) {
  if (success) Close();
}

// ---------------------------------------------------------------- starter pack and weekend buttons

void StarterPackButton::Show(Callback onComplete) {
  // Deliberately opens nothing: it only reports completion, so showing a composition does not
  // bring up the button by itself.
  if (onComplete) onComplete();
}

void StarterPackButton::Hide(Callback onComplete) {
  if (gameObject().activeSelf())
    Screen::Hide(std::move(onComplete));
  else if (onComplete)
    onComplete();
}

void StarterPackButton::HideInstant() {
  if (gameObject().activeSelf()) Screen::HideInstant();
}

engine::Routine StarterPackButton::timerCounter() {
  while (true) {
    const Data::TablePurchases* table = Data::DB::Instance()->purchases();
    if (!table || !table->GetStarterPackPurchaseObject(PurchaseKey::STARTER_PACK)) co_return;
    const int64_t left = Purchasing::StarterPackRemainingTime();
    if (left <= 0) {
      Hide();
      co_return;
    }
    if (counter) counter->text = TimeManager::TimeToString(left);
    // Refreshes each minute, then each second from 120 seconds down. With 121 left it sleeps 60
    // and wakes at about 61, so the slow step cannot skip past the end of the offer.
    co_await engine::Wait::Seconds(left <= 120 ? 1.0f : 60.0f);
  }
}

void WeekendOfferButton::Show(Callback onComplete) {
  if (onComplete) onComplete();
}

void WeekendOfferButton::Hide(Callback onComplete) {
  if (gameObject().activeSelf())
    Screen::Hide(std::move(onComplete));
  else if (onComplete)
    onComplete();
}

void WeekendOfferButton::HideInstant() {
  if (gameObject().activeSelf()) Screen::HideInstant();
}

void WeekendOfferButton::OnClick() { UIManager::Instance()->GoToComposition(Composition::WEEKEND_OFFER); }

engine::Routine WeekendOfferButton::UpdateRemainingTime() {
  // The loop ends when the button goes inactive, so the routine has to be started again after it
  // is reactivated.
  while (gameObject().activeInHierarchy()) {
    const int64_t left = Inventory::Instance()->weekendOfferStatus.Value().GetRemainingTime();
    if (left <= 0) {
      Hide();
      co_return;
    }
    if (counter) counter->text = TimeManager::TimeToString(left);
    co_await engine::Wait::Seconds(left <= 3600 ? 1.0f : 60.0f);
  }
}

// ---------------------------------------------------------------- weekend offer screen

void WeekendOfferScreen::InitializeScreen() {
  // The two cards sell the weekend bundles in the table's order; without this they would buy nothing.
  if (_bundleCards.empty())
    for (BundleCard* card : gameObject().GetComponentsInChildren<BundleCard>(true)) _bundleCards.push_back(card);
  const Data::TablePurchases* table = Data::DB::Instance()->purchases();
  if (!table) {
    engine::Log::Error("WeekendOfferScreen: the purchases table is missing; its cards sell nothing");
    return;
  }
  const std::vector<Purchasing::BundlePurchaseObject*> offers = table->GetWeekendOffers();
  // Cards and offers are paired by position up to the shorter list. An empty slot is skipped
  // without shifting the rest, which matters because UpdateSecondIAPState takes index 1 as the
  // second bundle.
  for (size_t i = 0; i < _bundleCards.size() && i < offers.size(); ++i) {
    if (!_bundleCards[i]) continue;
    if (!offers[i])
      engine::Log::Error("WeekendOfferScreen: weekend bundle " + std::to_string(i + 1) + " has no purchase row");
    else
      _bundleCards[i]->Init(offers[i], this);
  }
}

std::string WeekendOfferScreen::TimerText(int64_t seconds, float& wait) {
  // more than three days left: the offer has not begun this week
  const int64_t shown = seconds > 260000 ? 0 : seconds;
  // The wait follows the shown value, not the real one: 7200 seconds gives a 60 second wait, while
  // 270000 shows as 0 and is checked each second. The caller closes the screen on the real time
  // left, so a shown 0 does not close it.
  wait = shown <= 3600 ? 1.0f : 60.0f;
  return TimeManager::TimeToString(shown);
}

engine::Routine WeekendOfferScreen::UpdateRemainingTime() {
  while (gameObject().activeInHierarchy()) {
    const int64_t left = Inventory::Instance()->weekendOfferStatus.Value().GetRemainingTime();
    if (left <= 0) {
      Back();
      co_return;
    }
    float wait = 1;
    const std::string text = TimerText(left, wait);
    if (_timer) _timer->text = text;
    co_await engine::Wait::Seconds(wait);
  }
}

void WeekendOfferScreen::SetRVOfferState(BundleCard::State state) {
  engine::Button* button = _freeOffer.Get();
  auto* ads = button ? button->GetComponent<ButtonAdsAvailable>() : nullptr;
  auto* scale = button ? button->GetComponent<ButtonScaleBehaviour>() : nullptr;
  auto* sound = button ? button->GetComponent<ButtonSoundBehaviour>() : nullptr;
  // Only Purchased and Enabled apply to the free offer. Another state returns before anything is
  // touched, so _state and the visuals stay in agreement.
  bool on;
  if (state == BundleCard::State::Purchased)
    on = false;
  else if (state == BundleCard::State::Enabled)
    on = true;
  else
    return;
  if (_freeOfferEnabledState) _freeOfferEnabledState->SetActive(on);
  if (_freeOfferPurchasedState) _freeOfferPurchasedState->SetActive(!on);
  if (ads) {
    ads->enableCheck = on;
    if (!on) ads->SetInteractable(false);
  }
  if (button) button->interactable = on;
  if (scale) scale->allow = on;
  if (sound) sound->allow = on;
  _state = state;
}

void WeekendOfferScreen::UpdateSecondIAPState() {
  if (_bundleCards.size() < 2 || !_bundleCards[1]) return;
  BundleCard& second = *_bundleCards[1];
  // The second bundle opens in order: disabled until the first is owned, then enabled, and
  // purchased once its own key is saved.
  if (Owned(PurchaseKey::WEEKEND_OFFER_BUNDLE2))
    second.SetState(BundleCard::State::Purchased);
  else
    second.SetState(Owned(PurchaseKey::WEEKEND_OFFER_BUNDLE1) ? BundleCard::State::Enabled
                                                              : BundleCard::State::Disabled);
}

void WeekendOfferScreen::AfterShow() {
  Inventory& inv = *Inventory::Instance();
  inv.weekendOfferStatus.Value().seenAtLeastOnce = true;
  inv.weekendOfferStatus.Save();
  // Stops a countdown left from an earlier show, so that two do not run side by side.
  if (timer_) StopRoutine(timer_);
  timer_ = StartRoutine(UpdateRemainingTime());
  if (_freeOfferCoinsText) _freeOfferCoinsText->text = coinsText;
  if (_freeOfferTokensText) _freeOfferTokensText->text = tokensText;
  SetRVOfferState(inv.weekendOfferStatus.Value().FreeOfferAvailable() ? BundleCard::State::Enabled
                                                                      : BundleCard::State::Purchased);
  engine::Ref<WeekendOfferScreen> self(this);
  for (const auto& ref : _bundleCards) {
    BundleCard* card = ref.Get();
    if (!card) continue;
    card->OnShow();
    // The back button is off from the start of a purchase until its result, and comes back on
    // failure as well as success, so the player is not stuck on the screen.
    card->onPurchaseInitiated.Add(self, [self](BundleCard*) {
      if (self && self->_backBtn) self->_backBtn->interactable = false;
    });
    card->onPurchaseComplete.Add(self, [self](BundleCard*, bool success) {
      if (!self) return;
      if (self->_backBtn) self->_backBtn->interactable = true;
      if (!success) return;
      self->UpdateSecondIAPState();
      if (Owned(PurchaseKey::WEEKEND_OFFER_BUNDLE1) && Owned(PurchaseKey::WEEKEND_OFFER_BUNDLE2))
        NotificationManager::Instance()->CancelAllScheduledNotifications();
    });
  }
  // Runs after the cards' OnShow, so the second card's state set here is the last one written.
  UpdateSecondIAPState();
}

void WeekendOfferScreen::BeforeHide() {
  if (timer_) StopRoutine(timer_);
  timer_ = {};
  for (const auto& ref : _bundleCards) {
    BundleCard* card = ref.Get();
    if (!card) continue;
    card->OnHide();
    // AfterShow adds these handlers on each show; left in place they would pile up and run several
    // times for one purchase.
    card->onPurchaseInitiated.RemoveAll(this);
    card->onPurchaseComplete.RemoveAll(this);
  }
}

void WeekendOfferScreen::Show(Callback onComplete) {
  // The countdown started in AfterShow runs only while the object is active, so the screen has to
  // be shown first.
  Screen::Show(std::move(onComplete));
  AfterShow();
}

void WeekendOfferScreen::ShowInstant() {
  Screen::ShowInstant();
  AfterShow();
}

void WeekendOfferScreen::Hide(Callback onComplete) {
  Screen::Hide(std::move(onComplete));
  BeforeHide();
}

void WeekendOfferScreen::HideInstant() {
  Screen::HideInstant();
  BeforeHide();
}

void WeekendOfferScreen::Back() {
  UIManager::UnlockMainMenuButtons();
  // The flag is read before it is cleared and counts for one return only; the next opening goes
  // back to the main menu unless it is set again.
  const bool fromLab = openedFromLab;
  openedFromLab = false;
  UIManager::Instance()->GoToComposition(fromLab ? Composition::META_LABORATORY : Composition::META_MAIN);
}

}  // namespace Zolt::UI
