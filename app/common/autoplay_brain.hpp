#pragma once
// The autoplayer's decisions, apart from the scene it reads: given what is on screen this frame, where (if anywhere)
// to tap. A button on show always comes first; otherwise, while the fight's controls take taps, the side of the
// nearest living enemy relative to the hero, at most once per tapInterval of game time.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace zolt::app {

// What the player sees on one frame.
struct Sight {
  double gameTime = 0;  // scaled seconds
  double realTime = 0;  // unscaled seconds
  // Buttons that are shown, interactable and on top at their centre, best first.
  struct Choice {
    std::string what;
    engine::Vec2 screen{0};
  };
  std::vector<Choice> choices;
  // The fight: the hero and the living enemies along the playfield, and where each side's control panel is.
  bool controls = false;
  engine::Vec2 leftPanel{0}, rightPanel{0};
  std::optional<float> heroX;
  std::vector<float> enemyXs;
};

struct Decision {
  engine::Vec2 screen{0};
  std::string what;  // the button's role, or "left"/"right"
};

class AutoplayBrain {
 public:
  float tapInterval = 0.2f;    // game seconds between taps on the playfield
  float pressInterval = 0.5f;  // real seconds between button presses: screens fade and answer in between

  std::optional<Decision> Decide(const Sight& sight);

 private:
  std::optional<double> lastTap_, lastPress_;
};

}  // namespace zolt::app
