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
  void Attend(uint32_t slot) { hot_[slot].gate.attention = true; }  // the resume takes its slow path
  uint32_t Rewait(uint32_t slot) { return ++hot_[slot].token; }     // drops the slot's queued wait
  void MarkForeignLives(uint32_t slot) { hot_[slot].gate.foreignLives = true; }
  // The host is being destroyed: its routines' resumes take the paths that check it.
  void HostLeaving(Behaviour& host);
  detail::RoutineState& StateOf(uint32_t slot) { return *cold_[slot].state; }  // while its body runs

 private:
  // A queue entry is valid while its token is the slot's: a new wait elsewhere, a stop or the end bump it.
  struct Entry {
    std::coroutine_handle<detail::RoutinePromise> frame;
    uint32_t slot;
    uint32_t token;
  };
  // What a pass reads per entry, four to a cache line. A slot with entries holds its state, so its life and host
  // are alive for them.
  struct Hot {
    uint32_t token = 0;
    // The wait and what sends its resume down the slow path, tested as one word. A NextFrame wait with no flag
    // up is all zero, so the update pass tests the token and the gate against the entry's token alone.
    struct Gate {
      // A wait kind, held as its difference from NextFrame.
      struct Kind {
        uint8_t bits = 0;
        constexpr Kind(WaitKind k = WaitKind::NextFrame)  // NOLINT: assigned and read as a kind
            : bits(static_cast<uint8_t>(static_cast<uint8_t>(k) ^ static_cast<uint8_t>(WaitKind::NextFrame))) {}
        constexpr operator WaitKind() const {  // NOLINT: as above
          return static_cast<WaitKind>(bits ^ static_cast<uint8_t>(WaitKind::NextFrame));
        }
      };
      Kind kind;
      // Some frame belongs to an object other than the host, or the host is being destroyed: check the lives per
      // resume. Without it, the host lives and is not being destroyed: a queued resume reads no life.
      bool foreignLives = false;
      bool attention = false;  // an error, a stop request or the end of the body: the resume's slow path
      // Resumed outside a pass, or a pass's routine while a resume nested in its body runs. The routine a pass
      // is resuming is the one in detail::resuming, without this.
      bool running = false;
    } gate;
    const detail::Life* life = nullptr;  // the host's, whose object is the host
  };
  static_assert(sizeof(Hot) == 16 && sizeof(Hot::Gate) == sizeof(uint32_t));
  static constexpr uint32_t PlainNextFrame();  // the gate of a NextFrame wait with no flag up
  static constexpr uint32_t PlainSeconds();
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
  // A suspension from frame, of the routine in slot.
  inline void Suspend(std::coroutine_handle<detail::RoutinePromise> frame, uint32_t slot, WaitKind kind, double amount);
  static constexpr uint32_t kNoSlot = ~0u;
  static uint32_t SlotOf(const detail::RoutineState& s) { return static_cast<uint32_t>(s.id); }
  std::vector<Entry>& QueueFor(detail::Queue q) {
    return q == detail::kFixedQueue ? fixed_ : q == detail::kUpdateQueue ? update_ : endOfFrame_;
  }
  // A stop request for the routine a pass is resuming, while its body runs: its waits are not queued.
  static constexpr uint32_t kStopping = detail::Resuming::kTaken - 1;
  // The fast paths: inline, defined and called in the scheduler's own unit only.
  inline Entry* ResumeEntry(const Entry* in, Entry* out);
  inline bool ResumeInPlace(Entry* in);
  Entry* ResumeEntryAs(WaitKind kind, const Entry* in, Entry* out);
  Entry* AfterEntry(uint32_t slot, Entry* out);
  detail::Resuming EnterNested();
  void LeaveNested(const detail::Resuming& outer);
  void RestorePass(int queue, bool queued);
  Entry* UpdatePass(Entry* in, Entry* end);
  Entry* ResumeUpdateEntry(const Entry* in, Entry* out, bool sameFrame);
  Entry* ResumeSecondsEntry(const Entry* in, Entry* out);
  Entry* UpdateEntry(uint64_t diff, const Entry* in, Entry* out);
  void NoteUpdateWait();
  static void Finalize(std::vector<Entry>& queue, std::vector<Entry>& list, size_t rewritten, std::vector<Entry>& keep);
  inline void ResumeAll(detail::Queue q, Scratch& scratch);
  Entry* ResumeStepEntry(const Entry* in, Entry* out, std::vector<Entry>& keep);
  void Resume(uint32_t slot, std::coroutine_handle<detail::RoutinePromise> frame);
  void ResumeSlow(detail::RoutineState& s);
  void Finish(detail::RoutineState& s, bool completed);
  void Unqueue(uint32_t slot);   // may free the slot's state
  void HostGone(uint32_t slot);  // a queued routine whose host died unstopped: finished, then unqueued
  void FreeSlot(uint32_t slot);
  std::vector<Hot> hot_;
  std::vector<Cold> cold_;
  std::vector<uint32_t> freeSlots_;
  std::vector<Entry> update_, fixed_, endOfFrame_;
  // update_ is in the order of its waits, so of their frames: the entries from updateFresh_ on were queued in
  // frame updateFrame_, and a wait for a later frame does not resume in that one.
  int updateFrame_ = -1;
  size_t updateFresh_ = 0;
  // The queue a pass is resuming, and whether anything has been queued on it since the pass began: from then on
  // no wait takes over its entry, so the waits queued in the pass keep their order.
  int passQueue_ = -1;
  bool queuedInPass_ = false;
  Scratch updateScratch_, fixedScratch_, endScratch_;
  void RemoveFromHost(detail::RoutineState& s);
};

}  // namespace engine
