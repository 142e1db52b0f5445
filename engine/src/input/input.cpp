/*
 * Turns raw key, button, touch and gyro events into per-frame input that game code can query. In
 * the Platform phase InputService::Poll first calls BeginFrame, which ages the previous frame's
 * state, and then lets the source report new events into the same FrameInput. Input's static
 * functions read that state through the service. A press and release within one frame are spread
 * over two, so that queries see both. Mouse button 0 has no state of its own: it mirrors the touch
 * of finger 0.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/time.hpp"
#include "engine/input/scripted_input.hpp"

namespace engine {

namespace input {

namespace {
// Two taps closer than this in time and space count as one multi-tap (Touch::tapCount).
constexpr double kMultiTapSeconds = 0.5;
constexpr float kMultiTapPixels = 100;

// A negative code becomes a huge unsigned number, so this one test rejects both ends of the range.
size_t KeyIndex(KeyCode key) {
  auto i = static_cast<size_t>(key);
  if (i >= static_cast<size_t>(KeyCode::Count)) throw std::out_of_range("unknown key code " + std::to_string(i));
  return i;
}

bool Live(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }
}  // namespace

// ---------------------------------------------------------------- FrameInput

void FrameInput::Press(Button& b) {
  if (b.held) {
    b.pendingUp = false;  // released and pressed again within the frame: still held
    return;
  }
  b.held = true;
  b.down = true;
}

// A key pressed and released within one frame reads as held and down in that frame, then as up in
// the next, once NextFrame has handled pendingUp.
void FrameInput::Release(Button& b) {
  if (!b.held) return;
  if (b.down) {
    b.pendingUp = true;  // pressed this frame: keep it down until the next one
    return;
  }
  b.held = false;
  b.up = true;
}

// The flags are cleared before the postponed release is applied; the other way round, its up flag
// would be lost.
void FrameInput::NextFrame(Button& b) {
  b.down = b.up = false;
  if (b.pendingUp) {
    b.pendingUp = false;
    b.held = false;
    b.up = true;
  }
}

void FrameInput::KeyDown(KeyCode key) { Press(keys_[KeyIndex(key)]); }
void FrameInput::KeyUp(KeyCode key) { Release(keys_[KeyIndex(key)]); }
bool FrameInput::IsKeyHeld(KeyCode key) const { return keys_[KeyIndex(key)].held; }
bool FrameInput::WasKeyPressed(KeyCode key) const { return keys_[KeyIndex(key)].down; }
bool FrameInput::WasKeyReleased(KeyCode key) const { return keys_[KeyIndex(key)].up; }
// Starts at index 1, so key code 0 does not count.
bool FrameInput::AnyKeyHeld() const {
  return std::any_of(keys_.begin() + 1, keys_.end(), [](const Button& b) { return b.held; });
}
bool FrameInput::AnyKeyPressed() const {
  return std::any_of(keys_.begin() + 1, keys_.end(), [](const Button& b) { return b.down; });
}

const FrameInput::Button& FrameInput::MouseButton(int button) const {
  if (button < 0 || button > 2) throw std::out_of_range("mouse button " + std::to_string(button) + " is not 0, 1 or 2");
  return mouse_[static_cast<size_t>(button)];
}

bool FrameInput::IsMouseButtonHeld(int button) const {
  if (button == 0) {
    const Touch* t = Find(0);
    return t && Live(*t);
  }
  return MouseButton(button).held;
}

bool FrameInput::WasMouseButtonPressed(int button) const {
  if (button == 0) return Find(0) && Find(0)->phase == TouchPhase::Began;
  return MouseButton(button).down;
}

bool FrameInput::WasMouseButtonReleased(int button) const {
  if (button == 0) return Find(0) && !Live(*Find(0));
  return MouseButton(button).up;
}

// Button 0 is refused because it follows finger 0; a source reports it with TouchDown and TouchUp.
void FrameInput::MouseButtonDown(int button) {
  if (button < 1 || button > 2) throw std::out_of_range("mouse button " + std::to_string(button) + " is not 1 or 2");
  Press(mouse_[button]);
}

void FrameInput::MouseButtonUp(int button) {
  if (button < 1 || button > 2) throw std::out_of_range("mouse button " + std::to_string(button) + " is not 1 or 2");
  Release(mouse_[button]);
}

// The index is set only on a match. It also picks the entry in extra_, which runs parallel to
// touches_.
Touch* FrameInput::Find(int finger, size_t* index) {
  for (size_t i = 0; i < touches_.size(); ++i)
    if (touches_[i].fingerId == finger) {
      if (index) *index = i;
      return &touches_[i];
    }
  return nullptr;
}

const Touch* FrameInput::Find(int finger) const {
  for (const auto& t : touches_)
    if (t.fingerId == finger) return &t;
  return nullptr;
}

// A touch whose end is postponed still shows Began to the game, but counts here as lifted.
bool FrameInput::IsTouching(int finger) const {
  size_t i = 0;
  for (; i < touches_.size(); ++i)
    if (touches_[i].fingerId == finger) break;
  if (i == touches_.size()) return false;
  return Live(touches_[i]) && !extra_[i].pendingEnd && !extra_[i].pendingCancel;
}

// deltaTime is the time since this touch last changed, not the length of the frame.
void FrameInput::Changed(size_t index) {
  double now = Time::realtimeAsDouble;
  touches_[index].deltaTime = static_cast<float>(now - extra_[index].lastChange);
  extra_[index].lastChange = now;
}

// A touch near the last one continues its tap count: after a tap that ended at 10.0 s, a touch at
// 10.4 s within 100 pixels gets tapCount 2, one at 10.6 s gets 1. A negative lastTapEnd_ means
// that no tap has ended yet.
void FrameInput::Begin(int finger, Vec2 position) {
  double now = Time::realtimeAsDouble;
  Touch t;
  t.fingerId = finger;
  t.position = position;
  t.phase = TouchPhase::Began;
  t.tapCount = 1;
  if (lastTapEnd_ >= 0 && now - lastTapEnd_ <= kMultiTapSeconds &&
      glm::distance(position, lastTapPosition_) <= kMultiTapPixels)
    t.tapCount = lastTapCount_ + 1;
  touches_.push_back(t);
  TouchExtra x;
  x.lastChange = now;
  extra_.push_back(x);
  if (finger == 0) mousePosition_ = position;
}

void FrameInput::TouchDown(int finger, Vec2 position) {
  size_t i = 0;
  if (Touch* t = Find(finger, &i)) {
    TouchExtra& x = extra_[i];
    if (Live(*t) && !x.pendingEnd && !x.pendingCancel) {
      TouchMove(finger, position);  // a second down without an up: the finger is still on the screen
      return;
    }
    // The previous touch of this finger ends this frame or the next: begin the new one after it.
    x.pendingBegin = true;
    x.pendingBeginPosition = position;
    return;
  }
  Begin(finger, position);
}

void FrameInput::TouchMove(int finger, Vec2 position) {
  size_t i = 0;
  Touch* t = Find(finger, &i);
  if (!t || !Live(*t) || extra_[i].pendingEnd || extra_[i].pendingCancel) return;
  if (position == t->position) return;
  // Movements within a frame add up. A touch that began in this frame keeps that phase, or the
  // game would miss its start.
  t->deltaPosition += position - t->position;
  t->position = position;
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
  Changed(i);
  if (finger == 0) mousePosition_ = position;
}

void FrameInput::TouchUp(int finger, Vec2 position) {
  size_t i = 0;
  Touch* t = Find(finger, &i);
  if (!t || !Live(*t)) return;
  TouchExtra& x = extra_[i];
  if (x.pendingEnd || x.pendingCancel) return;
  if (t->phase == TouchPhase::Began) {
    x.pendingEnd = true;  // began this frame: it ends on the next one
    x.pendingEndPosition = position;
    return;
  }
  t->deltaPosition += position - t->position;
  t->position = position;
  t->phase = TouchPhase::Ended;
  Changed(i);
  // Kept for Begin, which compares the next touch with this one.
  lastTapEnd_ = Time::realtimeAsDouble;
  lastTapPosition_ = position;
  lastTapCount_ = t->tapCount;
  if (finger == 0) mousePosition_ = position;
}

// Leaves the last-tap values alone, so a cancelled touch does not add to a multi-tap. As with an
// end, a cancel in the frame of the touch's start waits for the next BeginFrame.
void FrameInput::TouchCancel(int finger) {
  size_t i = 0;
  Touch* t = Find(finger, &i);
  if (!t || !Live(*t)) return;
  TouchExtra& x = extra_[i];
  if (x.pendingEnd || x.pendingCancel) return;
  if (t->phase == TouchPhase::Began) {
    x.pendingCancel = true;
    return;
  }
  t->phase = TouchPhase::Canceled;
  Changed(i);
}

// Must run once per frame before the source reports. Touches that ended have been visible for
// their frame and are dropped, postponed ends and cancels take effect, and the remaining touches
// become Stationary until TouchMove says otherwise.
void FrameInput::BeginFrame() {
  for (auto& k : keys_) NextFrame(k);
  for (auto& m : mouse_) NextFrame(m);
  std::vector<Touch> touches;
  std::vector<TouchExtra> extra;
  std::vector<std::pair<int, Vec2>> begins;
  for (size_t i = 0; i < touches_.size(); ++i) {
    Touch t = touches_[i];
    TouchExtra x = extra_[i];
    if (!Live(t)) {
      if (x.pendingBegin) begins.emplace_back(t.fingerId, x.pendingBeginPosition);
      continue;
    }
    t.deltaPosition = Vec2(0);
    touches.push_back(t);
    extra.push_back(x);
  }
  // Both lists are rebuilt with the same entries and replaced together, which keeps their indices
  // matched.
  touches_ = std::move(touches);
  extra_ = std::move(extra);
  for (size_t i = 0; i < touches_.size(); ++i) {
    Touch& t = touches_[i];
    TouchExtra& x = extra_[i];
    if (x.pendingEnd) {
      x.pendingEnd = false;
      t.deltaPosition = x.pendingEndPosition - t.position;
      t.position = x.pendingEndPosition;
      t.phase = TouchPhase::Ended;
      Changed(i);
      lastTapEnd_ = Time::realtimeAsDouble;
      lastTapPosition_ = t.position;
      lastTapCount_ = t.tapCount;
      if (t.fingerId == 0) mousePosition_ = t.position;
    } else if (x.pendingCancel) {
      x.pendingCancel = false;
      t.phase = TouchPhase::Canceled;
      Changed(i);
    } else {
      t.phase = TouchPhase::Stationary;
    }
  }
  // Comes last, because the loop above would turn a fresh Began into Stationary.
  for (auto& [finger, pos] : begins) Begin(finger, pos);
}

// ---------------------------------------------------------------- InputSource, InputService

InputSource::~InputSource() = default;

InputService::InputService() {
  auto& engine = Engine::Current();
  source_ = engine.Config().input;
  if (!source_) source_ = std::make_shared<ScriptedInput>();
  // The flag is static and outlives an engine, so each new service sets it back.
  Input::multiTouchEnabled = true;
  hook_ = engine.AddPhaseHook(Phase::Platform, [this] { Poll(); });
}

InputService::~InputService() {
  // The hook holds this, so it must not outlive the service; during shutdown there may be no
  // engine left to ask.
  if (auto* e = Engine::CurrentOrNull()) e->RemovePhaseHook(hook_);
}

void InputService::Poll() {
  frame_.BeginFrame();
  source_->Poll(frame_);
  // The source supplies the readings, but enabled belongs to the game, which sets it through
  // Input::gyro(), so it is carried over.
  bool enabled = gyro_.enabled;
  gyro_ = frame_.gyro;
  gyro_.enabled = enabled;
}

// Throws if the engine was configured with another kind of source.
ScriptedInput& Scripted() {
  auto* s = dynamic_cast<ScriptedInput*>(&Engine::Current().Service<InputService>().Source());
  if (!s) throw std::runtime_error("the engine's input source is not a ScriptedInput");
  return *s;
}

// Polling must start with the engine's first frame, before anything asks for input.
ENGINE_ON_BOOT([] { Engine::Current().Service<InputService>(); });

}  // namespace input

// ---------------------------------------------------------------- Input

bool Input::multiTouchEnabled = true;

namespace {
input::FrameInput& Frame() { return Engine::Current().Service<input::InputService>().Frame(); }
}  // namespace

bool Input::GetKey(KeyCode key) { return Frame().IsKeyHeld(key); }
bool Input::GetKeyDown(KeyCode key) { return Frame().WasKeyPressed(key); }
bool Input::GetKeyUp(KeyCode key) { return Frame().WasKeyReleased(key); }
bool Input::anyKey() { return Frame().AnyKeyHeld() || GetMouseButton(0) || GetMouseButton(1) || GetMouseButton(2); }
bool Input::anyKeyDown() {
  return Frame().AnyKeyPressed() || GetMouseButtonDown(0) || GetMouseButtonDown(1) || GetMouseButtonDown(2);
}

// With multi-touch off at most one touch is reported, and GetTouch, which checks against this
// count, refuses index 1 and up.
int Input::touchCount() {
  int n = static_cast<int>(Frame().touches().size());
  return multiTouchEnabled ? n : std::min(n, 1);
}

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= touchCount())
    throw std::out_of_range("touch index " + std::to_string(index) + " out of range (" + std::to_string(touchCount()) +
                            " touches)");
  // Returned by value, so a touch that the caller keeps does not follow later frames.
  return Frame().touches()[static_cast<size_t>(index)];
}

Vec3 Input::mousePosition() { return Vec3(Frame().mousePosition(), 0); }
bool Input::GetMouseButton(int button) { return Frame().IsMouseButtonHeld(button); }
bool Input::GetMouseButtonDown(int button) { return Frame().WasMouseButtonPressed(button); }
bool Input::GetMouseButtonUp(int button) { return Frame().WasMouseButtonReleased(button); }

Gyroscope& Input::gyro() { return Engine::Current().Service<input::InputService>().Gyro(); }

}  // namespace engine
