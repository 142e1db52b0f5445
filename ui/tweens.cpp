/*
 * Runs the tweens: easing formulas, the clock of a single tween, groups played together, and
 * animation clips used in the same role. SetEndState runs the clock up and SetBeginState runs it
 * down; Step advances it, eases the result and passes it to UpdateTweenWithFactor. A tween
 * disables itself on reaching an end, and a group polls for that in Update to learn that its
 * members are done. The variants ending in Immediately jump to an end without playing.
 */
#include "ui/tweens.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "engine/anim/animation.hpp"
#include "engine/anim/clip.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/render/renderer.hpp"

namespace Zolt::Tweens {

namespace {

[[noreturn]] void NotImplemented() { throw std::logic_error("not implemented"); }

// Knows the power curves alone and throws for other types, so callers handle Step, Linear and Sine
// first.
int Power(EasingType type) {
  switch (type) {
    case EasingType::Quadratic:
      return 2;
    case EasingType::Cubic:
      return 3;
    case EasingType::Quartic:
      return 4;
    case EasingType::Quintic:
      return 5;
    default:
      NotImplemented();
  }
}

constexpr double kPi = MathHelper::Pi;

}  // namespace

// ---------------------------------------------------------------- easing

float Easing::EaseIn(double s, EasingType type) {
  switch (type) {
    case EasingType::Step:
      return s >= 0.5 ? 1.0f : 0.0f;
    case EasingType::Linear:
      return static_cast<float>(s);
    case EasingType::Sine:
      // The quarter wave from -pi/2 to 0, raised by 1: s = 0 gives 0 and s = 1 gives 1, slow at
      // the start.
      return static_cast<float>(std::sin(s * kPi / 2 - kPi / 2) + 1);
    default:
      return static_cast<float>(std::pow(s, Power(type)));
  }
}

float Easing::EaseOut(double s, EasingType type) {
  switch (type) {
    case EasingType::Step:
      return s >= 0.5 ? 1.0f : 0.0f;
    case EasingType::Linear:
      return static_cast<float>(s);
    case EasingType::Sine:
      return static_cast<float>(std::sin(s * kPi / 2));
    default: {
      const int p = Power(type);
      // The sign turns even powers the right way up. Quadratic at 0.5: -1 * (0.25 - 1) = 0.75.
      // Cubic at 0.5: 1 * (-0.125 + 1) = 0.875.
      const double sign = p % 2 == 0 ? -1 : 1;
      return static_cast<float>(sign * (std::pow(s - 1, p) + sign));
    }
  }
}

float Easing::EaseInOut(double s, EasingType type) {
  switch (type) {
    case EasingType::Step:
      return s >= 0.5 ? 1.0f : 0.0f;
    case EasingType::Linear:
      return static_cast<float>(s);
    case EasingType::Sine:
      return static_cast<float>((std::sin(s * kPi - kPi / 2) + 1) * 0.5);
    default: {
      const int p = Power(type);
      const double t = 2 * s;
      if (t < 1) return static_cast<float>(std::pow(t, p) * 0.5);
      const double sign = p % 2 == 1 ? 1 : -1;
      // The second half mirrors the first. Quadratic at s = 0.75: t is 1.5, (-0.5)^2 is 0.25, and
      // -0.5 * (0.25 - 2) gives 0.875, which is 1 minus the value 0.125 at s = 0.25.
      return static_cast<float>(sign * 0.5 * (std::pow(t - 2, p) + 2 * sign));
    }
  }
}

float Easing::EaseInOut(double s, EasingType easeInType, EasingType easeOutType) {
  // The types swap at the midpoint, where the smooth ones all give 0.5, so the two halves join
  // without a jump.
  return s >= 0.5 ? EaseInOut(s, easeOutType) : EaseInOut(s, easeInType);
}

float Easing::Ease(double s, float acceleration, EasingType type) {
  // The sign of the acceleration picks the curve and its size the share of it. Quadratic at s =
  // 0.5 with 0.5: e is 0.25, so the result is 0.5 - 0.25 * 0.5 = 0.375. Sizes above 1 go beyond
  // the curve.
  const double e = acceleration > 0 ? EaseIn(s, type) : acceleration < 0 ? EaseOut(s, type) : s;
  return static_cast<float>(s + (e - s) * std::fabs(acceleration));
}

// ---------------------------------------------------------------- one tween

void TweenBase::OnCreated() {
  // A tween created disabled neither touches its target nor starts.
  if (!enabled()) return;
  // Puts the target at its start and disables the tween; SetEndState then enables it again, so an
  // enabled tween plays forward on creation.
  SetBeginStateImmediately();
  SetEndState(delay, duration);
}

void TweenBase::SetCurrentCurve(bool isBeginState) {
  // The other easing methods leave currentCurve alone, as GetTweenFactor does not read it for
  // them.
  if (easingMethod == EasingMethod::Curve)
    currentCurve = &curve;
  else if (easingMethod == EasingMethod::DoubleCurve)
    currentCurve = isBeginState ? &beginStateCurve : &endStateCurve;
}

// Prepares a forward run without writing to the target, which keeps its look until the delay has
// passed. The new duration is stored for good, while the delay counts for this run and leaves the
// delay field as it is.
void TweenBase::SetEndState(float newDelay, float newDuration) {
  selectedDelay = newDelay;
  duration = newDuration;
  tweenFactor = 0;
  SetEnabled(true);
  currentDelay = 0;
  timeStepMultiplier = 1;
  currentTime = 0;
  OnEndStateSetStarted.Invoke();
  SetCurrentCurve(false);
}

void TweenBase::SetBeginState(float newDelay, float newDuration) {
  selectedDelay = newDelay;
  duration = newDuration;
  tweenFactor = 1;
  SetEnabled(true);
  // A backward run starts with the full time on the clock and counts down to 0.
  currentTime = ScaledDuration();
  currentDelay = 0;
  timeStepMultiplier = -1;
  OnBeginStateSetStarted.Invoke();
  SetCurrentCurve(true);
}

void TweenBase::SetBeginStateImmediately() {
  SetCurrentCurve(true);
  tweenFactor = 0;
  currentTime = 0;
  timeStepMultiplier = -1;
  // The plain 0 is written, not the eased value, so a curve that starts elsewhere has no say here.
  UpdateTweenWithFactor(0);
  SetEnabled(false);
  // Just the started event is raised, here and in SetEndStateImmediately; OnBeginStateSet and
  // OnEndStateSet belong to runs played through Step.
  OnBeginStateSetStarted.Invoke();
}

void TweenBase::SetEndStateImmediately() {
  SetCurrentCurve(false);
  timeStepMultiplier = 1;
  tweenFactor = 1;
  currentTime = ScaledDuration();
  UpdateTweenWithFactor(1);
  SetEnabled(false);
  OnEndStateSetStarted.Invoke();
}

float TweenBase::GetTweenFactor(float t) const {
  switch (easingMethod) {
    case EasingMethod::None:
      return t;
    case EasingMethod::EaseIn:
      return Easing::EaseIn(t, easingType);
    case EasingMethod::EaseOut:
      return Easing::EaseOut(t, easingType);
    case EasingMethod::EaseInOut:
      return Easing::EaseInOut(t, easingType);
    case EasingMethod::Curve:
    case EasingMethod::DoubleCurve:
      // Without a chosen curve the motion is linear.
      return currentCurve ? currentCurve->Evaluate(t) : t;
  }
  NotImplemented();
}

float TweenBase::GetDeltaTime() const {
  return ignoreTimeScale ? engine::Time::unscaledDeltaTime : engine::Time::deltaTime;
}

void TweenBase::Step(float dt) {
  // The step that completes the delay counts in full towards the run. With a delay of 0.1 and
  // steps of 0.06, the second step reaches 0.12 and moves the clock by 0.06.
  currentDelay += dt;
  if (currentDelay < selectedDelay) return;
  currentTime += dt * timeStepMultiplier;
  const float scaled = ScaledDuration();
  if (currentTime > scaled) {
    tweenFactor = GetTweenFactor(1);
    // Disabling and pinning the clock come before the callbacks: IsInEndState is then true inside
    // them, and a callback or a loop can start the tween again without being undone.
    SetEnabled(false);
    currentTime = scaled;
    if (OnCompleteAction) OnCompleteAction();
    // Loops restart with the stored delay and do not raise OnEndStateSet; OnCompleteAction runs on
    // each round.
    if (looping == LoopType::PingPong)
      SetBeginState(delay, duration);
    else if (looping == LoopType::Loop)
      SetEndState(delay, duration);
    else
      OnEndStateSet.Invoke();
  } else if (currentTime < 0) {
    tweenFactor = GetTweenFactor(0);
    SetEnabled(false);
    currentTime = 0;
    if (OnCompleteAction) OnCompleteAction();
    if (looping == LoopType::PingPong)
      SetEndState(delay, duration);
    else if (looping == LoopType::Loop)
      SetBeginState(delay, duration);
    else
      OnBeginStateSet.Invoke();
  } else {
    // A zero duration or scale would divide by zero, so the factor for time 0 is used.
    tweenFactor = GetTweenFactor(duration == 0 || durationScale == 0 ? 0 : currentTime / scaled);
  }
  // Comes last and uses whatever tweenFactor a restart has left: after a Loop restart from the end
  // that is 0, so this step already shows the start.
  UpdateTweenWithFactor(tweenFactor);
}

// A zero time over a zero duration is both ends at once: the comparisons are written so that it passes both.
bool TweenBase::IsInBeginState() const {
  const float ratio = currentTime / ScaledDuration();
  // A finished backward run and SetBeginStateImmediately both leave the tween disabled, the
  // multiplier at -1 and the time at 0, which is what this tests.
  return !enabled() && timeStepMultiplier <= 0 && !(ratio > FLT_MIN);
}

bool TweenBase::IsInEndState() const {
  const float ratio = currentTime / ScaledDuration();
  return !enabled() && timeStepMultiplier >= 0 && !(ratio < 1);
}

// ---------------------------------------------------------------- groups

float TweenGroup::TotalDuration() {
  // A negative value means not yet computed. Entries with delay 0.2 and duration 0.5, and delay 0
  // and duration 0.6, give 0.7. The result is kept, so later changes to the entries do not alter
  // it.
  if (totalDuration < 0) {
    float longest = 0;
    for (const auto& e : tweens)
      if (e.tween) longest = std::max(longest, e.tween->duration + e.delay);
    totalDuration = longest;
  }
  return totalDuration;
}

void TweenGroup::SetDurationScale(float scale) {
  durationScale = scale;
  for (auto& e : tweens)
    if (e.tween) e.tween->durationScale = scale;
}

void TweenGroup::SetObjectsShown(bool shown) {
  if (rootToDeactivate) rootToDeactivate->SetActive(shown);
  for (const auto& r : renderersToDeactivate)
    if (r) r->SetEnabled(shown);
  for (const auto& go : additionalsToDeactivate)
    if (go) go->SetActive(shown);
}

void TweenGroup::SetEndState(float delay) {
  SetObjectsShown(true);
  for (auto& e : tweens) {
    if (!e.tween) continue;
    // Rewinding first makes a tween that waits for its delay show its start instead of what the
    // last run left.
    e.tween->SetBeginStateImmediately();
    e.tween->SetEndState(e.delay + delay, e.tween->duration);
  }
  isAnimationRunning = true;
  SetEnabled(true);
}

void TweenGroup::SetBeginState(float delay) {
  const float total = TotalDuration();
  for (auto& e : tweens) {
    if (!e.tween) continue;
    if (e.isForwardOnlyTween) {
      // Such a tween is not played backwards; it jumps to its start while the others run.
      e.tween->SetBeginStateImmediately();
      continue;
    }
    e.tween->SetEndStateImmediately();
    // Mirrors the forward timing, so what finished last starts first. With a total of 0.7, the
    // entry with delay 0.2 and duration 0.5 waits 0 and the one with delay 0 and duration 0.6
    // waits 0.1.
    e.tween->SetBeginState(total - (e.tween->duration + e.delay) + delay, e.tween->duration);
  }
  isAnimationRunning = true;
  SetEnabled(true);
}

void TweenGroup::SetBeginStateImmediately() {
  for (auto& e : tweens)
    if (e.tween) e.tween->SetBeginStateImmediately();
  // Hidden after the tweens have been put back, so the objects carry their begin state when they
  // are shown again.
  SetObjectsShown(false);
  SetEnabled(false);
}

void TweenGroup::SetEndStateImmediately() {
  SetObjectsShown(true);
  for (auto& e : tweens)
    if (e.tween) e.tween->SetEndStateImmediately();
  SetEnabled(false);
}

bool TweenGroup::IsInBeginState() const {
  return std::all_of(tweens.begin(), tweens.end(),
                     [](const TweenEntry& e) { return !e.tween || e.tween->IsInBeginState(); });
}

bool TweenGroup::IsInEndState() const {
  return std::all_of(tweens.begin(), tweens.end(),
                     [](const TweenEntry& e) { return !e.tween || e.tween->IsInEndState(); });
}

void TweenGroup::Update() {
  if (!isAnimationRunning) {
    SetEnabled(false);
    return;
  }
  // The group is done when no member is enabled; one still running or waiting for its delay holds
  // it back.
  for (const auto& e : tweens)
    if (e.tween && e.tween->enabled()) return;
  // Cleared before the events, since a listener or a loop may start the group again and set it
  // anew.
  isAnimationRunning = false;
  // The begin state is tested first, and a group without tweens passes both tests, so it counts as
  // having reached the begin.
  if (IsInBeginState()) {
    OnBeginStateSet.Invoke();
    if (looping == LoopType::PingPong)
      SetEndState(0);
    else if (looping == LoopType::Loop)
      SetBeginState(0);
    else
      SetObjectsShown(false);
  } else if (IsInEndState()) {
    OnEndStateSet.Invoke();
    if (looping == LoopType::PingPong)
      SetBeginState(0);
    else if (looping == LoopType::Loop)
      SetEndState(0);
  }
}

// Logs and returns null when the group is unset, so each caller checks the result. The composite
// sends everything about the end state here and everything about the begin state to Hide.
TweenGroupAbstract* TweenGroupComposite::Show() const {
  if (!showAnim) engine::Log::Error("TweenGroupComposite " + gameObject().Name() + ": showAnim is not set");
  return showAnim.Get();
}

TweenGroupAbstract* TweenGroupComposite::Hide() const {
  if (!hideAnim) engine::Log::Error("TweenGroupComposite " + gameObject().Name() + ": hideAnim is not set");
  return hideAnim.Get();
}

engine::UiEvent<>& TweenGroupComposite::OnEndStateSetEvent() {
  TweenGroupAbstract* g = Show();
  // Callers need an event to refer to even without a group; listeners added to the spare one hear
  // nothing from the group.
  return g ? g->OnEndStateSetEvent() : unwired_;
}
engine::UiEvent<>& TweenGroupComposite::OnBeginStateSetEvent() {
  TweenGroupAbstract* g = Hide();
  return g ? g->OnBeginStateSetEvent() : unwired_;
}
bool TweenGroupComposite::IsAnimationRunning() const {
  // Reads the fields directly, so polling with one group unset does not fill the log.
  return (showAnim && showAnim->IsAnimationRunning()) || (hideAnim && hideAnim->IsAnimationRunning());
}
void TweenGroupComposite::SetIsAnimationRunning(bool) { NotImplemented(); }
bool TweenGroupComposite::IsInBeginState() const {
  TweenGroupAbstract* g = Hide();
  return g && g->IsInBeginState();
}
bool TweenGroupComposite::IsInEndState() const {
  TweenGroupAbstract* g = Show();
  return g && g->IsInEndState();
}
void TweenGroupComposite::SetEndState(float delay) {
  if (TweenGroupAbstract* g = Show()) g->SetEndState(delay);
}
void TweenGroupComposite::SetBeginState(float delay) {
  if (TweenGroupAbstract* g = Hide()) g->SetBeginState(delay);
}
void TweenGroupComposite::SetBeginStateImmediately() {
  if (TweenGroupAbstract* g = Hide()) g->SetBeginStateImmediately();
}
void TweenGroupComposite::SetEndStateImmediately() {
  if (TweenGroupAbstract* g = Show()) g->SetEndStateImmediately();
}

// ---------------------------------------------------------------- clips

void TweenAnimationClip::PlayClip(engine::AnimationClip* clip, float delay) {
  if (!anim || !clip) {
    engine::Log::Error("TweenAnimationClip " + gameObject().Name() + ": no animation or clip to play");
    return;
  }
  // A clip still waiting or playing gives way, so two routines never drive the same animation.
  if (routine_) StopRoutine(routine_);
  routine_ = StartRoutine(PlayRoutine(engine::Ref<engine::AnimationClip>(clip), delay));
}

engine::Routine TweenAnimationClip::PlayRoutine(engine::Ref<engine::AnimationClip> clip, float delay) {
  // Both flags drop before the delay: from the start of the routine until the clip has ended, the
  // object is in neither state.
  isInBeginState = false;
  isInEndState = false;
  if (delay > 0) co_await engine::Wait::Seconds(delay);
  // Checked again because either object may have gone during the wait.
  if (!anim || !clip) co_return;
  isAnimationRunning = true;
  anim->Stop();
  anim->Play(clip->Name());
  while (anim && anim->isPlaying()) co_await engine::Wait::NextFrame();
  isAnimationRunning = false;
  // Compared by clip, not by direction: if one clip serves as both, both flags are set.
  if (clip.Get() == setBeginStateClip.Get()) isInBeginState = true;
  if (clip.Get() == setEndStateClip.Get()) isInEndState = true;
}

void TweenAnimationClip::JumpToEnd(engine::AnimationClip* clip) {
  if (!anim || !clip) {
    engine::Log::Error("TweenAnimationClip " + gameObject().Name() + ": no animation or clip to apply");
    return;
  }
  anim->Stop();
  anim->Play(clip->Name());
  // Moving to normalized time 1 does not pose the object by itself; Sample applies the last frame,
  // and it has to come before Stop.
  if (engine::AnimationState* state = anim->GetState(clip->Name())) state->SetNormalizedTime(1);
  anim->Sample();
  anim->Stop();
}

void TweenAnimationClip::SetBeginStateImmediately() {
  JumpToEnd(setBeginStateClip.Get());
  isInBeginState = true;
}

void TweenAnimationClip::SetEndStateImmediately() {
  JumpToEnd(setEndStateClip.Get());
  isInEndState = true;
}

}  // namespace Zolt::Tweens
