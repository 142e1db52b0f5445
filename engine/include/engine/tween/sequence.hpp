#pragma once
// Sequences put tweens and callbacks on one timeline. Append places a tween at the current end, Join at the start
// of the last placed one, Insert at a given time; intervals stretch the timeline and callbacks fire when the
// timeline passes their time going forward. A placed tween occupies its delay plus its whole duration (loops
// included; infinite loops count as one, speed-based tweens as time-based), so configure it before placing it.
// Children start (read their start values, fire OnStart) when the timeline reaches them, and are then stepped
// only by the sequence: their own Play, Kill and the like are refused with a warning.
// The timeline is fixed once the sequence has started: placing more is refused with a warning. Sequences ease
// Linear unless told otherwise; the ease maps the whole timeline. Loops: Restart and Incremental rewind the
// children (last placed first) and replay them; Yoyo plays them backwards.
#include <functional>
#include <vector>

#include "engine/tween/tween.hpp"

namespace engine {

class Sequence : public Tween {
 public:
  Sequence();
  Sequence& Append(TweenRef t);
  Sequence& Join(TweenRef t);
  Sequence& Insert(float at, TweenRef t);
  Sequence& Prepend(TweenRef t);  // shifts everything placed so far
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float at, std::function<void()> fn);
  int ChildCount() const { return static_cast<int>(slots_.size()); }

 protected:
  void Render(float position, int loop) override;
  void LoopBoundary(int endedLoop) override;
  void KillChildren(bool callbacks) override;
  void DetachChildren() override;
  void RenderRewound() override;

 private:
  struct Slot {
    TweenRef tween;
    float start;
    uint64_t order;  // placement order breaks ties in start time
  };
  struct Call {
    float at;
    std::function<void()> fn;
    uint64_t order;
  };
  bool Adoptable(const TweenRef& t, const char* verb);
  void Place(float at, TweenRef t);
  void Shift(float by);
  void SeekTimeline(float tl);

  std::vector<Slot> slots_;  // sorted by (start, order)
  std::vector<Call> calls_;  // sorted by (at, order)
  float lastStart_ = 0;
  float timeline_ = -1;  // last rendered timeline position; below 0 before the first
  uint64_t nextOrder_ = 0;
};

}  // namespace engine
