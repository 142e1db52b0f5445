#pragma once
// Routines: C++20 coroutines hosted by behaviours.
//  - StartRoutine runs the body synchronously to its first suspension.
//  - A routine stops when its host is destroyed, when the host's object becomes inactive in the hierarchy, by
//    handle, by StopAllRoutines, or when the object whose member function it is dies. Disabling the host
//    component does not stop it.
//  - co_await Routine runs the child inline; co_await RoutineHandle waits for a routine hosted elsewhere.
// With g++ 12, write routines as member or free functions (not lambdas), take parameters by value and keep
// co_await out of larger expressions.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

class Routine;
class RoutineHandle;

class Scheduler;

namespace detail {
struct RoutinePromise;

// What a queue pass reads (the wait token, the wait, the flags) is the scheduler's, in a dense array by slot.
struct RoutineState : std::enable_shared_from_this<RoutineState> {
  std::shared_ptr<Life> hostLife;
  Behaviour* host = nullptr;
  std::coroutine_handle<RoutinePromise> current;  // innermost frame of the inline chain
  Scheduler* scheduler = nullptr;
  uint64_t id = 0;  // the scheduler's slot, with the slot's generation above it
  bool done = false;
  bool stopRequested = false;
  std::coroutine_handle<RoutinePromise> top;
  const void* tag = nullptr;
  size_t hostIndex = 0;             // position in the host's routine list, for constant-time removal
  std::function<bool()> predicate;  // of the current Until / While wait
  std::exception_ptr error;
  struct Awaiter {
    std::shared_ptr<RoutineState> state;
    uint32_t token;
  };
  std::vector<Awaiter> awaiters;  // routines waiting for this one to complete
  ~RoutineState();
};

// The lives of the objects whose member functions are routines, held by index so a frame stays small.
uint32_t HoldLife(const std::shared_ptr<Life>& life);
void DropLife(uint32_t index) noexcept;
const Life* LifeAt(uint32_t index);

struct RoutinePromise {
  // A pass resumes thousands of frames: the promise is kept to what a suspension needs, so a small routine's
  // frame fits one cache line.
  Scheduler* scheduler = nullptr;  // set when started
  uint32_t slot = ~0u;
  uint32_t life = 0;  // member coroutine of an Object: stop when it dies (0: none)
  std::coroutine_handle<RoutinePromise> parent;

  // Frames come from pools by size: a pass walks them densely, and a warm pool starts routines without malloc.
  static void* operator new(std::size_t size);
  static void operator delete(void* frame, std::size_t size) noexcept;

  RoutinePromise() = default;
  template <class Self, class... A>
  explicit RoutinePromise(Self& self, A&...) {
    // a requires-test rather than is_base_of: g++ 12 instantiates this while the class may still be incomplete
    if constexpr (requires { self.LifeToken(); }) life = HoldLife(self.LifeToken());
  }
  RoutinePromise(const RoutinePromise&) = delete;
  RoutinePromise& operator=(const RoutinePromise&) = delete;
  ~RoutinePromise() {
    if (life) DropLife(life);
  }

  Routine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();
};
}  // namespace detail

class Routine {
 public:
  using promise_type = detail::RoutinePromise;
  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();
  bool Valid() const { return static_cast<bool>(h_); }

  // co_await child: runs inline on the same host, with the same stop.
  bool await_ready() const noexcept { return !h_; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent);
  void await_resume() const noexcept {}

  std::coroutine_handle<promise_type> Release() {
    auto h = h_;
    h_ = {};
    return h;
  }

 private:
  std::coroutine_handle<promise_type> h_;
};

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const { return state_ && !state_->done; }
  void Stop();
  explicit operator bool() const { return state_ != nullptr; }
  const std::shared_ptr<detail::RoutineState>& State() const { return state_; }
  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a.state_ == b.state_; }

  // co_await handle: resumes synchronously when that routine completes; if it is stopped instead, the awaiter
  // stays suspended until its own host stops it.
  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(std::coroutine_handle<detail::RoutinePromise> h);
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<detail::RoutineState> state_;
};

enum class WaitKind : uint8_t { Seconds, RealSeconds, NextFrame, FixedStep, EndOfFrame, Until, While };

namespace detail {
// Queues the routine of h on its scheduler (no engine lookup).
void Suspend(std::coroutine_handle<RoutinePromise> h, WaitKind kind, double amount);

enum Queue : uint8_t { kUpdateQueue, kFixedQueue, kEndOfFrameQueue };
constexpr Queue QueueOf(WaitKind kind) {
  return kind == WaitKind::FixedStep ? kFixedQueue : kind == WaitKind::EndOfFrame ? kEndOfFrameQueue : kUpdateQueue;
}

// The routine a queue pass is resuming, while its body runs. When it waits again on that queue, its entry is
// rewritten in place; a wait of the same kind says so here without a call into the scheduler.
struct Resuming {
  static constexpr uint32_t kIdle = ~0u - 1;        // outside such a resume (a frame never started has ~0u)
  static constexpr uint32_t kHandedOver = ~0u - 2;  // it waits on another queue: that entry holds the slot now
  static constexpr uint32_t kTaken = ~0u - 3;       // it waits on the same queue, from frame
  uint32_t slot = kIdle;                            // the routine's, until it waits
  WaitKind kind = WaitKind::NextFrame;              // of the entry it was resumed from
  std::coroutine_handle<RoutinePromise> frame;      // its innermost frame, once taken
};
inline Resuming resuming;  // routines run on the engine's one thread
}  // namespace detail

// A wait on time, frames or steps: a plain value, awaited without an allocation.
struct TimedWait {
  WaitKind kind;
  float amount = 0;
  constexpr bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const { detail::Suspend(h, kind, amount); }
  void await_resume() const noexcept {}
};

// A wait for the next frame, fixed step or end of frame: empty, so it takes no room in the frame.
template <WaitKind K>
struct StepWait {
  constexpr bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const {
    detail::Resuming& r = detail::resuming;
    if (h.promise().slot == r.slot && r.kind == K) [[likely]] {
      r.slot = detail::Resuming::kTaken;
      r.frame = h;
      return;
    }
    detail::Suspend(h, K, 0);
  }
  void await_resume() const noexcept {}
  constexpr operator TimedWait() const { return {K, 0}; }  // NOLINT: the same wait
};

// Any wait, conditions included.
struct Awaitable {
  WaitKind kind;
  double amount = 0;
  std::function<bool()> predicate;
  Awaitable(WaitKind k, double a, std::function<bool()> p) : kind(k), amount(a), predicate(std::move(p)) {}
  Awaitable(TimedWait w) : kind(w.kind), amount(w.amount) {}  // NOLINT: a timed wait is a wait
  template <WaitKind K>
  Awaitable(StepWait<K>) : kind(K) {}  // NOLINT: a step wait is a wait
  bool await_ready() const;
  void await_suspend(std::coroutine_handle<detail::RoutinePromise> h);
  void await_resume() const noexcept {}
};

namespace Wait {
constexpr TimedWait Seconds(float scaledSeconds) { return {WaitKind::Seconds, scaledSeconds}; }
constexpr TimedWait RealSeconds(float unscaledSeconds) { return {WaitKind::RealSeconds, unscaledSeconds}; }
constexpr StepWait<WaitKind::NextFrame> NextFrame() { return {}; }
constexpr StepWait<WaitKind::FixedStep> FixedStep() { return {}; }
constexpr StepWait<WaitKind::EndOfFrame> EndOfFrame() { return {}; }
Awaitable Until(std::function<bool()> condition);
Awaitable While(std::function<bool()> condition);
}  // namespace Wait

}  // namespace engine
