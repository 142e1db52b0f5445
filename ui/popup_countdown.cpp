/*
 * Drives the countdown with one routine. Show writes the first digit and starts Steps, which
 * passes the elapsed time to Step until the count ends and then asks the manager to hide the
 * popup. The state between steps lives in time, nextLabel and callTimeResume. Hide gives back what
 * was held during the count: the time-scale request, the ability buttons, the level's graph and
 * input.
 */
#include "ui/popup_countdown.hpp"

#include "combat/character.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

namespace {

// Starts from the owner's present request, so the scale rises from wherever the pause left it,
// without a jump.
engine::TweenRef TweenPauseMenu(float to, float duration, engine::Ease ease) {
  TimeManager* tm = TimeManager::Instance();
  engine::TweenRef tween = engine::tw::Float(tm->GetTimeScale(PopupCountdown::kPauseMenu), to, duration, [](float v) {
    TimeManager::Instance()->SetTimeScale(PopupCountdown::kPauseMenu, v);
  });
  tween->SetEase(ease).SetUpdate(true);
  return tween;
}

void Kill(engine::TweenRef& tween, bool complete = false) {
  if (tween && tween->IsActive()) tween->Kill(complete);
  tween.reset();
}

}  // namespace

void PopupCountdown::InitializeScreen() { screenType = ScreenType::POPUP_COUNTDOWN; }

void PopupCountdown::Show(Callback onComplete) {
  Popup<bool>::Show(std::move(onComplete));
  if (label) {
    label->gameObject().SetActive(true);
    label->text = "3";
  }
  // Holds the digit that comes next, so it starts at 2 while "3" is on screen. With 2.5 seconds in
  // all, each digit gets about 0.83.
  nextLabel = 2;
  time = timeToCountdown / 3;
  callTimeResume = false;
  finished_ = false;
  StartRoutine(Steps());
  // Kept apart from the pause menu's request, so that one can rise early while this one still
  // holds the game; Hide and HideInstant lift it.
  TimeManager::Instance()->SetTimeScale(TimeOwner(this), 0);
}

// A step every fixed time step of real time, counting the real time that has passed: a wait ends on a frame, so
// counting the step alone would stretch the count by the frame rounding of every step.
engine::Routine PopupCountdown::Steps() {
  const float step = engine::Time::fixedDeltaTime;
  double last = engine::Time::unscaledTimeAsDouble;
  while (true) {
    const double now = engine::Time::unscaledTimeAsDouble;
    const float dt = static_cast<float>(now - last);
    last = now;
    if (time <= 0 || !Step(dt)) {
      if (UIManager::HasInstance()) UIManager::Instance()->HidePopup(ScreenType::POPUP_COUNTDOWN);
      co_return;
    }
    co_await engine::Wait::RealSeconds(step);
  }
}

bool PopupCountdown::Step(float dt) {
  time -= dt;
  if (time <= 0) {
    // Zero means the "1" has had its time: the labels go 3, 2, 1 while nextLabel goes 2, 1, 0. The
    // answer goes out before Steps hides the popup.
    if (nextLabel == 0) {
      if (label) label->gameObject().SetActive(false);
      finished_ = true;
      if (result) result(true);
      return false;
    }
    Punch();
    if (label) label->text = std::to_string(nextLabel);
    --nextLabel;
    time = timeToCountdown / 3;
  } else if (!callTimeResume && nextLabel == 0 && time < hideSeconds) {
    // Latched, so the tween starts once and not at every remaining step. It lasts 0.99 of
    // hideSeconds: 0.198 for a hideSeconds of 0.2.
    callTimeResume = true;
    Kill(_timeTweener);
    _timeTweener = TweenPauseMenu(1, 0.99f * hideSeconds, hideEase);
  }
  return true;
}

void PopupCountdown::Punch() {
  if (!label) return;
  // The previous punch is ended first, so two of them don't scale the label at once.
  Kill(punchTweener, true);
  punchTweener = engine::tw::Punch(label->transform(), engine::PunchKind::Scale, engine::Vec3(punch, punch, punch),
                                   punchDuration, 10, 1);
}

void PopupCountdown::Hide(Callback onComplete) {
  TimeManager::Instance()->SetTimeScale(TimeOwner(this), 1);
  Runtime* rt = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  ::Location* location = rt ? rt->CurrentLocation() : nullptr;
  if (RuntimeFlow::Character* hero = location ? location->Character() : nullptr) hero->ShowAbilities();
  Popup<bool>::Hide(std::move(onComplete));
  if (rt) {
    // Resumed only when paused, as the countdown can also follow a stop that didn't pause the
    // graph.
    if (rt->isPaused()) rt->Resume();
    rt->inputEnabled = true;
  }
}

void PopupCountdown::HideInstant() {
  // The routine is stopped first, so it can't count on and answer after the popup is gone.
  StopAllRoutines();
  Screen::HideInstant();
  if (TimeManager::HasInstance()) TimeManager::Instance()->SetTimeScale(TimeOwner(this), 1);
}

void PopupCountdown::OnDestroy() {
  Kill(punchTweener);
  Kill(_timeTweener);
  Popup<bool>::OnDestroy();
}

}  // namespace Zolt::UI
