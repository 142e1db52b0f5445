#pragma once
// Keys, touches, the mouse and the gyroscope as game code sees them.
//
// Once per frame, in the platform phase (F1), the engine's InputSource writes raw events into a FrameInput; the
// edges worked out there (key down and up, touch phases) then hold for the whole frame, so fixed steps, updates and
// routines of one frame all agree. The mouse's left button is touch 0. A press and its release reported within one
// frame are spread over two frames, so every press is seen down for at least one frame.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/math/math.hpp"

namespace engine {

enum class KeyCode {
  None,
  Escape,  // Android back
  Space,
  Return,
  Backspace,
  Tab,
  Delete,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Count,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0};       // screen pixels, origin bottom left
  Vec2 deltaPosition{0};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
  float deltaTime = 0;  // real seconds since this touch last changed
  int tapCount = 1;
};

struct Gyroscope {
  bool enabled = false;  // the game's switch; the source's values are reported either way
  Quat attitude{1, 0, 0, 0};
  Vec3 userAcceleration{0};
  Vec3 gravity{0};
  Vec3 rotationRate{0};
};

namespace input {

class InputService;

// One frame of raw input. Sources call the event methods; the engine turns them into edges and phases.
class FrameInput {
 public:
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  bool IsKeyHeld(KeyCode key) const;
  bool WasKeyPressed(KeyCode key) const;   // this frame's down edge
  bool WasKeyReleased(KeyCode key) const;  // this frame's up edge
  bool AnyKeyHeld() const;
  bool AnyKeyPressed() const;

  // Touches by finger id. The mouse's left button is finger 0.
  void TouchDown(int finger, Vec2 position);
  void TouchMove(int finger, Vec2 position);
  void TouchUp(int finger, Vec2 position);
  void TouchCancel(int finger);
  bool IsTouching(int finger) const;  // down and not yet released

  // Right (1) and middle (2) mouse buttons; button 0 is touch 0.
  void MouseButtonDown(int button);
  void MouseButtonUp(int button);
  bool IsMouseButtonHeld(int button) const;
  bool WasMouseButtonPressed(int button) const;
  bool WasMouseButtonReleased(int button) const;
  // Where the mouse hovers while no button is down (desktop); touch 0 moves it too.
  void SetMousePosition(Vec2 position) { mousePosition_ = position; }
  Vec2 mousePosition() const { return mousePosition_; }

  // Gyroscope readings; they stay until the source changes them.
  Gyroscope gyro;

  // Active touches in the order they began.
  const std::vector<Touch>& touches() const { return touches_; }

 private:
  friend class InputService;
  struct Button {
    bool held = false, down = false, up = false, pendingUp = false;
  };
  struct TouchExtra {
    bool pendingEnd = false;
    bool pendingCancel = false;
    bool pendingBegin = false;
    Vec2 pendingEndPosition{0};
    Vec2 pendingBeginPosition{0};
    double lastChange = 0;
  };
  static void Press(Button& b);
  static void Release(Button& b);
  static void NextFrame(Button& b);
  const Button& MouseButton(int button) const;
  Touch* Find(int finger, size_t* index = nullptr);
  const Touch* Find(int finger) const;
  void Changed(size_t index);
  void BeginFrame();
  void Begin(int finger, Vec2 position);

  std::array<Button, static_cast<size_t>(KeyCode::Count)> keys_{};
  std::array<Button, 3> mouse_{};  // [0] unused: touch 0 stands for the left button
  std::vector<Touch> touches_;
  std::vector<TouchExtra> extra_;  // parallel to touches_
  Vec2 mousePosition_{0};
  double lastTapEnd_ = -1;
  Vec2 lastTapPosition_{0};
  int lastTapCount_ = 0;
};

// Where raw input comes from: SDL on the desktop, a script in tests and headless runs.
class InputSource {
 public:
  virtual ~InputSource();
  // Called once per frame in the platform phase.
  virtual void Poll(FrameInput& frame) = 0;
};

class ScriptedInput;

// Per-engine input state: polls the configured source (a ScriptedInput when EngineConfig::input is empty).
class InputService : public EngineService {
 public:
  InputService();
  ~InputService() override;
  InputSource& Source() { return *source_; }
  FrameInput& Frame() { return frame_; }
  Gyroscope& Gyro() { return gyro_; }
  void Poll();

 private:
  std::shared_ptr<InputSource> source_;
  FrameInput frame_;
  Gyroscope gyro_;
  int hook_ = 0;
};

// The scripted source of the running engine; throws when the engine was configured with another source.
ScriptedInput& Scripted();

}  // namespace input

// The game's view of input for the current frame.
struct Input {
  static bool GetKey(KeyCode key);      // held this frame
  static bool GetKeyDown(KeyCode key);  // pressed this frame
  static bool GetKeyUp(KeyCode key);    // released this frame
  static bool anyKey();
  static bool anyKeyDown();

  // With multiTouchEnabled off only the first touch is reported.
  static int touchCount();
  static Touch GetTouch(int index);  // throws std::out_of_range for a bad index
  static bool multiTouchEnabled;     // true at every engine start

  // The mouse is touch 0: its position and left button follow that touch; buttons 1 and 2 are the others.
  static Vec3 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  static Gyroscope& gyro();
};

}  // namespace engine
