#include "engine/routine/routine.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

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

// Slot 0 stands for no object. Taken when a member routine is created, given back when its frame ends.
class LifeTable {
 public:
  uint32_t Hold(const std::shared_ptr<Life>& life) {
    if (!life) return 0;
    if (free_.empty()) {
      lives_.push_back(life);
      free_.reserve(lives_.size());  // so giving it back never allocates
      return static_cast<uint32_t>(lives_.size() - 1);
    }
    const uint32_t i = free_.back();
    free_.pop_back();
    lives_[i] = life;
    return i;
  }
  void Drop(uint32_t i) noexcept {
    lives_[i].reset();
    free_.push_back(i);
  }
  const Life* At(uint32_t i) const { return lives_[i].get(); }

 private:
  std::vector<std::shared_ptr<Life>> lives_ = std::vector<std::shared_ptr<Life>>(1);
  std::vector<uint32_t> free_;
};

LifeTable& Lives() {
  static auto* lives = new LifeTable;  // frames may end after every other static
  return *lives;
}
}  // namespace

uint32_t HoldLife(const std::shared_ptr<Life>& life) { return Lives().Hold(life); }
void DropLife(uint32_t index) noexcept { Lives().Drop(index); }
const Life* LifeAt(uint32_t index) { return Lives().At(index); }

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
  if (!scheduler) throw;
  scheduler->StateOf(slot).error = std::current_exception();
  scheduler->Attend(slot);
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
  auto& p = h.promise();
  if (!p.scheduler) return std::noop_coroutine();
  RoutineState& s = p.scheduler->StateOf(p.slot);
  if (p.parent && !s.error) {
    s.current = p.parent;
    return p.parent;
  }
  p.scheduler->Attend(p.slot);  // the body ended (or failed): the scheduler finishes it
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
  cp.scheduler = pp.scheduler;
  cp.slot = pp.slot;
  cp.parent = parent;
  if (pp.scheduler) {
    detail::RoutineState& s = pp.scheduler->StateOf(pp.slot);
    s.current = h_;
    const detail::Life* life = detail::LifeAt(cp.life);
    if (life && life != s.hostLife.get()) pp.scheduler->MarkForeignLives(pp.slot);
  }
  return h_;
}

void RoutineHandle::Stop() {
  if (state_ && !state_->done) Engine::Current().Routines().Stop(state_);
}

void RoutineHandle::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) {
  auto& p = h.promise();
  if (!p.scheduler) return;
  state_->awaiters.push_back({p.scheduler->StateOf(p.slot).shared_from_this(), p.scheduler->Rewait(p.slot)});
}

bool Awaitable::await_ready() const {
  if (kind == WaitKind::Until) return predicate && predicate();
  if (kind == WaitKind::While) return !predicate || !predicate();
  return false;
}

void Awaitable::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) {
  auto& p = h.promise();
  if (!p.scheduler) return;
  if (kind == WaitKind::Until || kind == WaitKind::While) p.scheduler->StateOf(p.slot).predicate = predicate;
  p.scheduler->Suspend(h, p.slot, kind, amount);
}

void detail::Suspend(std::coroutine_handle<RoutinePromise> h, WaitKind kind, double amount) {
  auto& p = h.promise();
  if (!p.scheduler) return;
  p.scheduler->Suspend(h, p.slot, kind, amount);
}

namespace Wait {
Awaitable Until(std::function<bool()> c) { return {WaitKind::Until, 0, std::move(c)}; }
Awaitable While(std::function<bool()> c) { return {WaitKind::While, 0, std::move(c)}; }
}  // namespace Wait

// ---------------------------------------------------------------- Scheduler

namespace {
// In the resuming record once anything was queued on the queue in pass: no wait matches it, so none takes over
// its entry.
constexpr WaitKind kQueuedInPass = static_cast<WaitKind>(0xff);
}  // namespace

constexpr uint32_t Scheduler::PlainNextFrame() { return std::bit_cast<uint32_t>(Hot::Gate{}); }
constexpr uint32_t Scheduler::PlainSeconds() { return std::bit_cast<uint32_t>(Hot::Gate{WaitKind::Seconds}); }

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
  const detail::Life* selfLife = detail::LifeAt(s->top.promise().life);
  Hot& hot = hot_[slot];
  hot.gate.kind = WaitKind::NextFrame;
  hot.gate.running = hot.gate.attention = false;
  hot.gate.foreignLives = (selfLife && selfLife != s->hostLife.get()) || host.IsDestroying();
  hot.life = s->hostLife.get();
  cold_[slot].state = s.get();
  s->tag = tag;
  auto& promise = s->top.promise();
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
    const uint32_t index = h.promise().life;
    if (!index) continue;
    const detail::Life* life = detail::LifeAt(index);
    if (life != host && !life->alive) return false;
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

// Also from the host's destructor, which may run under another engine than the one that started its routines.
void Scheduler::HostLeaving(Behaviour& host) {
  for (const auto& s : host.routines_)
    if (!s->done && s->scheduler == this) MarkForeignLives(SlotOf(*s));
}

// A host deleted without its routines stopped (outside the destruction pass): they end at their next turn, so their
// frames and slots are not lost and their handles stop saying they run.
void Scheduler::HostGone(uint32_t slot) {
  Finish(*cold_[slot].state, false);
  Unqueue(slot);
}

void Scheduler::Unqueue(uint32_t slot) {
  Cold& c = cold_[slot];
  if (--c.queued != 0) return;
  auto last = std::move(c.hold);  // frees the state at the end if nothing else holds it
  if (last->done) FreeSlot(slot);
}

void Scheduler::FreeSlot(uint32_t slot) {
  ++cold_[slot].generation;
  freeSlots_.push_back(slot);
}

void Scheduler::Resume(const std::shared_ptr<detail::RoutineState>& s) {
  if (!s->done) Resume(SlotOf(*s), s->current);
}

// frame is the routine's innermost one; the caller keeps the state alive. Not from a queue: its waits are queued
// anew.
void Scheduler::Resume(uint32_t slot, std::coroutine_handle<detail::RoutinePromise> frame) {
  Hot& hot = hot_[slot];
  if (cold_[slot].state->done) return;
  if (!hot.life->alive || (hot.gate.foreignLives && !SelfAlive(*cold_[slot].state))) {
    Finish(*cold_[slot].state, false);
    return;
  }
  const detail::Resuming outer = EnterNested();
  hot.gate.running = true;
  frame.resume();
  Hot& after = hot_[slot];  // the body may have started routines and moved the slots
  after.gate.running = false;
  LeaveNested(outer);
  if (!after.gate.attention) return;
  ResumeSlow(*cold_[slot].state);
}

// A resume or a pass inside the body of the routine a pass is resuming: that routine stays running meanwhile,
// for a stop to see.
detail::Resuming Scheduler::EnterNested() {
  const detail::Resuming outer = detail::resuming;
  if (outer.slot < hot_.size()) hot_[outer.slot].gate.running = true;
  detail::resuming.slot = detail::Resuming::kIdle;
  return outer;
}

void Scheduler::LeaveNested(const detail::Resuming& outer) {
  detail::resuming = outer;
  if (outer.slot < hot_.size()) {
    Hot& hot = hot_[outer.slot];
    hot.gate.running = false;
    if (hot.gate.attention) detail::resuming.slot = kStopping;  // stopped meanwhile
  }
  if (queuedInPass_) detail::resuming.kind = kQueuedInPass;
}

// After a pass run inside a body during another pass: its queue was swapped out empty when it began, so anything
// on it now was queued during it.
void Scheduler::RestorePass(int queue, bool queued) {
  passQueue_ = queue;
  queuedInPass_ = queued || (queue >= 0 && !QueueFor(static_cast<detail::Queue>(queue)).empty());
}

// The routine of a live, ready entry *in of a queue's pass list, whose wait is the one in detail::resuming. If
// it waits on that queue again, its new entry goes back in the pass list at out, behind the ones before it: the
// order a queue from scratch would have. It keeps its token and the count of its slot. A wait takes the entry
// over only while nothing else has been queued on that queue and the routine is neither stopped nor failed, so
// the check after the resume is one compare. Returns where the next rewritten entry goes.
Scheduler::Entry* Scheduler::ResumeEntry(const Entry* in, Entry* out) {
  detail::Resuming& r = detail::resuming;
  r.slot = in->slot;
  in->frame.resume();
  if (r.slot == detail::Resuming::kTaken) [[likely]] {
    // in's token, which a wait that takes the entry over keeps; the pass list is the pass's own, so *in is intact
    out->frame = r.frame;
    out->slot = in->slot;
    out->token = in->token;
    return out + 1;
  }
  return AfterEntry(in->slot, out);
}

// The same while the entries before it kept their places: the entry is rewritten where it is, and true says so.
bool Scheduler::ResumeInPlace(Entry* in) {
  detail::Resuming& r = detail::resuming;
  r.slot = in->slot;
  in->frame.resume();
  if (r.slot == detail::Resuming::kTaken) [[likely]] {
    in->frame = r.frame;  // its slot and token stay
    return true;
  }
  AfterEntry(in->slot, in);
  return false;
}

// The same for an entry of the update pass on another wait than the pass's record holds.
Scheduler::Entry* Scheduler::ResumeEntryAs(WaitKind kind, const Entry* in, Entry* out) {
  detail::Resuming& r = detail::resuming;
  if (!queuedInPass_) r.kind = kind;
  out = ResumeEntry(in, out);
  r.kind = queuedInPass_ ? kQueuedInPass : WaitKind::NextFrame;
  return out;
}

// The rest of the cases after an entry's resume: the routine waits elsewhere, ended, failed or was stopped.
[[gnu::noinline]] Scheduler::Entry* Scheduler::AfterEntry(uint32_t slot, Entry* out) {
  detail::Resuming& r = detail::resuming;
  const bool unqueue = r.slot != detail::Resuming::kHandedOver;
  r.slot = detail::Resuming::kIdle;  // not running any more, for a stop to see
  if (hot_[slot].gate.attention) ResumeSlow(*cold_[slot].state);
  if (unqueue) Unqueue(slot);
  return out;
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
  Suspend(s->current, SlotOf(*s), a.kind, a.amount);
}

void Scheduler::Suspend(const std::shared_ptr<detail::RoutineState>& s, WaitKind kind, double amount) {
  Suspend(s->current, SlotOf(*s), kind, amount);
}

void Scheduler::Suspend(std::coroutine_handle<detail::RoutinePromise> frame, uint32_t slot, WaitKind kind,
                        double amount) {
  Hot& hot = hot_[slot];
  if (hot.gate.attention) return;  // stopped or failed: whoever resumed it finishes it
  if (kind == WaitKind::Seconds || kind == WaitKind::RealSeconds) {
    Cold& c = cold_[slot];
    c.amount = amount;
    c.start = kind == WaitKind::Seconds ? Time::timeAsDouble : Time::realtimeAsDouble;
  }
  detail::Resuming& r = detail::resuming;
  if (r.slot == slot) {
    // the routine a pass is resuming: this wait takes over the entry it was resumed from
    if (r.kind != kQueuedInPass && detail::QueueOf(kind) == detail::QueueOf(r.kind)) {
      hot.gate.kind = kind;
      r.slot = detail::Resuming::kTaken;
      r.frame = frame;
      return;
    }
    r.slot = detail::Resuming::kHandedOver;
  } else {
    Cold& c = cold_[slot];
    if (c.queued++ == 0) c.hold = c.state->shared_from_this();
  }
  const uint32_t token = ++hot.token;
  hot.gate.kind = kind;
  const detail::Queue q = detail::QueueOf(kind);
  if (q == detail::kUpdateQueue) NoteUpdateWait();
  QueueFor(q).push_back({frame, slot, token});
  if (q == passQueue_) {
    queuedInPass_ = true;
    r.kind = kQueuedInPass;
  }
}

void Scheduler::Stop(const std::shared_ptr<detail::RoutineState>& s) {
  if (!s || s->done || s->stopRequested) return;  // a stop requested while it runs ends it when its step does
  const uint32_t slot = SlotOf(*s);
  Hot& hot = hot_[slot];
  detail::Resuming& r = detail::resuming;
  if (hot.gate.running || r.slot == slot) {
    s->stopRequested = true;
    hot.gate.attention = true;
    if (r.slot == slot) r.slot = kStopping;  // its next wait must not take its entry over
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

// The next order of a queue: survivors first, then the entries rewritten in place, then the ones added while
// resuming. The lists are swapped, not copied, in a steady pass, and kept between passes: a steady set of waiters
// allocates nothing.
void Scheduler::Finalize(std::vector<Entry>& queue, std::vector<Entry>& list, size_t rewritten,
                         std::vector<Entry>& keep) {
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(rewritten), list.end());
  if (keep.empty() && queue.empty()) {
    std::swap(queue, list);
  } else {
    keep.insert(keep.end(), list.begin(), list.end());
    keep.insert(keep.end(), queue.begin(), queue.end());
    std::swap(queue, keep);
  }
  keep.clear();
  list.clear();
}

// Every entry taken from a queue is either kept, rewritten or unqueued, after its resume: a routine that waits
// again is queued anew first, so its state never drops to no holder between frames.
void Scheduler::ResumeUpdate() {
  if (update_.empty()) return;
  std::vector<Entry>& list = updateScratch_.list;
  std::vector<Entry>& keep = updateScratch_.keep;
  list.clear();
  keep.clear();
  std::swap(list, update_);  // entries added while resuming go to update_ and wait for a later frame
  const detail::Resuming outer = EnterNested();
  const int outerQueue = passQueue_;
  const bool outerQueued = queuedInPass_;
  passQueue_ = detail::kUpdateQueue;
  queuedInPass_ = false;
  detail::resuming.kind = WaitKind::NextFrame;
  const int frame = Time::frameCount;
  const size_t fresh = updateFrame_ == frame ? std::min(updateFresh_, list.size()) : list.size();
  updateFrame_ = frame;  // whatever waits from now on waits for a later frame
  updateFresh_ = 0;
  Entry* const entries = list.data();
  Entry* out = UpdatePass(entries, entries + fresh);
  const size_t older = keep.size();  // kept from before this frame
  for (Entry* in = entries + fresh; in != entries + list.size(); ++in) out = ResumeUpdateEntry(in, out, true);
  RestorePass(outerQueue, outerQueued);
  LeaveNested(outer);
  Finalize(update_, list, static_cast<size_t>(out - entries), keep);
  updateFresh_ = older;
}

void Scheduler::NoteUpdateWait() {
  if (updateFrame_ == Time::frameCount) return;
  updateFrame_ = Time::frameCount;
  updateFresh_ = update_.size();
}

// Resumes the ready routines of [in, end), entries from earlier frames in a list nothing adds to during the pass,
// and rewrites the entries of those that wait again from the start of it. Apart, so the loop keeps what it needs
// in registers.
[[gnu::noinline]] Scheduler::Entry* Scheduler::UpdatePass(Entry* in, Entry* const end) {
  static_assert(offsetof(Hot, gate) == sizeof(uint32_t) && std::endian::native == std::endian::little);
  // Until an entry leaves its place (kept waiting or dropped), one that waits again is rewritten where it is:
  // only its frame can change.
  for (; in != end; ++in) {
    const Hot& hot = hot_[in->slot];
    uint64_t head;
    std::memcpy(&head, &hot, sizeof head);
    const uint64_t plain = in->token | uint64_t{PlainNextFrame()} << 32;
    if (head == plain) [[likely]] {
      if (ResumeInPlace(in)) [[likely]]
        continue;
      break;
    }
    // the other cases read the entry anew: kept from above, its slot costs the common case a register copy
    Entry* again = in;
    asm("" : "+r"(again));
    if (UpdateEntry(head ^ plain, again, again) == again) break;
  }
  if (in == end) return end;
  Entry* out = in;
  while (++in != end) {
    const Hot& hot = hot_[in->slot];
    // The common case inline: a live entry of a routine on NextFrame, with no flag up. The token and the gate
    // are tested as one word.
    uint64_t head;
    std::memcpy(&head, &hot, sizeof head);
    const uint64_t plain = in->token | uint64_t{PlainNextFrame()} << 32;
    if (head == plain) [[likely]] {
      out = ResumeEntry(in, out);
    } else {
      out = UpdateEntry(head ^ plain, in, out);
    }
  }
  return out;
}

// An entry of the update pass from an earlier frame off the NextFrame fast path; diff: its token and gate word
// against the plain NextFrame one.
[[gnu::always_inline]] inline Scheduler::Entry* Scheduler::UpdateEntry(uint64_t diff, const Entry* in, Entry* out) {
  if (diff == uint64_t{PlainSeconds() ^ PlainNextFrame()} << 32)
    return ResumeSecondsEntry(in, out);  // the next most common, mostly still waiting
  return ResumeUpdateEntry(in, out, false);
}

// A live entry of the update pass from an earlier frame on a scaled wait, with no flag up.
[[gnu::always_inline]] inline Scheduler::Entry* Scheduler::ResumeSecondsEntry(const Entry* in, Entry* out) {
  // read through in, not copied: a copy costs the NextFrame loop beside it a register shuffle per entry
  const uint32_t slot = in->slot;
  const Cold& c = cold_[slot];
  if (Time::timeAsDouble - c.start < c.amount - 1e-7) {
    updateScratch_.keep.push_back(*in);
    return out;
  }
  return ResumeEntryAs(WaitKind::Seconds, in, out);
}

// Any other entry of the update pass; sameFrame: it was queued in this frame.
Scheduler::Entry* Scheduler::ResumeUpdateEntry(const Entry* in, Entry* out, bool sameFrame) {
  const Entry e = *in;
  std::vector<Entry>& keep = updateScratch_.keep;
  const Hot& hot = hot_[e.slot];
  if (hot.token != e.token) {
    Unqueue(e.slot);
    return out;
  }
  if (!hot.life->alive) {
    HostGone(e.slot);
    return out;
  }
  if (hot.life->object->IsDestroying()) {
    keep.push_back(e);
    return out;
  }
  bool ready = false;
  switch (hot.gate.kind) {
    case WaitKind::NextFrame:
      ready = !sameFrame;
      break;
    case WaitKind::Seconds:
      ready = !sameFrame && Time::timeAsDouble - cold_[e.slot].start >= cold_[e.slot].amount - 1e-7;
      break;
    case WaitKind::RealSeconds:
      ready = !sameFrame && Time::realtimeAsDouble - cold_[e.slot].start >= cold_[e.slot].amount - 1e-7;
      break;
    case WaitKind::Until:
    case WaitKind::While: {
      detail::RoutineState& s = *cold_[e.slot].state;
      const WaitKind kind = hot.gate.kind;
      // The condition may read the object whose member the routine is: test it only while that object lives.
      if (!SelfAlive(s)) {
        Finish(s, false);
        Unqueue(e.slot);
        return out;
      }
      bool holds = false;  // no condition: Until waits forever, While not at all
      if (s.predicate && !Guarded([&] { return RoutineLabel("wait condition", s); }, [&] { holds = s.predicate(); })) {
        Finish(s, false);
        Unqueue(e.slot);
        return out;
      }
      ready = kind == WaitKind::Until ? holds : !holds;
      break;
    }
    default:
      break;
  }
  if (!ready) {
    keep.push_back(e);
    return out;
  }
  if (hot.gate.foreignLives && !SelfAlive(*cold_[e.slot].state)) {
    Finish(*cold_[e.slot].state, false);
    Unqueue(e.slot);
    return out;
  }
  return ResumeEntryAs(hot.gate.kind, in, out);
}

void Scheduler::ResumeAll(detail::Queue q, Scratch& scratch) {
  std::vector<Entry>& queue = QueueFor(q);
  if (queue.empty()) return;
  std::vector<Entry>& list = scratch.list;
  std::vector<Entry>& keep = scratch.keep;
  list.clear();
  keep.clear();
  std::swap(list, queue);
  const detail::Resuming outer = EnterNested();
  const int outerQueue = passQueue_;
  const bool outerQueued = queuedInPass_;
  passQueue_ = q;
  queuedInPass_ = false;
  const WaitKind kind = q == detail::kFixedQueue ? WaitKind::FixedStep : WaitKind::EndOfFrame;
  detail::resuming.kind = kind;
  // a live entry with no flag up, token and gate as one word (as in UpdatePass)
  const uint64_t plain = uint64_t{std::bit_cast<uint32_t>(Hot::Gate{kind})} << 32;
  Entry* const entries = list.data();
  Entry* const end = entries + list.size();
  Entry* in = entries;
  for (; in != end; ++in) {  // in place, as in UpdatePass
    const Hot& hot = hot_[in->slot];
    uint64_t head;
    std::memcpy(&head, &hot, sizeof head);
    if (head == (in->token | plain)) [[likely]] {
      if (ResumeInPlace(in)) [[likely]]
        continue;
      break;
    }
    Entry* again = in;  // read anew, as in UpdatePass
    asm("" : "+r"(again));
    if (ResumeStepEntry(again, again, keep) == again) break;
  }
  Entry* out = in;
  if (in != end) {
    while (++in != end) {
      const Hot& hot = hot_[in->slot];
      uint64_t head;
      std::memcpy(&head, &hot, sizeof head);
      if (head == (in->token | plain)) [[likely]]
        out = ResumeEntry(in, out);
      else
        out = ResumeStepEntry(in, out, keep);
    }
  }
  RestorePass(outerQueue, outerQueued);
  LeaveNested(outer);
  Finalize(queue, list, static_cast<size_t>(out - entries), keep);
}

// Any other entry of a fixed-step or end-of-frame pass.
Scheduler::Entry* Scheduler::ResumeStepEntry(const Entry* in, Entry* out, std::vector<Entry>& keep) {
  const Entry e = *in;
  const Hot& hot = hot_[e.slot];
  if (hot.token != e.token) {
    Unqueue(e.slot);
    return out;
  }
  if (!hot.life->alive) {
    HostGone(e.slot);
    return out;
  }
  if (hot.gate.foreignLives) {
    if (hot.life->object->IsDestroying()) {
      keep.push_back(e);
      return out;
    }
    if (!SelfAlive(*cold_[e.slot].state)) {
      Finish(*cold_[e.slot].state, false);
      Unqueue(e.slot);
      return out;
    }
  }
  return ResumeEntry(in, out);
}

void Scheduler::ResumeFixed() { ResumeAll(detail::kFixedQueue, fixedScratch_); }

void Scheduler::ResumeEndOfFrame() { ResumeAll(detail::kEndOfFrameQueue, endScratch_); }

void Scheduler::StopAll() {
  std::vector<Entry> all;
  for (auto* queue : {&update_, &fixed_, &endOfFrame_}) {
    all.insert(all.end(), queue->begin(), queue->end());
    queue->clear();
  }
  updateFrame_ = -1;
  for (auto& e : all) {
    Finish(*cold_[e.slot].hold, false);
    Unqueue(e.slot);
  }
}

}  // namespace engine
