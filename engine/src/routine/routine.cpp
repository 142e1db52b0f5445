#include "engine/routine/routine.hpp"

#include <algorithm>

#include "../core/engine_internal.hpp"
#include "engine/core/time.hpp"
#include "engine/routine/scheduler.hpp"

namespace engine {

namespace detail {

RoutineState::~RoutineState() = default;

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;  // the sanitizer checks each frame as its own allocation
#else
constexpr bool kPoolFrames = true;
#endif

// Free lists by 16-byte size class, never given back: the engine runs routines on one thread.
class FramePool {
 public:
  static constexpr std::size_t kGrain = 16, kLargest = 1024, kBlock = 32 * 1024;
  void* Take(std::size_t size) {
    Free*& head = free_[(size + kGrain - 1) / kGrain];
    if (!head) Refill(head, (size + kGrain - 1) / kGrain * kGrain);
    Free* f = head;
    head = f->next;
    return f;
  }
  void Give(void* frame, std::size_t size) {
    Free*& head = free_[(size + kGrain - 1) / kGrain];
    auto* f = static_cast<Free*>(frame);
    f->next = head;
    head = f;
  }

 private:
  struct Free {
    Free* next;
  };
  static void Refill(Free*& head, std::size_t bytes) {
    const std::size_t n = std::max<std::size_t>(1, kBlock / bytes);
    char* block = static_cast<char*>(::operator new(n* bytes));
    // linked in address order, so routines started one after another have neighbouring frames
    for (std::size_t i = n; i-- > 0;) {
      auto* f = reinterpret_cast<Free*>(block + i * bytes);
      f->next = head;
      head = f;
    }
  }
  Free* free_[kLargest / kGrain + 1] = {};
};

FramePool& Frames() {
  static auto* pool = new FramePool;  // outlives every static that may still hold a routine
  return *pool;
}
}  // namespace

void* RoutinePromise::operator new(std::size_t size) {
  if (!kPoolFrames || size > FramePool::kLargest) return ::operator new(size);
  return Frames().Take(size);
}

void RoutinePromise::operator delete(void* frame, std::size_t size) noexcept {
  if (!kPoolFrames || size > FramePool::kLargest) {
    ::operator delete(frame);
    return;
  }
  Frames().Give(frame, size);
}

Routine RoutinePromise::get_return_object() {
  return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

void RoutinePromise::unhandled_exception() {
  if (!state) throw;
  state->error = std::current_exception();
  scheduler->Attend(slot);
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
  auto& p = h.promise();
  if (p.parent && p.state && !p.state->error) {
    p.state->current = p.parent;
    return p.parent;
  }
  if (p.state) p.scheduler->Attend(p.slot);  // the body ended (or failed): the scheduler finishes it
  return std::noop_coroutine();
}

}  // namespace detail

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
  auto& pp = parent.promise();
  auto& cp = h_.promise();
  cp.state = pp.state;
  cp.scheduler = pp.scheduler;
  cp.slot = pp.slot;
  cp.parent = parent;
  if (pp.state) {
    pp.state->current = h_;
    if (cp.selfLife && cp.selfLife != pp.state->hostLife) pp.scheduler->MarkForeignLives(pp.slot);
  }
  return h_;
}

void RoutineHandle::Stop() {
  if (state_ && !state_->done) Engine::Current().Routines().Stop(state_);
}

void RoutineHandle::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) {
  auto& p = h.promise();
  if (!p.state) return;
  state_->awaiters.push_back({p.state, p.scheduler->Rewait(p.slot)});
}

bool Awaitable::await_ready() const {
  if (kind == WaitKind::Until) return predicate && predicate();
  if (kind == WaitKind::While) return !predicate || !predicate();
  return false;
}

void Awaitable::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) {
  auto& p = h.promise();
  if (!p.state) return;
  if (kind == WaitKind::Until || kind == WaitKind::While) p.state->predicate = predicate;
  p.scheduler->Suspend(p.state, h, p.slot, kind, amount);
}

void detail::Suspend(std::coroutine_handle<RoutinePromise> h, WaitKind kind, double amount) {
  auto& p = h.promise();
  if (!p.scheduler) return;
  p.scheduler->Suspend(p.state, h, p.slot, kind, amount);
}

namespace Wait {
Awaitable Until(std::function<bool()> c) { return {WaitKind::Until, 0, std::move(c)}; }
Awaitable While(std::function<bool()> c) { return {WaitKind::While, 0, std::move(c)}; }
}  // namespace Wait

// ---------------------------------------------------------------- Scheduler

RoutineHandle Scheduler::Start(Behaviour& host, Routine routine, const void* tag) {
  auto s = std::make_shared<detail::RoutineState>();
  uint32_t slot;
  if (freeSlots_.empty()) {
    slot = static_cast<uint32_t>(hot_.size());
    hot_.emplace_back();
    cold_.emplace_back();
  } else {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  }
  s->id = (static_cast<uint64_t>(cold_[slot].generation) << 32) | slot;
  s->top = routine.Release();
  s->current = s->top;
  s->host = &host;
  s->hostLife = host.LifeToken();
  s->scheduler = this;
  const auto& selfLife = s->top.promise().selfLife;
  Hot& hot = hot_[slot];
  hot.kind = WaitKind::NextFrame;
  hot.done = hot.running = hot.attention = false;
  hot.foreignLives = selfLife && selfLife != s->hostLife;
  hot.life = s->hostLife.get();
  hot.host = &host;
  cold_[slot].state = s.get();
  s->tag = tag;
  auto& promise = s->top.promise();
  promise.state = s;
  promise.scheduler = this;
  promise.slot = slot;
  s->hostIndex = host.routines_.size();
  host.routines_.push_back(s);
  RoutineHandle handle(s);
  Resume(s);
  return handle;
}

namespace {
// "routine of Hero 'hero'"; the host is read only while it lives.
std::string RoutineLabel(std::string_view what, const detail::RoutineState& s) {
  bool alive = s.hostLife && s.hostLife->alive && s.host;
  return CallbackLabel(what, alive ? s.host->GetType() : Behaviour::StaticType(), alive ? s.host : nullptr);
}

// The host's own life is checked by the caller: a member routine of the host skips it.
bool SelfAlive(const detail::RoutineState& s) {
  const detail::Life* host = s.hostLife.get();
  for (auto h = s.current; h; h = h.promise().parent) {
    const detail::Life* life = h.promise().selfLife.get();
    if (life && life != host && !life->alive) return false;
  }
  return true;
}
}  // namespace

Scheduler::~Scheduler() {
  // Entries left by a shutdown without StopAll only release their states, as the frames may need the engine.
  for (auto* queue : {&update_, &fixed_, &endOfFrame_}) {
    std::vector<Entry> left = std::move(*queue);
    for (auto& e : left) Unqueue(e.slot);
  }
}

void Scheduler::Unqueue(uint32_t slot) {
  Cold& c = cold_[slot];
  if (--c.queued != 0) return;
  auto last = std::move(c.hold);  // frees the state at the end if nothing else holds it
  if (last->done) FreeSlot(slot);
}

// A pass walks thousands of frames spread over the heap: ask for the next ones ahead of time. A prefetch never
// faults, so a frame that has ended since its entry was queued does no harm.
void Scheduler::Prefetch(const std::vector<Entry>& list, size_t i) const {
  constexpr size_t kSlotAhead = 8, kFrameAhead = 4;
  if (i + kSlotAhead < list.size()) __builtin_prefetch(&hot_[list[i + kSlotAhead].slot]);
  if (i + kFrameAhead < list.size()) __builtin_prefetch(list[i + kFrameAhead].frame.address());
}

// A routine that waits again at once hands its old entry's count to the new one: most resumes touch no count.
void Scheduler::ResumeQueued(const Entry& e) {
  const uint32_t outer = handover_;
  handover_ = e.slot;
  Resume(e.slot, e.frame);
  const bool handedOver = handover_ == kNoSlot;
  handover_ = outer;
  if (!handedOver) Unqueue(e.slot);
}

void Scheduler::FreeSlot(uint32_t slot) {
  ++cold_[slot].generation;
  freeSlots_.push_back(slot);
}

void Scheduler::Resume(const std::shared_ptr<detail::RoutineState>& s) {
  if (!s->done) Resume(SlotOf(*s), s->current);
}

// frame is the routine's innermost one; the caller keeps the state alive.
void Scheduler::Resume(uint32_t slot, std::coroutine_handle<detail::RoutinePromise> frame) {
  Hot& hot = hot_[slot];
  if (hot.done) return;
  if (!hot.life->alive || (hot.foreignLives && !SelfAlive(*cold_[slot].state))) {
    Finish(*cold_[slot].state, false);
    return;
  }
  hot.running = true;
  frame.resume();
  Hot& after = hot_[slot];  // the body may have started routines and moved the slots
  after.running = false;
  if (!after.attention) [[likely]]
    return;
  ResumeSlow(*cold_[slot].state);
}

void Scheduler::ResumeSlow(detail::RoutineState& s) {
  if (s.error) {
    Guarded([&] { return RoutineLabel("routine", s); }, [&] { std::rethrow_exception(s.error); });
    Finish(s, false);
    return;
  }
  if (s.top.done()) {
    Finish(s, true);
    return;
  }
  if (s.stopRequested) Finish(s, false);
}

void Scheduler::Suspend(const std::shared_ptr<detail::RoutineState>& s, const Awaitable& a) {
  if (a.kind == WaitKind::Until || a.kind == WaitKind::While) s->predicate = a.predicate;
  Suspend(s, s->current, SlotOf(*s), a.kind, a.amount);
}

void Scheduler::Suspend(const std::shared_ptr<detail::RoutineState>& s, WaitKind kind, double amount) {
  Suspend(s, s->current, SlotOf(*s), kind, amount);
}

void Scheduler::Suspend(const std::shared_ptr<detail::RoutineState>& s,
                        std::coroutine_handle<detail::RoutinePromise> frame, uint32_t slot, WaitKind kind,
                        double amount) {
  Hot& hot = hot_[slot];
  const uint32_t token = ++hot.token;
  hot.kind = kind;
  hot.frame = Time::frameCount;
  if (kind == WaitKind::Seconds || kind == WaitKind::RealSeconds) [[unlikely]] {
    Cold& c = cold_[slot];
    c.amount = amount;
    c.start = kind == WaitKind::Seconds ? Time::timeAsDouble : Time::realtimeAsDouble;
  }
  if (slot == handover_) {
    handover_ = kNoSlot;  // takes over the entry it was resumed from
  } else {
    Cold& c = cold_[slot];
    if (c.queued++ == 0) c.hold = s;
  }
  const Entry e{frame, slot, token};
  switch (kind) {
    case WaitKind::FixedStep:
      fixed_.push_back(e);
      break;
    case WaitKind::EndOfFrame:
      endOfFrame_.push_back(e);
      break;
    default:
      update_.push_back(e);
      break;
  }
}

void Scheduler::Stop(const std::shared_ptr<detail::RoutineState>& s) {
  if (!s || s->done) return;
  Hot& hot = hot_[SlotOf(*s)];
  if (hot.running) {
    s->stopRequested = true;
    hot.attention = true;
    return;
  }
  // An outer routine awaiting inline may be running while this inner one is asked to stop: same state.
  Finish(*s, false);
}

// The caller keeps s alive: a queue entry, a handle or the host's list it is about to leave.
void Scheduler::Finish(detail::RoutineState& s, bool completed) {
  if (s.done) return;
  s.done = true;
  const uint32_t slot = SlotOf(s);
  Hot& hot = hot_[slot];
  hot.done = true;
  ++hot.token;  // its queued entries are stale now
  auto top = s.top;
  s.top = {};
  s.current = {};
  if (s.host && s.hostLife->alive) RemoveFromHost(s);
  if (cold_[slot].queued == 0) FreeSlot(slot);
  if (top) top.destroy();
  if (completed) {
    auto waiters = std::move(s.awaiters);
    for (auto& w : waiters) {
      detail::RoutineState& waiter = *w.state;
      if (!waiter.done && hot_[SlotOf(waiter)].token == w.token) Resume(SlotOf(waiter), waiter.current);
    }
  }
  s.awaiters.clear();
}

void Scheduler::RemoveFromHost(detail::RoutineState& s) {
  auto& list = s.host->routines_;
  size_t i = s.hostIndex;
  if (i >= list.size() || list[i].get() != &s) return;
  if (i + 1 != list.size()) {
    list[i] = std::move(list.back());
    list[i]->hostIndex = i;
  }
  list.pop_back();
}

// Every entry taken from a queue is either kept or unqueued, after its resume: a routine that suspends again is
// queued anew first, so its state never drops to no holder between frames.
void Scheduler::ResumeUpdate() {
  if (update_.empty()) return;
  scratch_.clear();
  std::swap(scratch_, update_);
  // entries added while resuming go to update_ and wait for a later frame
  std::vector<Entry>& keep = keep_;
  keep.clear();
  for (size_t i = 0; i < scratch_.size(); ++i) {
    Prefetch(scratch_, i);
    const Entry e = scratch_[i];
    const Hot& hot = hot_[e.slot];
    if (hot.token != e.token || !hot.life->alive) {
      Unqueue(e.slot);
      continue;
    }
    if (hot.host->IsDestroying()) {
      keep.push_back(e);
      continue;
    }
    bool ready = false;
    switch (hot.kind) {
      case WaitKind::Seconds:
        ready = Time::frameCount > hot.frame && Time::timeAsDouble - cold_[e.slot].start >= cold_[e.slot].amount - 1e-7;
        break;
      case WaitKind::RealSeconds:
        ready =
            Time::frameCount > hot.frame && Time::realtimeAsDouble - cold_[e.slot].start >= cold_[e.slot].amount - 1e-7;
        break;
      case WaitKind::NextFrame:
        ready = Time::frameCount > hot.frame;
        break;
      case WaitKind::Until:
      case WaitKind::While: {
        detail::RoutineState& s = *cold_[e.slot].state;
        const WaitKind kind = hot.kind;
        // The condition may read the object whose member the routine is: test it only while that object lives.
        if (!SelfAlive(s)) {
          Finish(s, false);
          Unqueue(e.slot);
          continue;
        }
        bool holds = false;  // no condition: Until waits forever, While not at all
        if (s.predicate &&
            !Guarded([&] { return RoutineLabel("wait condition", s); }, [&] { holds = s.predicate(); })) {
          Finish(s, false);
          Unqueue(e.slot);
          continue;
        }
        ready = kind == WaitKind::Until ? holds : !holds;
        break;
      }
      default:
        break;
    }
    if (ready) {
      ResumeQueued(e);
    } else {
      keep.push_back(e);
    }
  }
  // keep suspension order: survivors first, then entries added during this pass
  if (!keep.empty()) {
    keep.insert(keep.end(), update_.begin(), update_.end());
    std::swap(update_, keep);
  }
  keep.clear();
  scratch_.clear();
}

void Scheduler::ResumeFixed() { ResumeAll(fixed_, fixedScratch_); }

void Scheduler::ResumeEndOfFrame() { ResumeAll(endOfFrame_, endScratch_); }

// The queue is swapped with a list kept from the previous pass, so a steady set of waiters allocates nothing.
void Scheduler::ResumeAll(std::vector<Entry>& queue, Scratch& scratch) {
  if (queue.empty()) return;
  std::vector<Entry>& list = scratch.list;
  std::vector<Entry>& keep = scratch.keep;
  list.clear();
  keep.clear();
  std::swap(list, queue);
  for (size_t i = 0; i < list.size(); ++i) {
    Prefetch(list, i);
    const Entry e = list[i];
    const Hot& hot = hot_[e.slot];
    if (hot.token != e.token || !hot.life->alive) {
      Unqueue(e.slot);
      continue;
    }
    if (hot.host->IsDestroying()) {
      keep.push_back(e);
      continue;
    }
    ResumeQueued(e);
  }
  // survivors first, then entries added while resuming
  if (!keep.empty()) {
    keep.insert(keep.end(), queue.begin(), queue.end());
    std::swap(queue, keep);
  }
  keep.clear();
  list.clear();
}

void Scheduler::StopAll() {
  std::vector<Entry> all;
  for (auto* queue : {&update_, &fixed_, &endOfFrame_}) {
    all.insert(all.end(), queue->begin(), queue->end());
    queue->clear();
  }
  for (auto& e : all) {
    Finish(*cold_[e.slot].hold, false);
    Unqueue(e.slot);
  }
}

}  // namespace engine
