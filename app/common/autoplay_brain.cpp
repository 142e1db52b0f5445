#include "autoplay_brain.hpp"

#include <cmath>

namespace zolt::app {

std::optional<Decision> AutoplayBrain::Decide(const Sight& sight) {
  if (!sight.choices.empty()) {
    if (lastPress_ && sight.realTime - *lastPress_ < pressInterval - 1e-9) return std::nullopt;
    lastPress_ = sight.realTime;
    return Decision{sight.choices.front().screen, sight.choices.front().what};
  }
  if (!sight.controls || !sight.heroX || sight.enemyXs.empty()) return std::nullopt;
  if (lastTap_ && sight.gameTime - *lastTap_ < tapInterval - 1e-9) return std::nullopt;
  // Nearest by distance along the playfield; of two equally near, the first seen.
  const float hero = *sight.heroX;
  float nearest = sight.enemyXs.front();
  for (float x : sight.enemyXs)
    if (std::fabs(x - hero) < std::fabs(nearest - hero)) nearest = x;
  lastTap_ = sight.gameTime;
  // An enemy exactly where the hero stands: right.
  if (nearest < hero) return Decision{sight.leftPanel, "left"};
  return Decision{sight.rightPanel, "right"};
}

}  // namespace zolt::app
