#pragma once
// ScreenDefeatResult: the screen after a lost level. It titles the level, counts up the kills and a consolation
// reward chosen by level, pays it once (plain, or tripled: free below the video threshold, for a video from it on),
// slows the game behind it to a stop and leads back to the menu, where the same level starts again.
//
// The reward is paid at most once per showing: the first payout wins and a video's reward after it is ignored. While a
// video is awaited the video button takes no taps; the no-thanks button stays, since a failed video is never
// reported, and taking the plain reward forgets the request.
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"
#include "ui/buttons.hpp"
#include "ui/counter.hpp"
#include "ui/screen.hpp"

struct RewardedRequest;

namespace Zolt::UI {

class ScreenDefeatResult : public Screen {
  ENGINE_TYPE(ScreenDefeatResult, Screen, "Zolt.UI.ScreenDefeatResult")

 public:
  float fxDelay = 0.5f;
  float _noThanksDelay = 0.5f;
  engine::Ref<ValueCounter> _coinsLabel, _enemyLabel;
  engine::Ref<engine::Text> _titleLabel;
  engine::Ref<engine::Button> _take2xButton;
  engine::Ref<ButtonScaleBehaviour> getX2ScaleBehaviour;
  engine::Ref<engine::Button> _take2xButtonNoAds;
  engine::Ref<ButtonScaleBehaviour> getX2NoAdsScaleBehaviour;
  engine::Ref<engine::Button> _noThanksButton;
  engine::Ref<engine::GameObject> adsRoot, noAdsRoot;

  ENGINE_FIELDS(fxDelay, _noThanksDelay, _coinsLabel, _enemyLabel, _titleLabel, _take2xButton, getX2ScaleBehaviour,
                _take2xButtonNoAds, getX2NoAdsScaleBehaviour, _noThanksButton, adsRoot, noAdsRoot)

 public:
  static constexpr const char* kTimeOwner = "DefeatResult";
  static constexpr const char* kGetX3Money = "GetX3Money";

  // The consolation reward of this level before any multiplier.
  int reward = 0;
  bool Paid() const { return paid_; }
  bool VideoPending() const { return videoPending_; }

  Zolt::UI::ScreenType ScreenType() const override { return Zolt::UI::ScreenType::SCREEN_DEFEAT_RESULT; }
  void InitializeScreen() override { screenType = Zolt::UI::ScreenType::SCREEN_DEFEAT_RESULT; }
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override { Screen::Hide(std::move(onComplete)); }
  void HideInstant() override { Screen::HideInstant(); }

  void onReward(const RewardedRequest& request);
  void GetMoney();
  void GetX2Money();
  void GetX2MoneyNoAds();
  void AddMoney(int multiplier);
  void OnContinue();
  void Fill();

 protected:
  void Start() override;

 private:
  bool paid_ = false;
  bool continued_ = false;
  bool videoPending_ = false;
  engine::TweenRef timeTween;
};

}  // namespace Zolt::UI
