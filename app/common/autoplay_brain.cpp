#include "autoplay_brain.hpp"

#include <cmath>

namespace zolt::app {

std::optional<Decision> AutoplayBrain::Decide(const Sight& sight) {
  if (!sight.choices.empty()) {
    if (lastPress_ && sight.realTime - *lastPress_ < pressInterval - 1e-9) return std::nullopt;
    lastPress_ = sight.realTime;
    return Decision{sight.choices.front().screen, sight.choices.front().what};
  }
  // Frozen: no game time passed since the previous look.
  const bool frozen = prevGame_ && sight.gameTime - *prevGame_ < 1e-9;
  prevGame_ = sight.gameTime;
  if (!sight.controls || !sight.heroX || sight.enemyXs.empty()) return std::nullopt;
  if (lastTap_) {
    const double since = frozen ? sight.realTime - lastTap_->real : sight.gameTime - lastTap_->game;
    if (since < tapInterval - 1e-9) return std::nullopt;
  }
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
