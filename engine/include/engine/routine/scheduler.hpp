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

 private:
  // A raw pointer checked by the state's wait token: the state stays alive while any entry points at it.
  struct Entry {
    detail::RoutineState* state;
    uint64_t token;
    double start;
    double amount;
    int frame;
    WaitKind kind;
  };
  struct Scratch {
    std::vector<Entry> list, keep;
  };
  bool Valid(const Entry& e) const;
  void ResumeAll(std::vector<Entry>& queue, Scratch& scratch);
  void Resume(detail::RoutineState& s);
  void Finish(detail::RoutineState& s, bool completed);
  // A state's slot counts the entries that point at it and holds the state while there are any. The state's id
  // is its slot with the slot's generation above it.
  struct Slot {
    std::shared_ptr<detail::RoutineState> hold;
    uint32_t queued = 0;
    uint32_t generation = 1;
  };
  Slot& SlotOf(const detail::RoutineState& s) { return slots_[static_cast<uint32_t>(s.id)]; }
  void Unqueue(detail::RoutineState& s);  // may free s
  void ResumeQueued(detail::RoutineState& s);
  static void Prefetch(const std::vector<Entry>& list, size_t i);
  detail::RoutineState* handover_ = nullptr;  // resumed from a queue entry it may take over
  void FreeSlot(detail::RoutineState& s);
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<Entry> update_, fixed_, endOfFrame_;
  std::vector<Entry> scratch_, keep_;
  Scratch fixedScratch_, endScratch_;
  void RemoveFromHost(detail::RoutineState& s);
};

}  // namespace engine
