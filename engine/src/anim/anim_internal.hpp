#pragma once
// Shared by the Animator and the legacy Animation: the per-engine service that advances them in the animation
// phase, and clip-event delivery.
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/guard.hpp"

namespace engine {

// Keeps the enabled animators and animations in the order they were enabled and steps them in F10.
class AnimationSystem : public EngineService {
 public:
  AnimationSystem();
  ~AnimationSystem() override;
  void Add(Animator* a) { live_.push_back({a, a, nullptr}); }
  void Add(Animation* a) { live_.push_back({a, nullptr, a}); }
  void Remove(const Behaviour* b);
  // The running engine's service if it exists (no creation: used from OnDisable during shutdown).
  static AnimationSystem* Find();

 private:
  struct Entry {
    Behaviour* behaviour;
    Animator* animator;
    Animation* animation;
  };
  void Run();
  std::vector<Entry> live_;
  int hook_ = 0;
  bool running_ = false;
  bool holes_ = false;
};

namespace detail {
// A borrowed callable for the length of one call: events are walked every frame per animator, and a capturing
// lambda in a std::function would allocate each time.
template <class Sig>
class CallbackRef;
template <class R, class... A>
class CallbackRef<R(A...)> {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CallbackRef>>>
  CallbackRef(F&& f)  // NOLINT: built implicitly from the lambda at the call
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(a...); }) {}
  R operator()(A... a) const { return call_(object_, a...); }

 private:
  void* object_;
  R (*call_)(void*, A...);
};

// Calls fn for every event the clip passes when its unwrapped time moves from `from` to `to` seconds (backwards
// too): repeated per loop for looping clips, clamped to the clip for others. The start is included only when
// `inclusive`. Stops early when fn returns false; returns false then.
bool ForEachPassedEvent(const AnimationClip& clip, double from, double to, bool inclusive,
                        CallbackRef<bool(const ClipEvent&)> fn);
// Calls the event's method on every component of go that has it; exceptions are logged, a missing receiver warned.
void SendClipEvent(GameObject& go, const AnimationClip& clip, const ClipEvent& e);
}  // namespace detail

}  // namespace engine
