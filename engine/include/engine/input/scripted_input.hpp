#pragma once
// Input from a script, for tests and headless runs. Steps are placed on frames (Time::frameCount, the frame whose
// platform phase applies them) or on real time; each step starts where the previous one ended, so
//   Scripted().AtFrame(5).Tap({540, 960}).Press(KeyCode::Space).Wait(3).Release(KeyCode::Space);
// taps on frames 5 (down) and 6 (up), presses Space on frame 7 and releases it on frame 11. Without AtFrame or
// AtTime a script starts on the next frame. Steps placed in the past run on the next frame.
// Queue() adds callbacks that run one per frame, in order: the autoplayer feeds it as it goes.
#include <deque>
#include <functional>
#include <vector>

#include "engine/input/input.hpp"

namespace engine::input {

class ScriptedInput : public InputSource {
 public:
  using Step = std::function<void(FrameInput&)>;

  ScriptedInput& AtFrame(int frame);
  ScriptedInput& AtTime(double realSeconds);  // the first frame whose realtimeSinceStartup reaches it
  ScriptedInput& Wait(int frames);

  // Finger 0 is also the mouse's left button.
  ScriptedInput& Tap(Vec2 screen, int finger = 0);  // down, then up on the next frame
  // Down at `from`, `frames` frames of movement ending at `to`, then up at `to` on the frame after.
  ScriptedInput& Drag(Vec2 from, Vec2 to, int frames, int finger = 0);
  ScriptedInput& TouchDown(Vec2 screen, int finger = 0);
  ScriptedInput& TouchMove(Vec2 screen, int finger = 0);
  ScriptedInput& TouchUp(Vec2 screen, int finger = 0);

  ScriptedInput& Press(KeyCode key);
  ScriptedInput& Release(KeyCode key);
  ScriptedInput& Hold(KeyCode key, int frames);  // held for `frames` frames, released on the frame after

  // Takes effect at the current step without using up a frame.
  ScriptedInput& Gyro(Quat attitude, Vec3 userAcceleration);
  // Any other input at the current step, one frame long.
  ScriptedInput& Do(Step step);

  void Queue(Step frameStep);
  // True when no step is waiting and the queue is empty.
  bool Idle() const { return steps_.empty() && queue_.empty(); }
  void Clear();

  void Poll(FrameInput& frame) override;

 private:
  struct Anchor {
    bool byTime = false;
    int frame = 0;
    double time = 0;
    int resolvedFrame = -1;
  };
  struct Scheduled {
    int anchor;
    int offset;
    uint64_t seq;
    Step fn;
  };
  // Places fn `delay` frames after the cursor without moving it.
  void At(int delay, Step fn);
  void Advance(int frames) { offset_ += frames; }
  void StartFromNowIfStale();
  int ResolvedFrame(const Anchor& a) const;

  std::vector<Anchor> anchors_;
  std::vector<Scheduled> steps_;
  std::deque<Step> queue_;
  int anchor_ = -1;
  int offset_ = 0;
  uint64_t seq_ = 0;
};

}  // namespace engine::input
