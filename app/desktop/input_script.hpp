#pragma once
// Timed input for tests and bug reports (--script): each step becomes SDL events pushed into SDL's own queue before
// its frame, so it takes the same path as a person's mouse and keys (debug panel first, then the game).
//
//   # frame  step
//   120 click 810 960      press on frame 120, release on 121 (reference screen points, origin bottom left)
//   130 key F1             press on 130, release on 131 (SDL key names)
//   200 screenshot f1.png  the frame as a PNG, after the input of that frame
//   200 ui f1.txt          what the UI shows after that frame: texts and buttons with their screen rectangles
//   300 close              the window's close button
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/math/math.hpp"
#include "render/letterbox.hpp"

namespace zolt::desktop {

struct ScriptStep {
  enum class Kind { MouseDown, MouseMove, MouseUp, KeyDown, KeyUp, Screenshot, UiListing, Close };
  long long frame = 0;  // 1 = the first frame the window runs
  Kind kind = Kind::Close;
  engine::Vec2 point{0};
  SDL_Keycode key = SDLK_UNKNOWN;
  std::string file;
};

// Steps in frame order (the order of the file within a frame). Throws zolt::app::BadArguments naming the file, the
// line and what is wrong.
std::vector<ScriptStep> ParseInputScript(const std::string& text, const std::string& fileName);

class InputScript {
 public:
  explicit InputScript(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}
  // Pushes the input events of `frame` into SDL's queue, placed through the letterbox; returns the steps to take
  // once the frame is drawn (screenshots and UI listings).
  std::vector<ScriptStep> Push(long long frame, const Letterbox& box, Uint32 windowId);

 private:
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
};

}  // namespace zolt::desktop
