#pragma once
// Tweens: values driven over time by the tween runner (see runner.hpp), made with the verbs of tw.hpp.
//
// A TweenRef is a shared handle. The runner keeps a tween until it is killed; a killed tween stays a valid object
// but is inert: every control call on it does nothing. Settings (ease, delay, loops, relative, speed-based, ...)
// are meant for the moment of creation and are ignored once the tween has started, unless noted.
//
// Timing:
//  - Normal tweens step in F8, Late in F12, Fixed in each fixed step of F4, Manual only through ManualUpdate or
//    Goto. A step takes the frame's delta (or the unscaled delta) times timeScale times tw::globalTimeScale.
//  - The delay runs once, before the first loop; what is left of the step after it goes into the tween.
//  - Start values are read at the first step after the delay (From() is the exception: see there).
//  - Loops: Restart jumps back to the start, Yoyo runs every other loop backwards, Incremental adds the whole
//    change again each loop. -1 loops is infinite.
//  - In one step the callbacks come in this order: OnStart (once), OnUpdate, OnStepComplete (once per finished
//    loop), OnComplete, OnKill.
//  - A tween whose target (SetTarget; the shortcuts set it) has been destroyed dies silently at its next step: no
//    callback runs, since they would mostly touch the dead object.
//  - An exception from a callback, getter or setter is logged and kills that tween (OnKill still runs unless it was
//    the one that threw).
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "engine/anim/curve.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/pool.hpp"

namespace engine {

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };
enum class UpdateType : uint8_t { Normal, Late, Fixed, Manual };

class Tween;
class Sequence;
class TweenRunner;
using TweenRef = std::shared_ptr<Tween>;
using SequenceRef = std::shared_ptr<Sequence>;

class Tween {
 public:
  virtual ~Tween();
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // ---- settings ----
  Tween& SetEase(Ease ease);
  // overshootOrAmplitude: back overshoot or elastic amplitude; period: elastic period (0: the ease's default).
  Tween& SetEase(Ease ease, float overshootOrAmplitude, float period = kEaseDefault);
  // The curve maps normalised loop time (0..1) to the fraction of the change.
  Tween& SetEase(const Curve& curve);
  // fn(time in the loop, loop duration) gives the fraction of the change.
  Tween& SetEase(std::function<float(float time, float duration)> fn);
  Tween& SetDelay(float seconds);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUpdate(bool unscaled);
  Tween& SetUpdate(UpdateType type, bool unscaled = false);
  // The duration given at creation becomes a speed (units per second; degrees per second for rotations); the
  // duration is distance / speed, measured when the start values are read.
  Tween& SetSpeedBased(bool on = true);
  // The end value given at creation is an offset from the start value.
  Tween& SetRelative(bool on = true);
  // Swaps the ends: the tween runs from the given value to the current one. Unlike other start values, the
  // current value is read at once and the given value applied at once, so a delayed From shows its start while
  // it waits. With relative, the start is the current value plus the given one.
  Tween& From();
  Tween& From(bool relative);
  Tween& SetTarget(Ref<Object> target);
  Tween& SetAutoKill(bool on);  // default true: killed on completion
  Tween& SetTimeScale(float scale) {
    timeScale = scale;
    return *this;
  }

  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnStepComplete(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnKill(std::function<void()> fn);

  float timeScale = 1;

 protected:
  float duration_ = 0;  // per loop; a speed until Startup for speed-based tweens

 public:
  // ---- control ----
  void Play();
  void Pause();
  void TogglePause();
  // Back to the start values and playing again; with includeDelay the delay runs again.
  void Restart(bool includeDelay = true);
  // Back to the start values, paused.
  void Rewind(bool includeDelay = true);
  // Runs towards the start; reaching it pauses the tween (no OnComplete).
  void PlayBackwards();
  void PlayForward();
  // Jumps to the end, then OnComplete (if withCallbacks) and, with auto-kill, OnKill. An infinite tween
  // completes at the end of its current loop.
  void Complete(bool withCallbacks = true);
  // Kill(false) fires only OnKill; Kill(true) completes first (OnComplete, then OnKill).
  void Kill(bool complete = false);
  // Jumps to t seconds (loops included, delay excluded), fires OnStart if the tween had not started, OnUpdate, and
  // the completion callbacks when t reaches the end. Pauses unless andPlay.
  void Goto(float t, bool andPlay = false);
  // Steps a Manual tween (any tween, in fact) by dt or unscaledDt according to its SetUpdate(unscaled).
  void ManualUpdate(float dt, float unscaledDt);

  // ---- state ----
  bool IsActive() const { return !killed_; }
  bool IsPlaying() const { return !killed_ && playing_ && !complete_; }
  bool IsComplete() const { return complete_; }
  bool IsBackwards() const { return backwards_; }
  bool IsStarted() const { return started_; }
  bool IsNested() const { return nested_; }
  // Infinite for infinite loops.
  float Duration(bool includeLoops = true) const;
  float Elapsed(bool includeLoops = true) const;
  float Delay() const;
  int Loops() const;
  int CompletedLoops() const { return completedLoops_; }
  LoopType loopType() const { return loopType_; }
  Ease ease() const { return ease_; }
  UpdateType updateType() const { return updateType_; }
  bool IsUnscaled() const { return unscaled_; }
  // The target set by SetTarget or a shortcut, while it is alive.
  Object* target() const;
  bool HasTarget(const Object* o) const;

 protected:
  Tween();
  // Reads start values (the first step after the delay). Speed-based tweens measure Distance() right after.
  virtual void Startup() {}
  virtual float Distance() const { return 0; }
  // Swaps the ends for From(); reads the current value now and applies the start.
  virtual void DoFrom(bool relative) {}
  // Applies the state at `position` seconds into loop `loop`. The default eases the position and calls Apply;
  // a subclass that overrides it must call SetCustomRender() in its constructor (the runner's short step calls
  // Apply directly otherwise).
  virtual void Render(float position, int loop);
  // The value at `eased` (0 start, 1 end; overshoot eases leave that range) of loop `loop` (Incremental uses it).
  virtual void Apply(float eased, int loop) {}
  // A loop ended with more to come (Sequences render its end and rewind their children here).
  virtual void LoopBoundary(int endedLoop) {}
  // Sequences pass rewinds, kills and shutdown down to their children.
  virtual void KillChildren(bool callbacks) {}
  virtual void DetachChildren() {}
  // Shows the start state after Restart or Rewind (sequences rewind their children instead).
  virtual void RenderRewound() { RenderCurrent(); }
  // Ease of the whole tween at a position, with Yoyo's backward loops mirrored.
  float EasedAt(float position, int loop) const;
  bool IsAlive() const { return !life_ || life_->alive; }
  void SetDefaultEase(Ease e) { ease_ = e; }
  // Sequences render their children themselves; the runner's fast path then leaves Render to them.
  void SetCustomRender() { customRender_ = true; }
  // State at the end of the current loop, fires OnStart first if needed; with fireComplete, OnComplete after.
  void JumpToEnd(bool fireComplete);
  void RenderCurrent();

 private:
  friend class TweenRunner;
  friend class Sequence;
  struct Cold;
  using Slot = std::function<void()> Cold::*;

  void Advance(float dt);  // the runner's step, guarded
  void AdvanceUnguarded(float dt);
  void EnsureStarted();
  void FireFinish(int stepsCompleted, bool finished);
  void KillInternal(bool complete, bool callbacks);
  void KillSilently();
  void Detach();       // engine shutdown: inert, no callbacks
  void HandleError();  // after a guarded failure: ends the tween
  void GotoUnguarded(float t, bool andPlay);
  void CompleteUnguarded(bool withCallbacks);
  void SeekAsChild(float t, bool forward);
  void SetStateAt(float t);  // loops and position from a time on the whole timeline (not past the end)
  template <class F>
  void Guard(F&& f);
  void Fire(Slot which);
  Tween& SetCallback(Slot which, std::function<void()> fn);
  void RefreshPlain();
  void ReleaseCallbacks();

  // The state a steady step reads sits in these first 64 bytes (with timeScale and duration_ above); the rest
  // lives out of line in Cold, so the runner streams through little memory per tween.
  float position_ = 0;  // seconds into the current loop
  int completedLoops_ = 0;
  detail::Life* life_ = nullptr;  // the target's liveness (owned by Cold::targetLife)
  std::unique_ptr<Cold> cold_;
  Ease ease_;
  LoopType loopType_ = LoopType::Restart;
  UpdateType updateType_ = UpdateType::Normal;
  bool playing_ = true;
  bool started_ = false;
  bool delayDone_ = false;
  bool complete_ = false;
  bool killed_ = false;
  bool unscaled_ = false;
  bool backwards_ = false;
  bool nested_ = false;
  bool plain_ = true;  // no OnUpdate, custom ease or ease parameters: mid-loop steps need nothing of Cold
  bool customRender_ = false;
  bool quiet_ = true;  // no callback at all: finishing loops need nothing of Cold either
  // Set by a full step that leaves the tween started, forward, unfinished and plain: the runner may then take
  // the short way. Anything that changes one of those clears it.
  bool steady_ = false;

 protected:
  bool relative_ = false;
  bool fromApplied_ = false;
};

namespace detail {
// Interpolation, offsets and distances of the value types a tween can drive.
template <class T>
struct TweenValue {
  static T Lerp(const T& a, const T& b, float e) { return e == 1 ? b : a + (b - a) * e; }
  static T Add(const T& a, const T& b) { return a + b; }
  static T Scale(const T& change, float k) { return change * k; }
  static T Sub(const T& a, const T& b) { return a - b; }
  static float Distance(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, float>)
      return std::fabs(b - a);
    else
      return glm::length(b - a);
  }
};
template <>
struct TweenValue<int> {
  static int Lerp(int a, int b, float e) {
    return e == 1 ? b : math::RoundToInt(static_cast<float>(a) + static_cast<float>(b - a) * e);
  }
  static int Add(int a, int b) { return a + b; }
  static int Scale(int change, float k) { return math::RoundToInt(static_cast<float>(change) * k); }
  static int Sub(int a, int b) { return a - b; }
  static float Distance(int a, int b) { return static_cast<float>(std::abs(b - a)); }
};
template <>
struct TweenValue<Color> {
  static Color Lerp(const Color& a, const Color& b, float e) { return e == 1 ? b : Color::LerpUnclamped(a, b, e); }
  static Color Add(const Color& a, const Color& b) { return a + b; }
  static Color Scale(const Color& change, float k) { return change * k; }
  static Color Sub(const Color& a, const Color& b) { return a - b; }
  static float Distance(const Color& a, const Color& b) {
    Color d = b - a;
    return std::sqrt(d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a);
  }
};
// Rotations: "adding" composes (b applied after a), so relative and incremental tweens turn further.
template <>
struct TweenValue<Quat> {
  static Quat Lerp(const Quat& a, const Quat& b, float e) { return e == 1 ? b : math::SlerpUnclamped(a, b, e); }
  static Quat Add(const Quat& a, const Quat& b) { return b * a; }
  static Quat Scale(const Quat& change, float k);
  static Quat Sub(const Quat& a, const Quat& b) { return a * math::Inverse(b); }
  static float Distance(const Quat& a, const Quat& b) { return math::Angle(a, b); }
};
}  // namespace detail

// A tween over a getter and a setter (or a fixed start value).
template <class T>
class ValueTween : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(T)>;
  ValueTween(Getter get, Setter set, T end, float duration)
      : end_(end), get_(NewGetter(std::move(get))), set_(std::move(set)) {
    duration_ = duration;
  }
  // From a fixed start: no getter.
  ValueTween(T start, T end, Setter set, float duration) : start_(start), end_(end), set_(std::move(set)) {
    duration_ = duration;
  }
  // Start values as read at startup (meaningful once IsStarted()).
  const T& startValue() const { return start_; }
  const T& endValue() const { return end_; }
  // Changes the end while running; a relative end is an offset from the start.
  void ChangeEndValue(T end) { end_ = IsStarted() && relative_ ? detail::TweenValue<T>::Add(start_, end) : end; }

 protected:
  void Startup() override {
    if (get_) start_ = (*get_)();
    if (relative_ && !fromApplied_) end_ = detail::TweenValue<T>::Add(start_, end_);
  }
  float Distance() const override { return detail::TweenValue<T>::Distance(start_, end_); }
  void DoFrom(bool relative) override {
    T current = get_ ? (*get_)() : start_;
    T given = end_;
    end_ = current;
    start_ = relative ? detail::TweenValue<T>::Add(current, given) : given;
    get_.reset();  // the start is fixed now
    set_(start_);
  }
  void Apply(float e, int loop) override {
    using V = detail::TweenValue<T>;
    if (loop == 0 || loopType() != LoopType::Incremental) {
      set_(V::Lerp(start_, end_, e));
      return;
    }
    T offset = V::Scale(V::Sub(end_, start_), static_cast<float>(loop));
    set_(V::Lerp(V::Add(start_, offset), V::Add(end_, offset), e));
  }

  T start_{};
  T end_{};
  // Boxed in the tween pool, like the tween itself.
  struct GetterDelete {
    void operator()(Getter* g) const noexcept {
      g->~Getter();
      detail::TweenPoolFree(g, sizeof(Getter));
    }
  };
  static Getter* NewGetter(Getter&& get) {
    return new (detail::TweenPoolAllocate(sizeof(Getter))) Getter(std::move(get));
  }
  std::unique_ptr<Getter, GetterDelete> get_;  // read once, at startup: kept out of the stepped memory
  Setter set_;
};

}  // namespace engine
