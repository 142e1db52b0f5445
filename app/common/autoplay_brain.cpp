#include "autoplay_brain.hpp"

#include <cmath>

namespace zolt::app {

std::optional<Decision> AutoplayBrain::Decide(const Sight& sight) {
  if (sight.choices.empty()) {
    presses_.clear();
  } else {
    if (lastPress_ && sight.realTime - *lastPress_ < pressInterval - 1e-9) return std::nullopt;
    // A button that stays on show after a few presses does nothing more (paid, or waiting for something else): the
    // next one gets its turn; once every one has had its turn, they start over.
    const Sight::Choice* pick = nullptr;
    for (const Sight::Choice& c : sight.choices)
      if (presses_[c.what] < pressesPerButton) {
        pick = &c;
        break;
      }
    if (!pick) {
      presses_.clear();
      pick = &sight.choices.front();
    }
    ++presses_[pick->what];
    lastPress_ = sight.realTime;
    return Decision{pick->screen, pick->what};
  }
  // Frozen: no game time passed since the previous look.
  const bool frozen = prevGame_ && sight.gameTime - *prevGame_ < 1e-9;
  prevGame_ = sight.gameTime;
  if (!sight.controls || !sight.heroX) return std::nullopt;
  if (lastTap_) {
    const double since = frozen ? sight.realTime - lastTap_->real : sight.gameTime - lastTap_->game;
    if (since < tapInterval - 1e-9) return std::nullopt;
  }
  // A tutorial waiting for a side keeps its turn; the super punch needs no enemy in sight.
  if (sight.superPunch && sight.wantedSide == 0) {
    lastTap_ = Stamp{sight.gameTime, sight.realTime};
    return Decision{*sight.superPunch, "super punch"};
  }
  if (sight.enemyXs.empty()) return std::nullopt;
  // Nearest by distance along the playfield; of two equally near, the first seen.
  const float hero = *sight.heroX;
  float nearest = sight.enemyXs.front();
  for (float x : sight.enemyXs)
    if (std::fabs(x - hero) < std::fabs(nearest - hero)) nearest = x;
  int side = nearest < hero ? -1 : 1;  // an enemy exactly where the hero stands: right
  if (sight.wantedSide != 0)
    side = sight.wantedSide;
  else if (std::fabs(nearest - hero) > reach)
    return std::nullopt;
  if (!(side < 0 ? sight.leftOpen : sight.rightOpen)) return std::nullopt;
  lastTap_ = Stamp{sight.gameTime, sight.realTime};
  if (side < 0) return Decision{sight.leftPanel, "left"};
  return Decision{sight.rightPanel, "right"};
}

}  // namespace zolt::app
