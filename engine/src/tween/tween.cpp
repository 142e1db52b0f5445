/*
 * Turns elapsed time into eased values. Time enters through Advance, passes the target check and
 * the delay, starts the tween on first use, then moves a pair of numbers: the position within the
 * current loop and the count of finished loops. RenderCurrent maps that pair to a value for Apply.
 * Seeking, completing and a parent's seek set the same pair directly. A callback may kill, pause
 * or restart the tween, so code that goes on after one rechecks the flags. Rarely used data sits
 * in Cold, with plain_ and quiet_ summarizing parts of it; setters that touch those parts must
 * call RefreshPlain.
 */
#include "engine/tween/tween.hpp"

#include <cmath>
#include <limits>

#include "ease_impl.hpp"
#include "engine/core/guard.hpp"
#include "engine/log/log.hpp"
#include "engine/tween/runner.hpp"
#include "engine/tween/verbs.hpp"
#include "tween_cold.hpp"

namespace engine {

namespace {
// Loops crossed in one step beyond this are skipped without their boundary work (a tiny loop on a huge step).
constexpr int kMaxBoundariesPerStep = 1000;
}  // namespace

// Applies the rotation k times: whole repeats by multiplication, the remainder by a slerp from
// identity. With k = 2.25 the loop applies change twice and the slerp adds a quarter of it.
Quat detail::TweenValue<Quat>::Scale(const Quat& change, float k) {
  float whole = std::floor(k);
  Quat out = math::Identity();
  for (int i = 0; i < static_cast<int>(whole); ++i) out = change * out;
  if (k > whole) out = math::SlerpUnclamped(math::Identity(), change, k - whole) * out;
  return out;
}

// The runner's short step reads only the base's own bytes and the value part that follows them.
static_assert(sizeof(Tween) <= 64, "keep the stepped part of a tween within one cache line");

// The default ease is read at construction, so changing tw::defaultEase later leaves existing
// tweens as they are.
Tween::Tween() : cold_(std::make_unique<Cold>()), ease_(tw::defaultEase) {}
Tween::~Tween() = default;

// Recomputes the flags that let other methods skip Cold. While plain_ holds, EasedAt uses the
// default ease parameters; while quiet_ holds, Fire returns at once. NaN in overshoot or period
// counts as not set. steady_ was derived from the old plain_, so it is dropped until the next
// forward step sets it again.
void Tween::RefreshPlain() {
  steady_ = false;
  const Cold& c = *cold_;
  plain_ = !c.onUpdate && !c.curve && !c.fn && std::isnan(c.overshoot) && std::isnan(c.period);
  quiet_ = !c.onStart && !c.onUpdate && !c.onStepComplete && !c.onComplete && !c.onKill;
}

// Frees whatever the callbacks captured. Callers check that firing is 0 first, because clearing a
// std::function while it runs would destroy the code being executed.
void Tween::ReleaseCallbacks() {
  Cold& c = *cold_;
  c.onStart = c.onUpdate = c.onStepComplete = c.onComplete = c.onKill = nullptr;
  c.fn = nullptr;
  c.curve.reset();
  RefreshPlain();
}

float Tween::Delay() const { return cold_->delay; }
int Tween::Loops() const { return cold_->loops; }
// A null argument never matches, not even a tween that has no target.
bool Tween::HasTarget(const Object* o) const { return o && cold_->target == o && IsAlive(); }

// ---------------------------------------------------------------- settings

Tween& Tween::SetEase(Ease e) {
  // The last ease chosen wins. EasedAt looks at fn and curve before ease_, so one left behind
  // would hide the new ease.
  ease_ = e;
  cold_->overshoot = kEaseDefault;
  cold_->period = kEaseDefault;
  cold_->curve.reset();
  cold_->fn = nullptr;
  RefreshPlain();
  return *this;
}

Tween& Tween::SetEase(Ease e, float overshootOrAmplitude, float period) {
  // Must come before the two assignments, since it resets both parameters.
  SetEase(e);
  cold_->overshoot = overshootOrAmplitude;
  cold_->period = period;
  RefreshPlain();
  return *this;
}

Tween& Tween::SetEase(const Curve& curve) {
  cold_->curve = curve;
  cold_->fn = nullptr;
  RefreshPlain();
  return *this;
}

Tween& Tween::SetEase(std::function<float(float, float)> fn) {
  // This function receives the position and duration in seconds, while a curve receives the
  // normalized time.
  cold_->fn = std::move(fn);
  cold_->curve.reset();
  RefreshPlain();
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (!started_ && !nested_) cold_->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (started_ || nested_) return *this;
  // Any negative count means endless and is stored as -1; 0 becomes 1, so a finite tween has at
  // least one loop.
  cold_->loops = loops < 0 ? -1 : std::max(1, loops);
  loopType_ = type;
  return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
  unscaled_ = unscaled;
  return *this;
}

Tween& Tween::SetUpdate(UpdateType type, bool unscaled) {
  unscaled_ = unscaled;
  if (updateType_ == type) return *this;
  updateType_ = type;
  // A nested tween is stepped by its parent, so it is not enlisted with the runner.
  if (cold_->runner && !nested_ && !killed_) cold_->runner->Enlist(*this);
  return *this;
}

Tween& Tween::SetSpeedBased(bool on) {
  // When on, duration_ is read as a speed until EnsureStarted converts it, so a change after the
  // start would have no meaning.
  if (!started_ && !nested_) cold_->speedBased = on;
  return *this;
}

Tween& Tween::SetRelative(bool on) {
  // Locked once From has run, because DoFrom has already used the relative setting.
  if (!started_ && !fromApplied_) relative_ = on;
  return *this;
}

Tween& Tween::From() { return From(relative_); }

Tween& Tween::From(bool relative) {
  if (killed_ || started_ || fromApplied_) return *this;
  Guard([&] {
    DoFrom(relative);
    // Set after DoFrom, so a failure there leaves it false and Guard ends the tween.
    fromApplied_ = true;
  });
  return *this;
}

Tween& Tween::SetTarget(Ref<Object> target) {
  cold_->target = target.Get();
  // The shared token outlives the target, so a destroyed target can be noticed without touching
  // its memory. life_ is a raw copy that spares each step a read of Cold; targetLife keeps it
  // valid.
  cold_->targetLife = cold_->target ? cold_->target->LifeToken() : nullptr;
  life_ = cold_->targetLife.get();
  return *this;
}

Tween& Tween::SetAutoKill(bool on) {
  cold_->autoKill = on;
  return *this;
}

Tween& Tween::SetCallback(Slot which, std::function<void()> fn) {
  // A killed tween accepts no new callbacks, as its own have been or will be released.
  if (!killed_) (*cold_).*which = std::move(fn);
  RefreshPlain();
  return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) { return SetCallback(&Cold::onStart, std::move(fn)); }
Tween& Tween::OnUpdate(std::function<void()> fn) { return SetCallback(&Cold::onUpdate, std::move(fn)); }
Tween& Tween::OnStepComplete(std::function<void()> fn) { return SetCallback(&Cold::onStepComplete, std::move(fn)); }
Tween& Tween::OnComplete(std::function<void()> fn) { return SetCallback(&Cold::onComplete, std::move(fn)); }
Tween& Tween::OnKill(std::function<void()> fn) { return SetCallback(&Cold::onKill, std::move(fn)); }

Object* Tween::target() const { return IsAlive() ? cold_->target : nullptr; }

// ---------------------------------------------------------------- state

float Tween::Duration(bool includeLoops) const {
  if (!includeLoops) return duration_;
  if (cold_->loops < 0) return std::numeric_limits<float>::infinity();
  return duration_ * static_cast<float>(cold_->loops);
}

float Tween::Elapsed(bool includeLoops) const {
  // On completion completedLoops_ already includes the last loop, so position_ must not be added.
  // Three loops of 2 seconds give 6, not 8.
  if (complete_) return includeLoops ? duration_ * static_cast<float>(completedLoops_) : duration_;
  return includeLoops ? duration_ * static_cast<float>(completedLoops_) + position_ : position_;
}

float Tween::EasedAt(float position, int loop) const {
  float d = duration_;
  float t = d > 0 ? position / d : 1.0f;
  // Odd Yoyo loops run mirrored: with duration 2 and position 0.5, loop 1 is evaluated at position
  // 1.5 and t = 0.75.
  if (loopType_ == LoopType::Yoyo && (loop & 1)) {
    position = d - position;
    t = 1 - t;
  }
  if (!plain_) {
    if (cold_->fn) return cold_->fn(position, d);
    if (cold_->curve) return cold_->curve->Evaluate(t);
    return detail::EaseInline(ease_, t, cold_->overshoot, cold_->period);
  }
  return detail::EaseInline(ease_, t, kEaseDefault, kEaseDefault);
}

void Tween::Render(float position, int loop) { Apply(EasedAt(position, loop), loop); }

void Tween::RenderCurrent() {
  // A completed tween counts all its loops, but the last one played has an index one lower. A
  // two-loop Yoyo must render loop 1, which ends at the start value; loop 2 would show the far
  // end.
  if (complete_)
    Render(duration_, std::max(0, completedLoops_ - 1));
  else
    Render(position_, completedLoops_);
}

void Tween::SetStateAt(float t) {
  if (duration_ <= 0 || t <= 0) {
    completedLoops_ = 0;
    position_ = t > 0 ? duration_ : 0;
    return;
  }
  float loopsDone = std::floor(t / duration_);
  // At or past the end, stay at the end of the last loop instead of the start of one that does not
  // exist. Otherwise duration 2 and t = 5 give two finished loops and position 1.
  if (cold_->loops >= 0 && loopsDone >= static_cast<float>(cold_->loops)) {
    completedLoops_ = cold_->loops - 1;
    position_ = duration_;
    return;
  }
  completedLoops_ = static_cast<int>(loopsDone);
  position_ = t - loopsDone * duration_;
}

// ---------------------------------------------------------------- callbacks and errors

namespace {
// Counts callbacks in progress, which may nest. The destructor lowers the count even when a
// callback throws.
struct FiringScope {
  int& depth;
  explicit FiringScope(int& d) : depth(d) { ++depth; }
  ~FiringScope() { --depth; }
};
}  // namespace

void Tween::Fire(Slot which) {
  if (quiet_) return;
  Cold& c = *cold_;
  auto& fn = c.*which;
  if (!fn) return;
  {
    FiringScope scope(c.firing);
    // If fn throws, the reset below is skipped, so HandleError can still see which callback
    // failed.
    c.firingSlot = which;
    fn();
  }
  c.firingSlot = nullptr;
  // Released after the kill so that callbacks holding handles to their own tween do not keep it forever.
  if (killed_ && c.firing == 0) ReleaseCallbacks();
}

template <class F>
void Tween::Guard(F&& f) {
  if (!Guarded("tween callback", std::forward<F>(f))) HandleError();
}

void Tween::HandleError() {
  Slot failed = cold_->firingSlot;
  cold_->firingSlot = nullptr;
  // The failing tween may be a child; the error ends the tween that was being stepped.
  if (killed_) {
    if (cold_->firing == 0) ReleaseCallbacks();
    return;
  }
  // The kill is guarded too, because onKill or a child may throw. onKill is left out if it was the
  // callback that failed.
  Guarded("tween callback", [&] { KillInternal(false, failed != &Cold::onKill); });
  if (cold_->firing == 0) ReleaseCallbacks();
}

// ---------------------------------------------------------------- stepping

void Tween::EnsureStarted() {
  if (started_) return;
  // Set before Startup and onStart, so that a callback reaching back into this tween does not
  // start it twice.
  started_ = true;
  delayDone_ = true;
  Startup();
  if (cold_->speedBased) {
    float speed = duration_;
    // A distance of 20 at speed 5 becomes 4 seconds. A speed of zero or less gives duration 0.
    duration_ = speed > 0 ? Distance() / speed : 0;
  }
  Fire(&Cold::onStart);
}

void Tween::Advance(float dt) {
  Guard([&] { AdvanceUnguarded(dt); });
}

void Tween::AdvanceUnguarded(float dt) {
  if (killed_) return;
  // Before the completion check: a completed tween kept for a restart must not outlive its target in the runner.
  if (life_ && !life_->alive) {
    KillSilently();
    return;
  }
  // A completed tween still moves when it runs backwards.
  if (!playing_ || (complete_ && !backwards_)) return;
  if (!delayDone_) {
    Cold& c = *cold_;
    c.elapsedDelay += dt;
    if (c.elapsedDelay < c.delay) return;
    // Time beyond the delay goes to the tween: with a delay of 0.5, 0.4 already waited and dt =
    // 0.2, the first step is 0.1.
    dt = c.elapsedDelay - c.delay;
    c.elapsedDelay = c.delay;
    delayDone_ = true;
  }
  if (!started_) {
    EnsureStarted();
    // onStart may have killed or paused the tween.
    if (killed_ || !playing_) return;
  }

  if (backwards_) {
    // Reopens the last loop at its end: three finished loops become loop index 2 at full duration.
    if (complete_) {
      complete_ = false;
      completedLoops_ = std::max(0, completedLoops_ - 1);
      position_ = duration_;
    }
    position_ -= dt;
    while (position_ < 0) {
      // At the very beginning there is no loop to borrow from, so playback stops there. Otherwise,
      // with duration 2, position -0.5 in loop 1 becomes 1.5 in loop 0.
      if (completedLoops_ == 0 || duration_ <= 0) {
        position_ = 0;
        playing_ = false;
        break;
      }
      --completedLoops_;
      position_ += duration_;
    }
    RenderCurrent();
    Fire(&Cold::onUpdate);
    return;
  }

  position_ += dt;
  int steps = 0;
  bool finished = false;
  if (position_ >= duration_) {
    // Subtracting a zero duration would never end the loop below. An endless tween therefore
    // counts one loop per step, and a finite one finishes at once.
    if (duration_ <= 0) {
      if (cold_->loops < 0) {
        ++completedLoops_;
        steps = 1;
        position_ = 0;
      } else {
        completedLoops_ = cold_->loops;
        position_ = duration_;
        finished = true;
      }
    } else {
      while (position_ >= duration_) {
        // The last loop keeps its position at the end instead of wrapping. Three loops of 1 second
        // given 3.5 seconds cross two boundaries and then finish, which yields three
        // onStepComplete calls.
        if (cold_->loops >= 0 && completedLoops_ + 1 >= cold_->loops) {
          completedLoops_ = cold_->loops;
          position_ = duration_;
          finished = true;
          break;
        }
        position_ -= duration_;
        ++completedLoops_;
        ++steps;
        if (steps <= kMaxBoundariesPerStep) {
          // Gets the index of the loop just ended and runs before the new position is rendered.
          LoopBoundary(completedLoops_ - 1);
          if (killed_) return;
        } else if (cold_->loops < 0) {
          // Drops the remaining whole loops in one go, so an endless tween leaves this loop on the
          // next test.
          position_ = std::fmod(position_, duration_);
        }
      }
    }
  }
  if (finished) complete_ = true;
  steady_ = !finished && plain_ && !customRender_;
  RenderCurrent();
  FireFinish(std::min(steps, kMaxBoundariesPerStep), finished);
}

// Fires onUpdate, then one onStepComplete per crossed loop plus one for the finish, then
// onComplete, and last the automatic kill. A kill in any of them stops the rest.
void Tween::FireFinish(int steps, bool finished) {
  {
    Fire(&Cold::onUpdate);
    if (killed_) return;
    for (int i = 0; i < steps + (finished ? 1 : 0); ++i) {
      Fire(&Cold::onStepComplete);
      if (killed_) return;
    }
    if (finished) {
      Fire(&Cold::onComplete);
      if (killed_) return;
    }
  }
  // A callback may have restarted the tween.
  if (finished && complete_ && cold_->autoKill && !nested_) KillInternal(false, true);
}

void Tween::JumpToEnd(bool fireComplete) {
  steady_ = false;
  EnsureStarted();
  if (killed_) return;
  delayDone_ = true;
  backwards_ = false;
  // An endless tween has no last loop, so the current one is counted as done and its end is
  // rendered.
  if (cold_->loops < 0)
    ++completedLoops_;
  else
    completedLoops_ = cold_->loops;
  position_ = duration_;
  complete_ = true;
  RenderCurrent();
  if (fireComplete) Fire(&Cold::onComplete);
}

void Tween::CompleteUnguarded(bool withCallbacks) {
  if (complete_) return;
  JumpToEnd(withCallbacks);
  // onKill fires here even when withCallbacks is false, which silences just onComplete.
  if (complete_ && cold_->autoKill && !killed_) KillInternal(false, true);
}

void Tween::KillInternal(bool complete, bool callbacks) {
  if (killed_) return;
  if (complete && !complete_) {
    JumpToEnd(callbacks);
    if (killed_) return;
  }
  // Set before the children and onKill run, so a Kill from within a callback returns at once.
  killed_ = true;
  playing_ = false;
  steady_ = false;
  if (cold_->runner) cold_->runner->MarkDirty();
  KillChildren(callbacks);
  if (callbacks) Fire(&Cold::onKill);
  // When the kill comes from one of this tween's own callbacks, Fire releases them once the
  // outermost call returns.
  if (cold_->firing == 0) ReleaseCallbacks();
}

void Tween::KillSilently() { KillInternal(false, false); }

void Tween::Detach() {
  killed_ = true;
  playing_ = false;
  cold_->runner = nullptr;
  DetachChildren();
  if (cold_->firing == 0) ReleaseCallbacks();
}

void Tween::GotoUnguarded(float t, bool andPlay) {
  steady_ = false;
  // Seeking counts the delay as served; t is measured from the start of the first loop.
  cold_->elapsedDelay = cold_->delay;
  delayDone_ = true;
  EnsureStarted();
  if (killed_) return;
  t = std::max(0.0f, t);
  bool finished = cold_->loops >= 0 && t >= Duration(true);
  if (finished) {
    completedLoops_ = cold_->loops;
    position_ = duration_;
  } else {
    SetStateAt(t);
  }
  complete_ = finished;
  playing_ = andPlay;
  RenderCurrent();
  // Loops jumped over fire no onStepComplete; reaching the end fires it once.
  FireFinish(0, finished);
}

void Tween::SeekAsChild(float t, bool forward) {
  if (killed_) return;
  if (!IsAlive()) {
    KillSilently();
    return;
  }
  // Not reached yet: leave the value alone, an earlier sibling may be driving the same property.
  if (forward && t < 0) return;
  if (!started_) {
    // Going backwards over a child that never started leaves nothing to undo.
    if (!forward) return;
    EnsureStarted();
    if (killed_) return;
  }
  float full = Duration(true);
  t = std::clamp(t, 0.0f, full);
  bool finished = t >= full;
  // A child already resting at its end is left alone, and the check below does the same at its
  // beginning, so it does not overwrite a sibling on the same property.
  if (complete_ && finished) return;
  if (!forward && !complete_ && t <= 0 && position_ <= 0 && completedLoops_ == 0) return;
  int before = complete_ ? cold_->loops : completedLoops_;
  bool wasComplete = complete_;
  if (finished) {
    completedLoops_ = cold_->loops;
    position_ = duration_;
  } else {
    SetStateAt(t);
  }
  complete_ = finished;
  int after = finished ? cold_->loops : completedLoops_;
  // The final loop gets no boundary work but does get its onStepComplete. Going from 0 to the end
  // of three loops runs boundaries 0 and 1 and fires three step callbacks.
  if (forward)
    for (int k = before; k < after - (finished ? 1 : 0) && k < before + kMaxBoundariesPerStep; ++k) {
      LoopBoundary(k);
      if (killed_) return;
    }
  RenderCurrent();
  Fire(&Cold::onUpdate);
  if (!forward || killed_) return;
  for (int k = before; k < after && k < before + kMaxBoundariesPerStep; ++k) {
    Fire(&Cold::onStepComplete);
    if (killed_) return;
  }
  if (finished && !wasComplete) Fire(&Cold::onComplete);
}

// ---------------------------------------------------------------- control

namespace {
void WarnNested(const char* what) {
  Log::Warning(std::string("a tween inside a sequence is controlled by its sequence; ") + what + " ignored");
}
}  // namespace

void Tween::Play() {
  if (killed_) return;
  if (nested_) return WarnNested("Play");
  playing_ = true;
}

void Tween::Pause() {
  if (killed_) return;
  if (nested_) return WarnNested("Pause");
  playing_ = false;
}

void Tween::TogglePause() { playing_ ? Pause() : Play(); }

void Tween::PlayBackwards() {
  if (killed_) return;
  if (nested_) return WarnNested("PlayBackwards");
  backwards_ = true;
  steady_ = false;
  playing_ = true;
}

void Tween::PlayForward() {
  if (killed_) return;
  if (nested_) return WarnNested("PlayForward");
  backwards_ = false;
  steady_ = false;
  playing_ = true;
}

void Tween::Restart(bool includeDelay) {
  if (killed_) return;
  if (nested_) return WarnNested("Restart");
  Guard([&] {
    steady_ = false;
    complete_ = false;
    backwards_ = false;
    playing_ = true;
    if (includeDelay) {
      delayDone_ = false;
      cold_->elapsedDelay = 0;
    }
    completedLoops_ = 0;
    position_ = 0;
    // A tween that has not started has written no value yet, so there is nothing to put back.
    if (started_) RenderRewound();
  });
}

void Tween::Rewind(bool includeDelay) {
  if (killed_) return;
  if (nested_) return WarnNested("Rewind");
  // Restart sets playing_, so the pause has to follow it.
  Restart(includeDelay);
  playing_ = false;
}

void Tween::Complete(bool withCallbacks) {
  if (killed_) return;
  if (nested_) return WarnNested("Complete");
  Guard([&] { CompleteUnguarded(withCallbacks); });
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  if (nested_) return WarnNested("Kill");
  Guard([&] { KillInternal(complete, true); });
}

void Tween::Goto(float t, bool andPlay) {
  if (killed_) return;
  if (nested_) return WarnNested("Goto");
  Guard([&] { GotoUnguarded(t, andPlay); });
}

void Tween::ManualUpdate(float dt, float unscaledDt) {
  if (killed_) return;
  if (nested_) return WarnNested("ManualUpdate");
  Advance((unscaled_ ? unscaledDt : dt) * timeScale * tw::globalTimeScale);
}

}  // namespace engine
