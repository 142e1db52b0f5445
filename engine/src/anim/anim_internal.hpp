#pragma once
// Shared by the Animator and the legacy Animation: the per-engine service that advances them in the animation
// phase, and clip-event delivery.
#include <functional>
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
// Calls fn for every event the clip passes when its unwrapped time moves from `from` to `to` seconds (backwards
// too): repeated per loop for looping clips, clamped to the clip for others. The start is included only when
// `inclusive`. Stops early when fn returns false; returns false then.
bool ForEachPassedEvent(const AnimationClip& clip, double from, double to, bool inclusive,
                        const std::function<bool(const ClipEvent&)>& fn);
// Calls the event's method on every component of go that has it; exceptions are logged, a missing receiver warned.
void SendClipEvent(GameObject& go, const AnimationClip& clip, const ClipEvent& e);
}  // namespace detail

}  // namespace engine
