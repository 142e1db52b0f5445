// The frame loop: one Step runs the phases F0..F16 in order.
#include <algorithm>
#include <chrono>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine_internal.hpp"

namespace engine {

namespace {
const char* PhaseName(Phase p) {
  switch (p) {
    case Phase::Platform:
      return "platform";
    case Phase::FixedPre:
      return "fixed step";
    case Phase::FixedTweens:
      return "fixed-step tweens";
    case Phase::FixedPhysics:
      return "physics";
    case Phase::Messages:
      return "messages";
    case Phase::UIInput:
      return "UI input";
    case Phase::Tweens:
      return "tweens";
    case Phase::Animation:
      return "animation";
    case Phase::Effects:
      return "effects";
    case Phase::LateTweens:
      return "late tweens";
    case Phase::Layout:
      return "layout";
    case Phase::Render:
      return "render";
    case Phase::EndOfFrame:
      return "end of frame";
  }
  // Reached only by a value without a case above.
  return "frame";
}
}  // namespace

void Engine::RunPhase(Phase p) {
  auto it = impl_->hooks.find(p);
  if (it == impl_->hooks.end() || !it->second || it->second->empty()) return;
  std::shared_ptr<const std::vector<Impl::Hook>> hooks = it->second;  // stays valid if a hook edits the list
  // Each hook has a guard of its own, labelled for example "physics hook"; the label is built by a
  // callable, not up front for each call.
  for (auto& h : *hooks) Guarded([p] { return std::string(PhaseName(p)) + " hook"; }, h.fn);
}

namespace {
// Time of the previous real-clock Step; a steady clock does not jump when the system time is set.
std::chrono::steady_clock::time_point g_lastReal;
bool g_realStarted = false;

// F9, after the routines.
void FireInvokeTimers(Engine::Impl& impl) {
  auto& invokes = impl.invokes;
  if (invokes.empty()) return;
  // The margin absorbs rounding in the summed time: a timer due at 1.0 fires at 0.99999995.
  const double now = Time::timeAsDouble + 1e-7;
  std::erase_if(invokes, [](const Engine::Impl::InvokeTimer& t) { return !t.life->alive; });
  // Holds one entry per timer, so each fires at most once a frame. A repeating timer whose next
  // due time is still in the past fires again in the next frame.
  std::vector<std::pair<double, uint64_t>> due;  // (due time, sequence): fire order
  for (auto& t : invokes)
    if (now >= t.due) due.emplace_back(t.due, t.seq);
  std::sort(due.begin(), due.end());
  for (auto& [when, seq] : due) {
    // Looked up again for each call: a call may cancel, add or destroy timers.
    auto it = std::find_if(invokes.begin(), invokes.end(),
                           [seq = seq](const Engine::Impl::InvokeTimer& t) { return t.seq == seq; });
    if (it == invokes.end()) continue;
    if (!it->life->alive) {
      invokes.erase(it);
      continue;
    }
    Behaviour* target = it->target;
    // Copied because erasing the timer, or the call itself, can invalidate the entry.
    std::string method = it->method;
    // Updated before the call, so the method sees its timer already removed or moved on. Counting
    // from the old due time keeps the rhythm: due 1.0 at rate 0.5, fired at 1.01, is next due at
    // 1.5. The minimum of 1e-4 lets a rate of 0 advance too.
    if (it->rate < 0)
      invokes.erase(it);
    else
      it->due += std::max(it->rate, 1e-4);
    if (target->IsDestroying()) continue;
    // A name the target's method table does not know is skipped without an error.
    if (auto fn = target->Methods().Find(method)) GuardedCallback("Invoke " + method, *target, [&] { fn(target, {}); });
  }
}

}  // namespace

void Engine::DeliverApplicationPause() {
  auto& impl = *impl_;
  if (impl.pauseRequests.empty()) return;
  // Taken out first, so a request made by a callback waits for the next frame.
  auto requests = std::move(impl.pauseRequests);
  impl.pauseRequests.clear();
  for (bool paused : requests) {
    // Only changes are delivered: while running, requests of true, true, false cause two rounds of
    // callbacks, not three.
    if (paused == impl.paused) continue;
    impl.paused = paused;
    // Life tokens are kept because one receiver may destroy another before its turn.
    std::vector<std::pair<Behaviour*, std::shared_ptr<detail::Life>>> receivers;
    for (auto* sd : impl.scenes.LoadedInFindOrder())
      for (auto* root : sd->roots)
        for (auto* b : root->GetComponentsInChildren<Behaviour>(false)) receivers.emplace_back(b, b->LifeToken());
    for (auto& [b, life] : receivers)
      if (life->alive && !b->IsDestroying())
        GuardedCallback("OnApplicationPause", *b, [b = b, paused] { b->OnApplicationPause(paused); });
  }
}

void Engine::FixedPhase() {
  auto& impl = *impl_;
  impl.fixedAccumulator += Time::deltaTime;
  const double fixed = Time::fixedDeltaTime;
  // A step of zero or less would never drain the accumulator, and the loop below would not end.
  if (fixed <= 0) return;
  float savedDelta = Time::deltaTime;
  // Steps at 0.02 with frames of 1/60 s: the first frame reaches only 0.0167 and runs none, the
  // next five run one each. The sixth lands on 0.02 itself, where the margin keeps rounding from
  // delaying the step.
  while (impl.fixedAccumulator + 1e-7 >= fixed) {
    impl.fixedAccumulator -= fixed;
    Time::inFixedTimeStep = true;
    impl.fixedTime += fixed;
    Time::fixedTime = static_cast<float>(impl.fixedTime);
    // Code inside the step reads the step length as deltaTime; the frame's value is back before
    // the destroy pass.
    Time::deltaTime = static_cast<float>(fixed);
    RunPhase(Phase::FixedPre);
    Lifecycle::Dispatch<&Behaviour::FixedUpdate>(impl.lists[1], "FixedUpdate");
    RunPhase(Phase::FixedTweens);
    RunPhase(Phase::FixedPhysics);
    impl.scheduler.ResumeFixed();
    Time::inFixedTimeStep = false;
    Time::deltaTime = savedDelta;
    // Runs after each step, so what one step queued for destruction is handled before the next.
    Lifecycle::RunDestroyPass();
  }
  // The margin above can leave a remainder slightly below zero.
  if (impl.fixedAccumulator < 0) impl.fixedAccumulator = 0;
}

// Advances the clock once and then runs the phases in a fixed order; later phases rely on what
// earlier ones did, so moving one changes what game code sees within a frame.
void Engine::Step() {
  auto& impl = *impl_;
  // F0 clock
  double unscaled;
  if (config_.virtualClock) {
    // Virtual frames all last 1/target seconds however long they really take, and a target of 0 or
    // less counts as 60.
    int target = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
    unscaled = 1.0 / target;
  } else {
    auto now = std::chrono::steady_clock::now();
    // The first real frame has no predecessor to measure from and is taken as 1/60 s.
    unscaled = g_realStarted ? std::chrono::duration<double>(now - g_lastReal).count() : 1.0 / 60;
    g_lastReal = now;
    g_realStarted = true;
  }
  // A negative scale counts as 0, so game time never runs backwards.
  double scale = std::max(0.0f, Time::timeScale);
  // Limits the jump after a long stall: with a maximum of 0.1 and scale 0.5, a frame of 0.5 s
  // advances game time by 0.05, unscaled time by 0.1 and real time by 0.5.
  double clamped = std::min(unscaled, static_cast<double>(Time::maximumDeltaTime));
  double delta = clamped * scale;
  Time::frameCount++;
  Time::unscaledDeltaTime = static_cast<float>(clamped);
  Time::deltaTime = static_cast<float>(delta);
  Time::unscaledTimeAsDouble += clamped;
  Time::timeAsDouble += delta;
  Time::realtimeAsDouble += unscaled;
  // The floats are copied from double sums, since adding small steps to a growing float loses
  // precision.
  Time::unscaledTime = static_cast<float>(Time::unscaledTimeAsDouble);
  Time::time = static_cast<float>(Time::timeAsDouble);
  Time::realtimeSinceStartup = static_cast<float>(Time::realtimeAsDouble);
  // Starts at the first delta, then moves a fifth of the way to each new one.
  Time::smoothDeltaTime =
      Time::smoothDeltaTime == 0 ? Time::deltaTime : Time::smoothDeltaTime * 0.8f + Time::deltaTime * 0.2f;
  // F1 platform
  RunPhase(Phase::Platform);
  DeliverApplicationPause();
  // F2 scenes
  impl.scenes.ApplyQueued();
  // F3 start
  Lifecycle::StartPass(impl);
  // F4 fixed
  FixedPhase();
  // F5 messages
  if (!impl.posted.empty()) {
    // Taken out first, so what a delivery posts waits for the next frame.
    auto posted = std::move(impl.posted);
    impl.posted.clear();
    for (auto& fn : posted) Guarded("posted delivery", fn);
  }
  RunPhase(Phase::Messages);
  // F6 second start checkpoint, UI input
  Lifecycle::StartPass(impl);
  RunPhase(Phase::UIInput);
  // F7 update
  Lifecycle::Dispatch<&Behaviour::Update>(impl.lists[0], "Update");
  // F8 tweens
  RunPhase(Phase::Tweens);
  // F9 routines, then Invoke timers
  impl.scheduler.ResumeUpdate();
  FireInvokeTimers(impl);
  // F10 animation, F11 effects
  RunPhase(Phase::Animation);
  RunPhase(Phase::Effects);
  // F12 late
  Lifecycle::Dispatch<&Behaviour::LateUpdate>(impl.lists[2], "LateUpdate");
  RunPhase(Phase::LateTweens);
  // F13 destroy
  Lifecycle::RunDestroyPass();
  // F14 layout, F15 render
  RunPhase(Phase::Layout);
  RunPhase(Phase::Render);
  // F16 end of frame
  impl.scheduler.ResumeEndOfFrame();
  RunPhase(Phase::EndOfFrame);
  // A second pass for what layout, rendering and the end-of-frame work queued for destruction.
  Lifecycle::RunDestroyPass();
  // Slots of departed behaviours stay null until here, where no list is being walked and positions
  // may shift.
  impl.CompactLists();
}

void Engine::RunFrames(int n) {
  for (int i = 0; i < n && !quit_; ++i) Step();
}

// The condition is tested before each frame, so one already true runs none, and once more after
// the last frame or a quit. With maxFrames 0 it is still asked once.
bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames && !quit_; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

}  // namespace engine
