#include "engine/routine/routine.hpp"

#include "../core/engine_internal.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace detail {

RoutineState::~RoutineState() = default;

Routine RoutinePromise::get_return_object() {
  return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

void RoutinePromise::unhandled_exception() {
  if (!state) throw;
  state->error = std::current_exception();
  state->attention = true;
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
  auto& p = h.promise();
  if (p.parent && p.state && !p.state->error) {
    p.state->current = p.parent;
    return p.parent;
  }
  if (p.state) p.state->attention = true;  // the body ended (or failed): the scheduler finishes it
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
  cp.parent = parent;
  if (pp.state) {
    pp.state->current = h_;
    if (cp.selfLife && cp.selfLife != pp.state->hostLife) pp.state->foreignLives = true;
  }
  return h_;
}

void RoutineHandle::Stop() {
  if (state_ && !state_->done) Engine::Current().Routines().Stop(state_);
}

void RoutineHandle::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) {
  auto& waiter = h.promise().state;
  if (!waiter) return;
  ++waiter->waitToken;
  state_->awaiters.push_back({waiter, waiter->waitToken});
}

bool Awaitable::await_ready() const {
  if (kind == WaitKind::Until) return predicate && predicate();
  if (kind == WaitKind::While) return !predicate || !predicate();
  return false;
}

void Awaitable::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) {
  auto& s = h.promise().state;
  if (!s) return;
  s->scheduler->Suspend(s, *this);
}

void detail::Suspend(std::coroutine_handle<RoutinePromise> h, WaitKind kind, double amount) {
  auto& s = h.promise().state;
  if (!s) return;
  s->scheduler->Suspend(s, kind, amount);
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
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  } else {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  }
  s->id = (static_cast<uint64_t>(slots_[slot].generation) << 32) | slot;
  s->top = routine.Release();
  s->current = s->top;
  s->host = &host;
  s->hostLife = host.LifeToken();
  s->scheduler = this;
  const auto& selfLife = s->top.promise().selfLife;
  s->foreignLives = selfLife && selfLife != s->hostLife;
  s->tag = tag;
  s->top.promise().state = s;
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
    for (auto& e : left) Unqueue(*e.state);
  }
}

void Scheduler::Unqueue(detail::RoutineState& s) {
  Slot& slot = SlotOf(s);
  if (--slot.queued != 0) return;
  auto last = std::move(slot.hold);  // frees s at the end if nothing else holds it
  if (s.done) FreeSlot(s);
}

// A routine that waits again at once hands its old entry's count to the new one: most resumes touch no slot.
// A pass walks thousands of states and frames spread over the heap: ask for the next ones ahead of time.
void Scheduler::Prefetch(const std::vector<Entry>& list, size_t i) {
  constexpr size_t kStateAhead = 8, kFrameAhead = 4;
  if (i + kStateAhead < list.size()) __builtin_prefetch(list[i + kStateAhead].state);
  if (i + kFrameAhead < list.size()) {
    const detail::RoutineState& ahead = *list[i + kFrameAhead].state;
    if (ahead.waitToken == list[i + kFrameAhead].token && ahead.current) __builtin_prefetch(ahead.current.address());
  }
}

void Scheduler::ResumeQueued(detail::RoutineState& s) {
  detail::RoutineState* outer = handover_;
  handover_ = &s;
  Resume(s);
  const bool handedOver = handover_ == nullptr;
  handover_ = outer;
  if (!handedOver) Unqueue(s);
}

void Scheduler::FreeSlot(detail::RoutineState& s) {
  const auto index = static_cast<uint32_t>(s.id);
  ++slots_[index].generation;
  freeSlots_.push_back(index);
}

void Scheduler::Resume(const std::shared_ptr<detail::RoutineState>& s) { Resume(*s); }

void Scheduler::Resume(detail::RoutineState& s) {
  if (s.done) return;
  if (!s.hostLife->alive || (s.foreignLives && !SelfAlive(s))) {
    Finish(s, false);
    return;
  }
  s.running = true;
  s.current.resume();
  s.running = false;
  if (!s.attention) [[likely]]
    return;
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
  Suspend(s, a.kind, a.amount);
}

void Scheduler::Suspend(const std::shared_ptr<detail::RoutineState>& s, WaitKind kind, double amount) {
  ++s->waitToken;
  double start = kind == WaitKind::Seconds       ? Time::timeAsDouble
                 : kind == WaitKind::RealSeconds ? Time::realtimeAsDouble
                                                 : 0;
  if (s.get() == handover_) {
    handover_ = nullptr;  // takes over the entry it was resumed from
  } else {
    Slot& slot = SlotOf(*s);
    if (slot.queued++ == 0) slot.hold = s;
  }
  Entry e{s.get(), s->waitToken, start, amount, Time::frameCount, kind};
  switch (kind) {
    case WaitKind::FixedStep:
      fixed_.push_back(std::move(e));
      break;
    case WaitKind::EndOfFrame:
      endOfFrame_.push_back(std::move(e));
      break;
    default:
      update_.push_back(std::move(e));
      break;
  }
}

void Scheduler::Stop(const std::shared_ptr<detail::RoutineState>& s) {
  if (!s || s->done) return;
  if (s->running) {
    s->stopRequested = true;
    s->attention = true;
    return;
  }
  // An outer routine awaiting inline may be running while this inner one is asked to stop: same state.
  Finish(*s, false);
}

bool Scheduler::Valid(const Entry& e) const {
  return !e.state->done && e.state->waitToken == e.token && e.state->hostLife->alive;
}

// The caller keeps s alive: a queue entry, a handle or the host's list it is about to leave.
void Scheduler::Finish(detail::RoutineState& s, bool completed) {
  if (s.done) return;
  s.done = true;
  auto top = s.top;
  s.top = {};
  s.current = {};
  if (s.host && s.hostLife->alive) RemoveFromHost(s);
  if (SlotOf(s).queued == 0) FreeSlot(s);
  if (top) top.destroy();
  if (completed) {
    auto waiters = std::move(s.awaiters);
    for (auto& w : waiters)
      if (!w.state->done && w.state->waitToken == w.token) Resume(*w.state);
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
    Entry& e = scratch_[i];
    detail::RoutineState& s = *e.state;
    if (!Valid(e)) {
      Unqueue(s);
      continue;
    }
    if (s.host->IsDestroying()) {
      keep.push_back(e);
      continue;
    }
    bool ready = false;
    switch (e.kind) {
      case WaitKind::Seconds:
        ready = Time::frameCount > e.frame && Time::timeAsDouble - e.start >= e.amount - 1e-7;
        break;
      case WaitKind::RealSeconds:
        ready = Time::frameCount > e.frame && Time::realtimeAsDouble - e.start >= e.amount - 1e-7;
        break;
      case WaitKind::NextFrame:
        ready = Time::frameCount > e.frame;
        break;
      case WaitKind::Until:
      case WaitKind::While: {
        // The condition may read the object whose member the routine is: test it only while that object lives.
        if (!SelfAlive(s)) {
          Finish(s, false);
          Unqueue(s);
          continue;
        }
        bool holds = false;  // no condition: Until waits forever, While not at all
        if (s.predicate &&
            !Guarded([&] { return RoutineLabel("wait condition", s); }, [&] { holds = s.predicate(); })) {
          Finish(s, false);
          Unqueue(s);
          continue;
        }
        ready = e.kind == WaitKind::Until ? holds : !holds;
        break;
      }
      default:
        break;
    }
    if (ready) {
      ResumeQueued(s);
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
    Entry& e = list[i];
    detail::RoutineState& s = *e.state;
    if (!Valid(e)) {
      Unqueue(s);
      continue;
    }
    if (s.host->IsDestroying()) {
      keep.push_back(e);
      continue;
    }
    ResumeQueued(s);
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
    Finish(*e.state, false);
    Unqueue(*e.state);
  }
}

}  // namespace engine
