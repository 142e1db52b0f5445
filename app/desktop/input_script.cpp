/*
 * Parses the text of an input script into timed steps and plays them into SDL's event queue.
 * ParseInputScript reads one step a line, splits click and key into a press and a release one
 * frame later, and sorts everything by frame. InputScript::Push then walks that list with a cursor
 * that only moves forward, so it must be called with rising frame numbers and hands out each step
 * once. Steps that need the finished picture are returned to the caller instead of being pushed.
 */
#include "input_script.hpp"

#include <algorithm>
#include <limits>
#include <sstream>

#include "arguments.hpp"

namespace zolt::desktop {

using zolt::app::BadArguments;

std::vector<ScriptStep> ParseInputScript(const std::string& text, const std::string& fileName) {
  std::vector<ScriptStep> steps;
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    const std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
    // The comment goes before the line is split, so a '#' inside a file name cuts the name short.
    // Blank lines are skipped but still counted, which keeps the reported line number right.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) -> BadArguments { return BadArguments(where + why); };
    ScriptStep step;
    // The number check knows nothing of the script, so its message is thrown again with the file
    // and line in front.
    try {
      step.frame = zolt::app::WholeNumber("the frame", w[0], 1, std::numeric_limits<long long>::max());
    } catch (const BadArguments& e) {
      throw fail(e.what());
    }
    if (w.size() < 2) throw fail("a step needs a frame and what happens on it");
    const std::string& what = w[1];
    // n counts every word of the line, the frame and the step name included: "120 click 810 960"
    // is 4.
    auto expect = [&](size_t n, const char* shape) {
      if (w.size() != n) throw fail("'" + what + "' takes " + shape);
    };
    auto number = [&](const std::string& s, const char* axis) {
      size_t used = 0;
      float v = 0;
      try {
        v = std::stof(s, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      // std::stof stops at the first character it can't use, so the whole word must have been
      // read: "12px" uses 2 of 4 characters and is refused. Writing !(v >= 0) turns away NaN as
      // well as negatives.
      if (used != s.size() || !(v >= 0))
        throw fail(std::string(axis) + " must be a number of at least 0, got '" + s + "'");
      return v;
    };
    // Words are split at spaces, so a key whose SDL name has a space, such as "Left Shift", can't
    // be given.
    auto keyOf = [&](const std::string& name) {
      const SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
      if (k == SDLK_UNKNOWN) throw fail("no key is called '" + name + "'");
      return k;
    };
    using Kind = ScriptStep::Kind;
    if (what == "click" || what == "down" || what == "move" || what == "up") {
      expect(4, "X Y");
      step.point = {number(w[2], "X"), number(w[3], "Y")};
      step.kind = what == "move" ? Kind::MouseMove : what == "up" ? Kind::MouseUp : Kind::MouseDown;
      steps.push_back(step);
      if (what == "click") {
        // The same step is pushed again with its point unchanged, so the release lands where the
        // press did.
        step.kind = Kind::MouseUp;
        ++step.frame;
        steps.push_back(step);
      }
    } else if (what == "key" || what == "press" || what == "release") {
      expect(3, "a key name");
      step.key = keyOf(w[2]);
      step.kind = what == "release" ? Kind::KeyUp : Kind::KeyDown;
      steps.push_back(step);
      if (what == "key") {
        step.kind = Kind::KeyUp;
        ++step.frame;
        steps.push_back(step);
      }
    } else if (what == "screenshot" || what == "ui") {
      expect(3, "a file");
      step.kind = what == "ui" ? Kind::UiListing : Kind::Screenshot;
      step.file = w[2];
      steps.push_back(step);
    } else if (what == "close") {
      expect(2, "nothing more");
      step.kind = Kind::Close;
      steps.push_back(step);
    } else {
      throw fail("unknown step '" + what + "' (click, down, move, up, key, press, release, screenshot, ui, close)");
    }
  }
  // A release may stand before a later line's earlier step: a click on 120 followed by a move on
  // 120 gives 120, 121, 120. The sort has to be stable so that steps of one frame keep the file's
  // order.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
  return steps;
}

std::vector<ScriptStep> InputScript::Push(long long frame, const Letterbox& box, Uint32 windowId) {
  std::vector<ScriptStep> after;
  using Kind = ScriptStep::Kind;
  // With <= a step whose frame has already passed is still played, late rather than lost.
  for (; next_ < steps_.size() && steps_[next_].frame <= frame; ++next_) {
    const ScriptStep& s = steps_[next_];
    SDL_Event e{};
    switch (s.kind) {
      case Kind::MouseDown:
      case Kind::MouseUp: {
        // The point is placed only now, so it follows a window resized since the script was read.
        const SDL_FPoint p = box.ToWindow(s.point.x, s.point.y);
        e.type = s.kind == Kind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = s.kind == Kind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(p.x);
        e.button.y = int(p.y);
        break;
      }
      case Kind::MouseMove: {
        const SDL_FPoint p = box.ToWindow(s.point.x, s.point.y);
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = int(p.x);
        e.motion.y = int(p.y);
        break;
      }
      case Kind::KeyDown:
      case Kind::KeyUp:
        e.type = s.kind == Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        // The repeat field stays 0 from the empty initialiser, so the key counts as a fresh press
        // and not as auto-repeat.
        e.key.windowID = windowId;
        e.key.state = s.kind == Kind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = s.key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(s.key);
        break;
      case Kind::Screenshot:
      case Kind::UiListing:
        after.push_back(s);
        // This continues the for loop, moving the cursor on but skipping SDL_PushEvent below.
        continue;
      case Kind::Close:
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        break;
    }
    SDL_PushEvent(&e);
  }
  return after;
}

}  // namespace zolt::desktop
