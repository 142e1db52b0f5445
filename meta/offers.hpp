#pragma once
// The main menu's offers around the shop: the no-ads button and popup (the one the player reaches), the starter-pack
// button and the weekend offer, whose openers never show in this edition.
#include <string>

#include "engine/core/event.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "meta/shop_screen.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class NoAdsButton : public Screen {
  ENGINE_TYPE(NoAdsButton, Screen, "Zolt.UI.NoAdsButton")

 public:
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Button> btn;

  ENGINE_FIELDS(root, btn)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::BUTTON_NO_ADS; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;
  void ShowBtn();
  void PurchaseRestored(bool success);
  void PurchaseCompleted(bool success, const std::string& id);
  // Counts as shown while the completion level has reached the threshold.
  bool ButtonShown() const { return buttonShown_; }

 private:
  void Unsubscribe();
  bool buttonShown_ = false;
  engine::Subscription restored_{}, completed_{};
};

class PopupNoAds : public Screen {
  ENGINE_TYPE(PopupNoAds, Screen, "Zolt.UI.PopupNoAds")

 public:
  engine::Ref<engine::Button> backBtn;

  ENGINE_FIELDS(backBtn)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::POPUP_NO_ADS; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;
  void PurchaseRestored(bool success);
  void PurchaseCompleted(bool success, const std::string& id);

 private:
  void Subscribe();
  void Unsubscribe();
  void Close();
  engine::Subscription restored_{}, completed_{};
};

class StarterPackButton : public Screen {
  ENGINE_TYPE(StarterPackButton, Screen, "Zolt.UI.StarterPackButton")

 public:
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Button> btn;
  engine::Ref<engine::Text> counter;

  ENGINE_FIELDS(root, btn, counter)

 public:
  void InitializeScreen() override {}
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override {}
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;
  void ShowBtn() {}
  void OnClick() {}
  // Hides the button when the offer ends; started by nothing in this edition.
  engine::Routine timerCounter();
};

class WeekendOfferButton : public Screen {
  ENGINE_TYPE(WeekendOfferButton, Screen, "Zolt.UI.WeekendOfferButton")

 public:
  engine::Ref<engine::Button> btn;
  engine::Ref<engine::Text> counter;
  engine::Ref<engine::GameObject> notification;

  ENGINE_FIELDS(btn, counter, notification)

 public:
  void InitializeScreen() override {}
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override {}
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;
  void ShowBtn() {}
  void OnClick();
  // Counts the week down; started by nothing in this edition.
  engine::Routine UpdateRemainingTime();
};

class WeekendOfferScreen : public Screen {
  ENGINE_TYPE(WeekendOfferScreen, Screen, "Zolt.UI.WeekendOfferScreen")

 public:
  engine::Ref<engine::Button> _backBtn;
  engine::Ref<engine::Button> _freeOffer;
  engine::Ref<engine::Text> _timer;
  engine::Ref<engine::Text> _freeOfferCoinsText;
  engine::Ref<engine::Text> _freeOfferTokensText;
  engine::Ref<engine::GameObject> _freeOfferPurchasedState;
  engine::Ref<engine::GameObject> _freeOfferEnabledState;
  // the first bundle, then the second; the screen's cards in order when none are set
  std::vector<engine::Ref<BundleCard>> _bundleCards;
  std::string coinsText = "+1K";
  std::string tokensText = "+10";
  // Read by nothing; the free reward grants nothing in this edition.
  int coins = 1000;
  int tokens = 10;
  int coinsSprites = 10;
  int tokensSprites = 10;

  ENGINE_FIELDS(_backBtn, _freeOffer, _timer, _freeOfferCoinsText, _freeOfferTokensText, _freeOfferPurchasedState,
                _freeOfferEnabledState, _bundleCards, coinsText, tokensText, coins, tokens, coinsSprites, tokensSprites)

 public:
  bool openedFromLab = false;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::SCREEN_WEEKEND_OFFER; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;
  void Back();
  void SetRVOfferState(BundleCard::State state);
  void UpdateSecondIAPState();
  void GetRVWeekendOffer() {}
  BundleCard::State FreeOfferState() const { return _state; }
  // The timer's text and its next wait for `seconds` left of the week.
  static std::string TimerText(int64_t seconds, float& wait);

 private:
  void AfterShow();
  void BeforeHide();
  engine::Routine UpdateRemainingTime();
  BundleCard::State _state = BundleCard::State::None;
  engine::RoutineHandle timer_;
};

}  // namespace Zolt::UI
