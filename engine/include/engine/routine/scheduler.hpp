#pragma once
// The engine's routine scheduler: wait queues resumed by the frame loop (F4 fixed steps, F9, F16).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/routine.hpp"

namespace engine {

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();
  RoutineHandle Start(Behaviour& host, Routine routine, const void* tag);
  void Stop(const std::shared_ptr<detail::RoutineState>& s);
  // Queues s on a wait of that kind; an Until / While wait takes its condition from a.
  void Suspend(const std::shared_ptr<detail::RoutineState>& s, WaitKind kind, double amount);
  void Suspend(const std::shared_ptr<detail::RoutineState>& s, const Awaitable& a);
  void ResumeUpdate();      // F9
  void ResumeFixed();       // F4, after each physics step
  void ResumeEndOfFrame();  // F16
  void StopAll();           // engine shutdown
  size_t WaitingCount() const { return update_.size() + fixed_.size() + endOfFrame_.size(); }
  void Resume(const std::shared_ptr<detail::RoutineState>& s);  // one step to the next suspension

  // For the routine machinery.
  void Attend(uint32_t slot) { hot_[slot].attention = true; }    // the resume takes its slow path
  uint32_t Rewait(uint32_t slot) { return ++hot_[slot].token; }  // drops the slot's queued wait
  void MarkForeignLives(uint32_t slot) { hot_[slot].foreignLives = true; }

 private:
  // A queue entry is valid while its token is the slot's: a new wait, a stop or the end bump it.
  struct Entry {
    std::coroutine_handle<detail::RoutinePromise> frame;
    uint32_t slot;
    uint32_t token;
  };
  // What a pass reads per entry, two to a cache line. A slot with entries holds its state, so its life and host
  // are alive for them.
  struct Hot {
    uint32_t token = 0;
    int frame = 0;
    WaitKind kind = WaitKind::NextFrame;
    bool done = false;
    bool foreignLives = false;  // some frame belongs to an object other than the host: check its life per resume
    bool running = false;
    bool attention = false;  // an error, a stop request or the end of the body: the resume's slow path
    const detail::Life* life = nullptr;
    Behaviour* host = nullptr;
  };
  // A state's slot counts the entries that point at it and holds the state while there are any. The state's id
  // is its slot with the slot's generation above it.
  struct Cold {
    std::shared_ptr<detail::RoutineState> hold;
    uint32_t queued = 0;
    uint32_t generation = 1;
    detail::RoutineState* state = nullptr;  // alive while queued, or while whoever resumes it holds it
    double start = 0;                       // of a timed wait
    double amount = 0;
  };
  struct Scratch {
    std::vector<Entry> list, keep;
  };
  friend void detail::Suspend(std::coroutine_handle<detail::RoutinePromise> h, WaitKind kind, double amount);
  friend struct Awaitable;
  // A suspension from frame, of the routine s in slot.
  // The fast paths: inline, defined and called in the scheduler's own unit only.
  inline void Suspend(const std::shared_ptr<detail::RoutineState>& s,
                      std::coroutine_handle<detail::RoutinePromise> frame, uint32_t slot, WaitKind kind, double amount);
  static constexpr uint32_t kNoSlot = ~0u;
  static uint32_t SlotOf(const detail::RoutineState& s) { return static_cast<uint32_t>(s.id); }
  void ResumeAll(std::vector<Entry>& queue, Scratch& scratch);
  inline void Resume(uint32_t slot, std::coroutine_handle<detail::RoutinePromise> frame);
  void ResumeSlow(detail::RoutineState& s);
  void Finish(detail::RoutineState& s, bool completed);
  void Unqueue(uint32_t slot);  // may free the slot's state
  inline void ResumeQueued(const Entry& e);
  void Prefetch(const std::vector<Entry>& list, size_t i) const;
  uint32_t handover_ = kNoSlot;  // resumed from a queue entry it may take over
  void FreeSlot(uint32_t slot);
  std::vector<Hot> hot_;
  std::vector<Cold> cold_;
  std::vector<uint32_t> freeSlots_;
  std::vector<Entry> update_, fixed_, endOfFrame_;
  std::vector<Entry> scratch_, keep_;
  Scratch fixedScratch_, endScratch_;
  void RemoveFromHost(detail::RoutineState& s);
};

}  // namespace engine
