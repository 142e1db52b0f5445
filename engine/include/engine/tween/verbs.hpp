#pragma once
// The generic tween verbs. Every verb makes a tween, hands it to the running engine's TweenRunner and returns its
// handle; settings chain on it: tw::Value(get, set, 1.0f, 0.5f)->SetEase(Ease::OutBack).SetDelay(0.2f).
// Module shortcuts (transforms here; UI, materials and cameras in their modules) are built on Value and Make.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/object.hpp"
#include "engine/tween/pool.hpp"
#include "engine/tween/runner.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
namespace detail {
template <class T>
inline constexpr bool kTweenable =
    std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
    std::is_same_v<T, Vec4> || std::is_same_v<T, Color> || std::is_same_v<T, Quat>;
}
namespace tw {

// The ease of new tweens (sequences, punches, shakes and paths start Linear instead). Set at each engine start
// from assets/project.json "tween": {"defaultEase": "<name>"}; OutQuad when unset.
extern Ease defaultEase;
// Multiplies every tween step; reset to 1 at each engine start.
extern float globalTimeScale;

// Constructs a tween of type T (a Tween subclass) and registers it with the runner.
template <class T, class... A>
std::shared_ptr<T> Make(A&&... args) {
  auto t = std::allocate_shared<T>(detail::TweenAllocator<T>{}, std::forward<A>(args)...);
  TweenRunner::Current().Add(t);
  return t;
}

// A getter and setter tween over T (float, int, Vec2, Vec3, Vec4, Color or Quat).
template <class T>
TweenRef ValueOf(std::function<T()> get, std::function<void(T)> set, T to, float duration) {
  static_assert(detail::kTweenable<T>, "tweens drive float, int, Vec2, Vec3, Vec4, Color or Quat");
  return Make<ValueTween<T>>(std::move(get), std::move(set), to, duration);
}

// The same with the value type taken from what the getter returns, so tw::Value(getFloat, setFloat, 1, 2) is a
// float tween although 1 is an int. The start value is read from the getter at the first step after the delay.
template <class Get, class Set, class To>
requires detail::kTweenable<std::decay_t<std::invoke_result_t<Get&>>> TweenRef Value(Get get, Set set, To to,
                                                                                     float duration) {
  using T = std::decay_t<std::invoke_result_t<Get&>>;
  return ValueOf<T>(std::move(get), std::move(set), static_cast<T>(to), duration);
}

// A tween from a fixed value; onUpdate receives each new value.
TweenRef Float(float from, float to, float duration, std::function<void(float)> onUpdate);
// Calls cb after delay seconds (scaled unless unscaled).
TweenRef Delay(float delay, std::function<void()> cb, bool unscaled = false);
SequenceRef NewSequence();

// Kills (optionally completing) or completes every tween whose target is `target`; returns how many.
int Kill(Ref<Object> target, bool complete = false);
int Complete(Ref<Object> target);
void KillAll(bool complete = false);
bool IsTweening(Ref<Object> target);

}  // namespace tw
}  // namespace engine
