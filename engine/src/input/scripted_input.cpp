/*
 * Turns chained script calls into timed steps and plays them into a FrameInput. The builder calls
 * share a cursor, an anchor plus a frame offset; each step is stored relative to it, and calls
 * such as Tap or Wait then move it on. Poll pins time anchors to real frames, runs the due steps
 * in order, then takes one step from the separate queue. Steps hold indices into anchors_, so
 * anchors may be dropped only when no step is left.
 */
#include "engine/input/scripted_input.hpp"

#include <algorithm>
#include <exception>

#include "engine/core/guard.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"

namespace engine::input {

ScriptedInput& ScriptedInput::AtFrame(int frame) {
  anchors_.push_back(Anchor{false, frame, 0, -1});
  anchor_ = static_cast<int>(anchors_.size()) - 1;
  offset_ = 0;
  return *this;
}

ScriptedInput& ScriptedInput::AtTime(double realSeconds) {
  anchors_.push_back(Anchor{true, 0, realSeconds, -1});
  anchor_ = static_cast<int>(anchors_.size()) - 1;
  offset_ = 0;
  return *this;
}

// Gives -1 for a time anchor that Poll has not reached yet; its steps have no frame until then.
int ScriptedInput::ResolvedFrame(const Anchor& a) const { return a.byTime ? a.resolvedFrame : a.frame; }

void ScriptedInput::StartFromNowIfStale() {
  const int next = Time::frameCount + 1;
  if (anchor_ >= 0) {
    int f = ResolvedFrame(anchors_[static_cast<size_t>(anchor_)]);
    if (f < 0 || f + offset_ >= next) return;  // waiting for its time, or still ahead
  }
  anchors_.push_back(Anchor{false, next, 0, -1});
  anchor_ = static_cast<int>(anchors_.size()) - 1;
  offset_ = 0;
}

void ScriptedInput::At(int delay, Step fn) {
  // The rising sequence number keeps steps that share a frame in the order they were scripted.
  steps_.push_back(Scheduled{anchor_, offset_ + delay, ++seq_, std::move(fn)});
}

ScriptedInput& ScriptedInput::Wait(int frames) {
  StartFromNowIfStale();
  Advance(std::max(0, frames));
  return *this;
}

ScriptedInput& ScriptedInput::Tap(Vec2 screen, int finger) {
  StartFromNowIfStale();
  At(0, [=](FrameInput& f) { f.TouchDown(finger, screen); });
  At(1, [=](FrameInput& f) { f.TouchUp(finger, screen); });
  Advance(2);
  return *this;
}

// With frames = 4 the touch goes down at offset 0, moves at 1 to 4 and lifts at 5; the cursor
// advances 6, so the next call starts on a fresh frame.
ScriptedInput& ScriptedInput::Drag(Vec2 from, Vec2 to, int frames, int finger) {
  frames = std::max(1, frames);
  StartFromNowIfStale();
  At(0, [=](FrameInput& f) { f.TouchDown(finger, from); });
  for (int k = 1; k <= frames; ++k) {
    Vec2 p = k == frames ? to : from + (to - from) * (static_cast<float>(k) / static_cast<float>(frames));
    At(k, [=](FrameInput& f) { f.TouchMove(finger, p); });
  }
  At(frames + 1, [=](FrameInput& f) { f.TouchUp(finger, to); });
  Advance(frames + 2);
  return *this;
}

ScriptedInput& ScriptedInput::TouchDown(Vec2 screen, int finger) {
  return Do([=](FrameInput& f) { f.TouchDown(finger, screen); });
}

ScriptedInput& ScriptedInput::TouchMove(Vec2 screen, int finger) {
  return Do([=](FrameInput& f) { f.TouchMove(finger, screen); });
}

ScriptedInput& ScriptedInput::TouchUp(Vec2 screen, int finger) {
  return Do([=](FrameInput& f) { f.TouchUp(finger, screen); });
}

ScriptedInput& ScriptedInput::Press(KeyCode key) {
  return Do([=](FrameInput& f) { f.KeyDown(key); });
}

ScriptedInput& ScriptedInput::Release(KeyCode key) {
  return Do([=](FrameInput& f) { f.KeyUp(key); });
}

ScriptedInput& ScriptedInput::Hold(KeyCode key, int frames) {
  frames = std::max(1, frames);
  StartFromNowIfStale();
  At(0, [=](FrameInput& f) { f.KeyDown(key); });
  At(frames, [=](FrameInput& f) { f.KeyUp(key); });
  Advance(frames + 1);
  return *this;
}

// The cursor stays put, so the next call lands on the same frame and a pose can accompany a touch.
ScriptedInput& ScriptedInput::Gyro(Quat attitude, Vec3 userAcceleration) {
  StartFromNowIfStale();
  At(0, [=](FrameInput& f) {
    f.gyro.attitude = attitude;
    f.gyro.userAcceleration = userAcceleration;
  });
  return *this;
}

ScriptedInput& ScriptedInput::Do(Step step) {
  StartFromNowIfStale();
  At(0, std::move(step));
  Advance(1);
  return *this;
}

void ScriptedInput::Queue(Step frameStep) { queue_.push_back(std::move(frameStep)); }

void ScriptedInput::Clear() {
  anchors_.clear();
  steps_.clear();
  queue_.clear();
  anchor_ = -1;
  offset_ = 0;
}

void ScriptedInput::Poll(FrameInput& frame) {
  const int now = Time::frameCount;
  // A time anchor is pinned to the first polled frame at or after its time, with a tiny slack for
  // rounding.
  for (auto& a : anchors_)
    if (a.byTime && a.resolvedFrame < 0 && Time::realtimeAsDouble + 1e-9 >= a.time) a.resolvedFrame = now;
  std::vector<Scheduled> due;
  // Due steps leave steps_ before they run, so a step may script more input without disturbing
  // this pass. Overdue steps are picked up too, if frames were skipped.
  std::erase_if(steps_, [&](Scheduled& s) {
    int f = ResolvedFrame(anchors_[static_cast<size_t>(s.anchor)]);
    if (f < 0 || f + s.offset > now) return false;
    due.push_back(std::move(s));
    return true;
  });
  std::sort(due.begin(), due.end(), [&](const Scheduled& a, const Scheduled& b) {
    int fa = ResolvedFrame(anchors_[static_cast<size_t>(a.anchor)]) + a.offset;
    int fb = ResolvedFrame(anchors_[static_cast<size_t>(b.anchor)]) + b.offset;
    return fa != fb ? fa < fb : a.seq < b.seq;
  });
  // One failing step must not swallow the rest of the frame's input.
  for (auto& s : due) {
    Guarded("scripted input step", [&] { s.fn(frame); });
  }
  // One queued step runs per Poll, popped first so that it can queue another itself.
  if (!queue_.empty()) {
    Step fn = std::move(queue_.front());
    queue_.pop_front();
    Guarded("scripted input step", [&] { fn(frame); });
  }
  // Forget spent anchors once nothing refers to them, so long autoplay runs do not pile them up.
  if (steps_.empty() && anchor_ >= 0) {
    int f = ResolvedFrame(anchors_[static_cast<size_t>(anchor_)]);
    // A trailing Wait leaves no step behind, only an offset; dropping the anchor before that has
    // passed would cut the wait short.
    if (f >= 0 && f + offset_ <= now) {
      anchors_.clear();
      anchor_ = -1;
      offset_ = 0;
    }
  }
}

}  // namespace engine::input
