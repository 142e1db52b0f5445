#pragma once
// The engine's routine scheduler: wait queues resumed by the frame loop (F4 fixed steps, F9, F16).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/routine.hpp"

namespace engine {

class Scheduler {
 public:
  RoutineHandle Start(Behaviour& host, Routine routine, const void* tag);
  void Stop(const std::shared_ptr<detail::RoutineState>& s);
  void Suspend(const std::shared_ptr<detail::RoutineState>& s, const Awaitable& a);
  void ResumeUpdate();      // F9
  void ResumeFixed();       // F4, after each physics step
  void ResumeEndOfFrame();  // F16
  void StopAll();           // engine shutdown
  size_t WaitingCount() const { return update_.size() + fixed_.size() + endOfFrame_.size(); }
  void Resume(const std::shared_ptr<detail::RoutineState>& s);  // one step to the next suspension

 private:
  struct Entry {
    std::shared_ptr<detail::RoutineState> state;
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
  void Finish(const std::shared_ptr<detail::RoutineState>& s, bool completed);
  std::vector<Entry> update_, fixed_, endOfFrame_;
  std::vector<Entry> scratch_, keep_;
  Scratch fixedScratch_, endScratch_;
  void RemoveFromHost(detail::RoutineState& s);
  uint64_t nextId_ = 0;
};

}  // namespace engine
