#pragma once
// Delays as routines hosted by an owner component: Wait (scaled seconds), WaitFor (a condition, tested every fixed
// step) and Lerp (a value moved to a target over a duration). Each returns a handle whose Kill stops it. The routine
// starts inside the call, and it ends with its owner (destroyed or deactivated) without calling back.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/gameobject.hpp"
#include "engine/routine/routine.hpp"

namespace Zolt {

enum class UpdateModes : int32_t { Frame = 0, FixedStep = 1, Realtime = 2 };

template <class T>
using Getter = std::function<T()>;

class Waiter {
 public:
  engine::Ref<engine::Behaviour> owner;
  engine::RoutineHandle current;
  // Stops the routine if one was started and the owner still exists; safe to call any number of times.
  void Kill();
};

class Lerper {
 public:
  engine::Ref<engine::Behaviour> owner;
  engine::RoutineHandle current;
  Getter<float> getter;
  std::function<void(float)> setter;
  float duration = 0;
  float target = 0;
  UpdateModes mode = UpdateModes::FixedStep;

  // Read afresh at every step, so a change right after Lerp applies from the first advance on.
  Lerper& SetUpdate(UpdateModes m) {
    mode = m;
    return *this;
  }
  void Kill();
};

struct BehaviourExtensions {
  static Waiter Wait(engine::Behaviour& owner, float delay, std::function<void()> onComplete);
  static Waiter WaitFor(engine::Behaviour& owner, Getter<bool> canContinue, std::function<void()> onComplete);
  static std::shared_ptr<Lerper> Lerp(engine::Behaviour& owner, Getter<float> getter, std::function<void(float)> setter,
                                      float targetValue, float duration);
};

}  // namespace Zolt
