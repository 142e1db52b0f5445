#pragma once
// The window's input for the engine. The front end feeds every SDL event it does not keep for itself (the debug
// panel's, the window's) to Feed; the engine's platform phase then takes them in arrival order through Poll.
//
// The mouse's left button is touch 0, mapped through the letterbox to reference screen points (bottom-left origin);
// a press on a bar is dropped, and a touch that leaves the reference screen is held at its edge so that its release
// is never lost. Finger events are touches 1 and up. Keys map to the engine's key codes; Space only in debug builds,
// as the game treats it as a developer's super-punch key. The arrow keys reach the game as keys: its side panels
// turn them into a press on that side, behind the same input gate as their own presses.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/input/input.hpp"
#include "render/letterbox.hpp"

namespace zolt::desktop {

// The engine key of an SDL key; nothing for keys the game has no code for (and Space outside debug builds).
std::optional<engine::KeyCode> KeyOf(SDL_Keycode key, bool debugBuild);

class SdlInputSource : public engine::input::InputSource {
 public:
  explicit SdlInputSource(bool debugBuild) : debugBuild_(debugBuild) {}

  // The letterbox of the window as it is now; window pixels of later events are mapped through it.
  void SetLetterbox(const Letterbox& box) { box_ = box; }
  // Queues what the event means to the game; returns false when it means nothing.
  bool Feed(const SDL_Event& event);
  // A mouse press is going on: its motion and release must reach the game even when the panel wants the mouse.
  bool MouseTouching() const { return mouseDown_; }

  void Poll(engine::input::FrameInput& frame) override;

 private:
  struct Pending {
    enum class Kind { KeyDown, KeyUp, TouchDown, TouchMove, TouchUp, TouchCancel, Hover, ButtonDown, ButtonUp };
    Kind kind;
    engine::KeyCode key = engine::KeyCode::None;
    int id = 0;  // finger or mouse button
    engine::Vec2 position{0};
  };
  // The reference screen point of a window pixel; nothing on a bar unless clamped to the screen's edge.
  std::optional<engine::Vec2> ToScreen(float windowX, float windowY, bool clamp) const;
  int FingerFor(SDL_FingerID id);

  bool debugBuild_;
  Letterbox box_ = Letterbox::Fit(1080, 1920);
  std::vector<Pending> pending_;
  bool mouseDown_ = false;
  std::map<SDL_FingerID, int> fingers_;
  std::set<engine::KeyCode> held_;
};

}  // namespace zolt::desktop
