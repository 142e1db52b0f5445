/*
 * Runs delays and value moves as coroutines on an owner behaviour. Wait and WaitFor move their
 * arguments into the routine and hand back a small handle, while Lerp shares one Lerper between
 * the caller and the running routine. The caller can therefore change mode, target or duration
 * midway, and the next step picks it up. Kill goes through the owner, since the owner hosts the
 * routine.
 */
#include "foundation/behaviour_extensions.hpp"

#include <algorithm>

#include "engine/core/time.hpp"

namespace Zolt {

namespace {

engine::Routine WaitRoutine(float delay, std::function<void()> onComplete) {
  co_await engine::Wait::Seconds(delay);
  if (onComplete) onComplete();
}

// The condition is tested before the first wait, so one that already holds calls back inside
// WaitFor, before the Waiter is returned.
engine::Routine WaitForRoutine(Getter<bool> canContinue, std::function<void()> onComplete) {
  while (!canContinue()) co_await engine::Wait::FixedStep();
  if (onComplete) onComplete();
}

// Progress as a fraction of the duration, capped at 1: from 0.5, a step of 0.02 over 0.1 gives
// 0.7. A duration of zero or less finishes on the first advance, which also avoids the division.
float Advance(float t, float step, float duration) {
  if (duration <= 0) return 1;
  return std::min(1.0f, t + step / duration);
}

engine::Routine LerpRoutine(std::shared_ptr<Lerper> l) {
  // Read once: later steps interpolate from this value, not from what the setter wrote.
  const float start = l->getter();
  float t = 0;
  while (true) {
    const UpdateModes m = l->mode;
    if (m == UpdateModes::FixedStep) {
      co_await engine::Wait::FixedStep();
      // The mode may have changed during the wait (SetUpdate right after Lerp).
      const float step = l->mode == UpdateModes::Frame ? engine::Time::deltaTime : engine::Time::fixedDeltaTime;
      t = Advance(t, step, l->duration);
    } else if (m == UpdateModes::Frame) {
      const float step = engine::Time::deltaTime;
      t = Advance(t, step, l->duration);
      co_await engine::Wait::Seconds(step);
    } else {
      const float step = engine::Time::fixedDeltaTime;
      t = Advance(t, step, l->duration);
      co_await engine::Wait::RealSeconds(step);
    }
    if (t >= 1) {
      // Writes the target itself, so rounding leaves no remainder.
      l->setter(l->target);
      break;
    }
    l->setter(start + (l->target - start) * t);
  }
}

void KillOn(const engine::Ref<engine::Behaviour>& owner, engine::RoutineHandle& current) {
  if (!current) return;
  if (engine::Behaviour* host = owner.Get()) host->StopRoutine(current);
}

}  // namespace

void Waiter::Kill() { KillOn(owner, current); }
void Lerper::Kill() { KillOn(owner, current); }

Waiter BehaviourExtensions::Wait(engine::Behaviour& owner, float delay, std::function<void()> onComplete) {
  Waiter w;
  w.owner = &owner;
  w.current = owner.StartRoutine(WaitRoutine(delay, std::move(onComplete)));
  return w;
}

Waiter BehaviourExtensions::WaitFor(engine::Behaviour& owner, Getter<bool> canContinue,
                                    std::function<void()> onComplete) {
  Waiter w;
  w.owner = &owner;
  w.current = owner.StartRoutine(WaitForRoutine(std::move(canContinue), std::move(onComplete)));
  return w;
}

std::shared_ptr<Lerper> BehaviourExtensions::Lerp(engine::Behaviour& owner, Getter<float> getter,
                                                  std::function<void(float)> setter, float targetValue,
                                                  float duration) {
  auto l = std::make_shared<Lerper>();
  l->owner = &owner;
  l->getter = std::move(getter);
  l->setter = std::move(setter);
  l->target = targetValue;
  l->duration = duration;
  l->current = owner.StartRoutine(LerpRoutine(l));
  return l;
}

}  // namespace Zolt
