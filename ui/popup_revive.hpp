#pragma once
// The revive offer after the hero's death: a rewarded video for a revive, with a 5 s real-time limit shown as a
// falling fill and whole seconds, and a decline that fades in after a second. While it shows the game runs at a
// time scale of 0.001 under the popup's own request.
//
// One opening gives exactly one answer: true when the requested video's reward arrives, false for the decline, for a
// timeout before a video was asked for, or when the video cannot be asked for or the ad closes without a reward.
// Asking for the video stops the timer, since a video lasts longer than the limit; anything arriving after the
// answer is ignored.
#include <string>
#include <vector>

#include "engine/ui/ui.hpp"
#include "ui/popup.hpp"

struct RewardedRequest;

namespace Zolt::UI {

class PopupRevive : public PopupBackdrop<bool> {
  ENGINE_TYPE(PopupRevive, PopupBackdrop<bool>, "Zolt.UI.PopupRevive")

 public:
  engine::Ref<engine::Text> titleLabel;
  engine::Ref<engine::Image> timerFill;
  engine::Ref<engine::Text> timerLabel;
  engine::Ref<engine::Button> revive;
  engine::Ref<engine::Button> decline;
  float timer = 5;
  float showDeclineDelay = 1;
  std::vector<engine::Ref<engine::Image>> images;
  std::vector<engine::Ref<engine::Text>> texts;

  ENGINE_FIELDS(titleLabel, timerFill, timerLabel, revive, decline, timer, showDeclineDelay, images, texts)

 public:
  // What the title shows; {0} is the level's number from 1.
  static constexpr const char* kTitle = "关卡 {0}\n失败";

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::POPUP_REVIVE; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;

  void OnClickRevive();
  void OnClickDecline();
  // The watched video's grant, handed on by the ad bridge for this popup's request.
  void onReward(const RewardedRequest& request);
  void HideButtons(Callback onComplete);
  void HideAll();
  void ShowAll();
  void UpdateTimer();

  bool isResult = false;
  float time = 0;
  // A video was asked for and its answer is awaited; the timer stands still.
  bool VideoRequested() const { return videoRequested_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  // The one answer of this opening; later ones are dropped.
  void Answer(bool revived);
  void ForgetVideo();
  bool videoRequested_ = false;
  bool answered_ = false;
};

}  // namespace Zolt::UI
