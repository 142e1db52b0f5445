#pragma once
// ScreenWinResult: the screen after a won level. It titles the level, counts up the kills and the coin reward, pays
// the reward once (plain, or doubled), fills the superpower bar by this level's share and, when the bar is full,
// slides to the unlock panel; every way out reloads the menu scene.
//
// A reward is paid at most once per showing, whatever order taps and video answers come in; while a video is
// awaited the video buttons take no taps. The free doubling button pays at once and the pass button always appears on
// the unlock panel, so the screen can always be left without a video. The no-thanks button stays available while a
// video is awaited: the bridge reports no failed video, and taking the plain reward forgets the request, so a late
// answer pays nothing. A bar at 1 or more counts as full.
// The kind of a video's reward comes from the bridge's request, never from what was pressed last.
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "data/tables_powers.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout_element.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "ui/buttons.hpp"
#include "ui/counter.hpp"
#include "ui/screen.hpp"

struct RewardedRequest;
class ScreenNewSkin;

namespace Zolt::UI {

class ScreenWinResult : public Screen {
  ENGINE_TYPE(ScreenWinResult, Screen, "Zolt.UI.ScreenWinResult")

 public:
  using SuperpowerID = Zolt::Data::SuperpowerItemID;

  float fxDelay = 3;
  float rewardTime = 0.3f, rewardDelay = 0.3f;
  engine::Ease rewardEase = engine::Ease::OutSine;
  float appearTime = 0.2f, appearDelay = 0.5f;
  engine::Ease appear2Ease = engine::Ease::InOutElastic;
  float _noThanksDelay = 0.5f;
  float _loseItSuperpowerDelay = 0.5f;
  float fillTime = 1, fillDelay = 0.5f;
  engine::Ease fillEase = engine::Ease::OutSine;
  float crossFadeTime = 0.3f;
  float gettingSuperpowerScreenDelay = 1.7f;
  float fillUnlockTime = 0.5f, fillUnlockDelay = 0.5f;
  engine::Ease fillUnlockEase = engine::Ease::OutSine;
  float superpowerWaitDelay = 0.5f;
  float appearDelayBoostSuperpowerButton = 0.2f;
  float hideAdBtnTime = 0.5f;

  engine::Ref<engine::Text> _titleLabel;
  engine::Ref<engine::RectTransform> rewardsRoot;
  engine::Ref<ValueCounter> _coinsLabel, _enemyLabel;
  engine::Ref<engine::Button> _take2xButton;
  engine::Ref<engine::LayoutElement> takeX2ButtonRoot;
  engine::Ref<engine::Button> getX2MoneyNoAds;
  engine::Ref<ButtonScaleBehaviour> getX2AdsScaleBeahviour, getX2NoAdsScaleBehaviour;
  engine::Ref<engine::GameObject> moneyAdsRoot, moneyNoAdsRoot;
  engine::Ref<engine::Button> _noThanksButton;
  engine::Ref<engine::Button> boostSuperowerButton;
  engine::Ref<engine::LayoutElement> boostSuperowerButtonRoot;
  engine::Ref<engine::Text> boostText;
  engine::Ref<engine::HorizontalLayoutGroup> horizontalLayout;
  engine::Ref<engine::GameObject> progressBarRoot;
  engine::Ref<engine::Image> progressFill, progressCompleteFill;
  engine::Ref<engine::ParticleSystem> progressFX,
      progressCompleteFX;  // the spark at the fill's edge, the burst when full
  std::vector<engine::Ref<engine::Text>> progressText;
  engine::Ref<engine::RectTransform> screenRoot, unlockRoot;
  engine::Ref<engine::Image> unlockImageSlot;
  engine::Ref<engine::GameObject> adsRoot, noAdsRoot;
  engine::Ref<engine::Button> _getItSuperpowerButton, _getSuperpowerButtonNoAds, _loseItSuperpowerButton;
  engine::Ref<::ScreenNewSkin> newSkinRootScript;

  ENGINE_FIELDS(fxDelay, rewardTime, rewardDelay, rewardEase, appearTime, appearDelay, appear2Ease, _noThanksDelay,
                _loseItSuperpowerDelay, fillTime, fillDelay, fillEase, crossFadeTime, gettingSuperpowerScreenDelay,
                fillUnlockTime, fillUnlockDelay, fillUnlockEase, superpowerWaitDelay, appearDelayBoostSuperpowerButton,
                hideAdBtnTime, _titleLabel, rewardsRoot, _coinsLabel, _enemyLabel, _take2xButton, takeX2ButtonRoot,
                getX2MoneyNoAds, getX2AdsScaleBeahviour, getX2NoAdsScaleBehaviour, moneyAdsRoot, moneyNoAdsRoot,
                _noThanksButton, boostSuperowerButton, boostSuperowerButtonRoot, boostText, horizontalLayout,
                progressBarRoot, progressFill, progressCompleteFill, progressFX, progressCompleteFX, progressText,
                screenRoot, unlockRoot, unlockImageSlot, adsRoot, noAdsRoot, _getItSuperpowerButton,
                _getSuperpowerButtonNoAds, _loseItSuperpowerButton, newSkinRootScript)

 public:
  // Reward kinds of the videos this screen asks for.
  static constexpr const char* kGetX2Money = "GetX2Money";
  static constexpr const char* kBoostSuperpower = "BoostSuperpower";
  static constexpr const char* kGetSuperpowerForAds = "GetSuperpowerForAds";

  // ---- run-time state (read by tests and the debug view)
  int superpowersShown = 0;
  bool hasCurrentProgression = false;
  SuperpowerID nextUnlockedSuperpower = SuperpowerID::NONE;
  int last = 0, next = 0, delta = 0;
  float p = 0, lastP = 0;
  bool superpowerBoostAvailable = false;
  bool moneyForAds = false;
  bool moneyForAdsGet = false;
  bool getSuperpowerPressed = false;
  // The coin reward has been credited in this showing.
  bool Paid() const { return paid_; }
  // A doubling or boost video is awaited.
  bool VideoPending() const { return videoPending_; }
  // The coin reward of this level as shown (game-plus scaled, multiplier 1).
  int ShownReward() const;

  Zolt::UI::ScreenType ScreenType() const override { return Zolt::UI::ScreenType::SCREEN_WIN_RESULT; }
  void InitializeScreen() override { screenType = Zolt::UI::ScreenType::SCREEN_WIN_RESULT; }
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override { Screen::Hide(std::move(onComplete)); }
  void HideInstant() override { Screen::HideInstant(); }

  // A watched video's reward, by the kind of the request it answers.
  void onReward(const RewardedRequest& request);

  void GetMoney(engine::Button* sender);
  bool NoThanksLeadsOn() const;
  void GetX2Money(engine::Button* sender, ButtonScaleBehaviour* scaleBehaviour, bool forAds);
  void BoostSuperpower();
  void GetSuperpowerForAds();
  void GetSuperpowerNoAds();
  void PassSuperpower();
  void AddMoney(int multiplier, bool continuee);
  void OnContinue();
  void UnlockSuperpower();

 protected:
  void Start() override;

 private:
  void Fill();
  void MakeFill(float from, float to, Callback onComplete);
  engine::TweenRef MoveToScreen(engine::RectTransform* from, engine::RectTransform* to);
  void HideAdButton(engine::LayoutElement* element);
  void HideNoThanksBtn();
  void ShowButtons();
  void MoveToNewSuperpower();
  void ShowNewSkin();
  void BackFromNewSkin();
  void Wait(float delay, Callback action);
  bool RequestVideo(const char* kind);
  void SetProgressText(float fill);
  void MoveProgressFX(float fill);
  void AdvanceSuperpowerProgress();
  void SetPayButtonsInteractable(bool on);
  void DropPendingVideo();
  static bool Full(float value) { return value >= 1; }

  bool paid_ = false;
  bool continued_ = false;
  bool videoPending_ = false;
  bool buttonsShown_ = false;
  engine::Ref<engine::Button> sender_;
  engine::Ref<ButtonScaleBehaviour> scaleBehaviour_;
  bool forAds_ = false;
  engine::TweenRef noThanksAppearTween;
  // The skins this level made available, and those of them the new-skin popup shows.
  std::vector<const Zolt::Data::SkinData*> unlockedSkins_, skinsToShow_;
};

}  // namespace Zolt::UI
