/*
 * Turns SDL events into a queue of key, touch and button changes, which Poll later replays into
 * the engine's frame input. The left mouse button acts as touch 0 and fingers take ids from 1 up.
 * Feed tracks held keys, the mouse press and known fingers, so that a repeated press or a release
 * without a press is dropped. Window positions pass through ToScreen, which decides whether a
 * point outside the reference screen is refused or pulled to its edge.
 */
#include "sdl_input.hpp"

#include <algorithm>

namespace zolt::desktop {

using engine::KeyCode;

std::optional<KeyCode> KeyOf(SDL_Keycode key, bool debugBuild) {
  // The three ranges map by offset, so they rely on both enumerations running in the same order:
  // SDLK_c is 2 past SDLK_a and becomes A + 2.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_SPACE:
      // Outside debug builds the space bar counts as an unknown key, and Feed ignores it.
      if (debugBuild) return KeyCode::Space;
      return std::nullopt;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    default:
      return std::nullopt;
  }
}

// Empty only for a point outside the screen when clamp is false. With clamp, a point past an edge
// lands on it: x 1100 on a reference width of 1080 becomes 1080.
std::optional<engine::Vec2> SdlInputSource::ToScreen(float windowX, float windowY, bool clamp) const {
  float x = 0, y = 0;
  const bool inside = box_.ToScreen(windowX, windowY, x, y);
  if (!inside && !clamp) return std::nullopt;
  x = std::clamp(x, 0.0f, float(box_.referenceWidth));
  y = std::clamp(y, 0.0f, float(box_.referenceHeight));
  return engine::Vec2(x, y);
}

// A finger keeps its id until Feed erases it on release. With 1 and 3 taken, a new finger gets 2.
int SdlInputSource::FingerFor(SDL_FingerID id) {
  if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
  // The lowest free id: touch 0 is the mouse.
  int free = 1;
  while (std::any_of(fingers_.begin(), fingers_.end(), [free](const auto& f) { return f.second == free; })) ++free;
  fingers_[id] = free;
  return free;
}

// Returns true exactly when the event added something to the queue.
bool SdlInputSource::Feed(const SDL_Event& event) {
  using Kind = Pending::Kind;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat) return false;
      const auto key = KeyOf(event.key.keysym.sym, debugBuild_);
      if (!key) return false;
      // Inserting fails for a key already held and erasing finds nothing for one that is not, so
      // downs and ups stay paired. The late release of a key already ended by a focus loss is
      // dropped here.
      if (event.type == SDL_KEYDOWN ? !held_.insert(*key).second : held_.erase(*key) == 0) return false;
      pending_.push_back({event.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, *key});
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touch screens also report as a mouse; their finger events already carry them.
      if (event.button.which == SDL_TOUCH_MOUSEID) return false;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) {
        if (down == mouseDown_) return false;
        // A press must start inside the screen, but a release is clamped, so a drag that ends
        // outside still ends.
        const auto p = ToScreen(float(event.button.x), float(event.button.y), !down);
        if (!p) return false;
        mouseDown_ = down;
        pending_.push_back({down ? Kind::TouchDown : Kind::TouchUp, KeyCode::None, 0, *p});
        return true;
      }
      const int button = event.button.button == SDL_BUTTON_RIGHT ? 1 : event.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
      // 0 stands for any other button, which is ignored.
      if (button == 0) return false;
      pending_.push_back({down ? Kind::ButtonDown : Kind::ButtonUp, KeyCode::None, button});
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      // A drag follows the pointer along the edge when it leaves the screen; plain hovering out
      // there is dropped.
      const auto p = ToScreen(float(event.motion.x), float(event.motion.y), mouseDown_);
      if (!p) return false;
      pending_.push_back({mouseDown_ ? Kind::TouchMove : Kind::Hover, KeyCode::None, 0, *p});
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const bool known = fingers_.count(event.tfinger.fingerId) > 0;
      // Only a finger down can introduce a finger. One that lands outside the screen is never
      // registered, so its later movement and release are ignored too.
      if (event.type != SDL_FINGERDOWN && !known) return false;
      if (event.type == SDL_FINGERDOWN && known) return false;
      // SDL gives finger positions as fractions of the window: 0.5 across a width of 800 is 400.
      const float wx = event.tfinger.x * float(box_.windowWidth), wy = event.tfinger.y * float(box_.windowHeight);
      const auto p = ToScreen(wx, wy, event.type != SDL_FINGERDOWN);
      if (!p) return false;
      const int finger = FingerFor(event.tfinger.fingerId);
      const Kind kind = event.type == SDL_FINGERDOWN ? Kind::TouchDown
                        : event.type == SDL_FINGERUP ? Kind::TouchUp
                                                     : Kind::TouchMove;
      // Erased only after FingerFor has read the id, which the queued release still needs; from
      // here the next finger may reuse it.
      if (event.type == SDL_FINGERUP) fingers_.erase(event.tfinger.fingerId);
      pending_.push_back({kind, KeyCode::None, finger, *p});
      return true;
    }
    case SDL_WINDOWEVENT: {
      // Keys and a press held while the window loses focus are released elsewhere: they would never end here.
      if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
      // Taken before the state is cleared, or it would always be false.
      const bool any = mouseDown_ || !held_.empty();
      for (KeyCode key : held_) pending_.push_back({Kind::KeyUp, key});
      held_.clear();
      // A cancel carries no position, unlike a release.
      if (mouseDown_) pending_.push_back({Kind::TouchCancel, KeyCode::None, 0});
      mouseDown_ = false;
      return any;
    }
    default:
      return false;
  }
}

// Changes are replayed in order of arrival, so a press and release that both came since the last
// call reach the frame as two events.
void SdlInputSource::Poll(engine::input::FrameInput& frame) {
  using Kind = Pending::Kind;
  for (const Pending& p : pending_) {
    switch (p.kind) {
      case Kind::KeyDown:
        frame.KeyDown(p.key);
        break;
      case Kind::KeyUp:
        frame.KeyUp(p.key);
        break;
      case Kind::TouchDown:
        frame.TouchDown(p.id, p.position);
        break;
      case Kind::TouchMove:
        frame.TouchMove(p.id, p.position);
        break;
      case Kind::TouchUp:
        frame.TouchUp(p.id, p.position);
        break;
      case Kind::TouchCancel:
        frame.TouchCancel(p.id);
        break;
      case Kind::Hover:
        frame.SetMousePosition(p.position);
        break;
      case Kind::ButtonDown:
        frame.MouseButtonDown(p.id);
        break;
      case Kind::ButtonUp:
        frame.MouseButtonUp(p.id);
        break;
    }
  }
  // Emptied so that the next frame does not receive the same changes again.
  pending_.clear();
}

}  // namespace zolt::desktop
