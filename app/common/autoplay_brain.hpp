#pragma once
// The autoplayer's decisions, apart from the scene it reads: given what is on screen this frame, where (if anywhere)
// to tap. A button on show always comes first, then the super-punch button while it takes a press; otherwise, while the
// fight's controls take taps, the side of the nearest living enemy relative to the hero once it is within reach (the
// side a tutorial highlights, while it does), when that side's panel is switched on, at most once per tapInterval of
// game time. While the game stands frozen (a tutorial waiting for its tap) the interval runs on real time.
#include <map>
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
  bool leftOpen = true, rightOpen = true;  // whether each side's panel takes presses
  int wantedSide = 0;                      // -1 or 1 while a tutorial waits for that side
  // Where the super-punch button takes a press: shown, switched on, its meter full and nothing over it.
  std::optional<engine::Vec2> superPunch;
};

struct Decision {
  engine::Vec2 screen{0};
  std::string what;  // the button's role, or "left"/"right"
};

class AutoplayBrain {
 public:
  float tapInterval = 0.2f;    // game seconds between taps on the playfield
  float pressInterval = 0.5f;  // real seconds between button presses: screens fade and answer in between
  int pressesPerButton = 3;    // presses of one button before the next on show gets its turn
  float reach = 4;             // how near along the playfield an enemy must come before the hero strikes

  std::optional<Decision> Decide(const Sight& sight);

 private:
  struct Stamp {
    double game = 0, real = 0;
  };
  std::optional<Stamp> lastTap_;
  std::optional<double> lastPress_, prevGame_;
  std::map<std::string, int> presses_;  // of each button in a row of screens with buttons
};

}  // namespace zolt::app
