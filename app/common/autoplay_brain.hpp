#pragma once
// The autoplayer's decisions, apart from the scene it reads: given what is on screen this frame, where (if anywhere)
// to tap. A button on show always comes first, then the super-punch button while it takes a press. Otherwise, while
// the fight's controls take taps, at most once per tapInterval of game time and only on a side whose panel is
// switched on: the side a tutorial highlights, while it does; off a warning mark the hero stands on, by its nearer
// edge; away from a blow that shows coming within dodgeReach (the hero's tap away from its target is a back-dash);
// else the side of the nearest living enemy within reach, leaving alone a side where a blow shows coming within
// holdReach (a tap there would dash into it). While the game stands frozen (a tutorial waiting for its tap) the
// interval runs on real time.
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
  // Of those, the ones whose animation shows a blow coming or landing (a wind-up, a strike).
  std::vector<float> strikingXs;
  // Marks on the ground where a blow or a blast is about to land: centre and half width along the playfield.
  struct Mark {
    float x = 0, radius = 0;
  };
  std::vector<Mark> marks;
  // Where the super-punch button takes a press: shown, switched on, its meter full and nothing over it.
  std::optional<engine::Vec2> superPunch;
  bool leftOpen = true, rightOpen = true;  // whether each side's panel takes presses
  int wantedSide = 0;                      // -1 or 1 while a tutorial waits for that side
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
  // How near along the playfield the nearest enemy must be for the hero to go for it: a tap with nobody within the
  // dash steps toward it. A ranged enemy keeps its distance, so waiting for it to come would wait for ever.
  float reach = 30;
  float dodgeReach = 3.5f;  // how near a blow that shows coming is stepped back from
  float holdReach = 6;      // how near a blow that shows coming keeps the hero from striking toward it
  float patience = 2;       // game seconds with an enemy in reach before the hero strikes whatever it sees

  std::optional<Decision> Decide(const Sight& sight);

 private:
  struct Stamp {
    double game = 0, real = 0;
  };
  std::optional<Stamp> lastTap_;
  std::optional<double> lastPress_, prevGame_;
  std::optional<double> strikeDue_;     // game time by which the hero strikes the nearest enemy in reach
  std::map<std::string, int> presses_;  // of each button in a row of screens with buttons
};

}  // namespace zolt::app
