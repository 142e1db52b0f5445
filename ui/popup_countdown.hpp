#pragma once
// The 3-2-1 countdown before play goes on (after the pause popup's resume and after a revive): each digit stands for
// a third of timeToCountdown seconds of real time while the game stands still under the popup's own time-scale
// request of 0; near the end of the "1" the pause menu's request rises back to 1. Its end answers true, closes the
// popup, brings back the hero's ability buttons, resumes the level's graph and lets input through again.
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "ui/popup.hpp"

namespace Zolt::UI {

class PopupCountdown : public Popup<bool> {
  ENGINE_TYPE(PopupCountdown, Popup<bool>, "Zolt.UI.PopupCountdown")

 public:
  float timeToCountdown = 2.5f;
  engine::Ref<engine::Text> label;
  float punch = 0.25f;
  float punchDuration = 0.5f;

  ENGINE_FIELDS(timeToCountdown, label, punch, punchDuration)

 public:
  // The pause menu's time-scale owner, which this countdown tweens back to 1.
  static constexpr const char* kPauseMenu = "PauseMenu";

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::POPUP_COUNTDOWN; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;

  float time = 0;
  int nextLabel = 0;
  bool callTimeResume = false;

 protected:
  void OnDestroy() override;

 private:
  engine::Routine Steps();
  // Returns false once the count has ended.
  bool Step(float dt);
  void Punch();
  engine::TweenRef punchTweener;
  engine::TweenRef _timeTweener;
  bool finished_ = false;
};

}  // namespace Zolt::UI
