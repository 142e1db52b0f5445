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
  const auto tap = [&](engine::Vec2 at, const char* what) {
    lastTap_ = Stamp{sight.gameTime, sight.realTime};
    return Decision{at, what};
  };
  const auto side = [&](int s, const char* what) -> std::optional<Decision> {
    if (!(s < 0 ? sight.leftOpen : sight.rightOpen)) return std::nullopt;
    return tap(s < 0 ? sight.leftPanel : sight.rightPanel, what ? what : s < 0 ? "left" : "right");
  };
  if (sight.wantedSide != 0) return side(sight.wantedSide, nullptr);
  if (sight.superPunch) return tap(*sight.superPunch, "super punch");
  if (sight.enemyXs.empty()) return std::nullopt;

  const float hero = *sight.heroX;
  // Of two equally near, the first seen; one exactly where the hero stands is on the right.
  const auto sideOf = [hero](float x) { return x < hero ? -1 : 1; };
  const auto nearest = [hero](const std::vector<float>& xs, const auto& keep) -> std::optional<float> {
    std::optional<float> best;
    for (float x : xs)
      if (keep(x) && (!best || std::fabs(x - hero) < std::fabs(*best - hero))) best = x;
    return best;
  };
  const auto any = [](float) { return true; };
  const auto strike = [&](float x) {
    strikeDue_.reset();
    return side(sideOf(x), nullptr);
  };
  // Enemies that keep winding up in turn could keep the hero backing off for ever: after a while it strikes anyway.
  const auto closest = nearest(sight.enemyXs, any);
  if (std::fabs(*closest - hero) > reach)
    strikeDue_.reset();
  else if (!strikeDue_)
    strikeDue_ = sight.gameTime + patience;
  const bool restless = strikeDue_ && sight.gameTime >= *strikeDue_ - 1e-9;
  if (restless) return strike(*closest);

  for (const Sight::Mark& m : sight.marks) {
    if (!(std::fabs(hero - m.x) < m.radius)) continue;
    // Dead centre: away from the nearest enemy.
    const int out = hero < m.x ? -1 : hero > m.x ? 1 : -sideOf(*closest);
    return side(out, "dodge");
  }
  if (const auto blow = nearest(sight.strikingXs, any); blow && std::fabs(*blow - hero) < dodgeReach)
    return side(-sideOf(*blow), "dodge");
  const auto held = [&](int s) {
    for (float x : sight.strikingXs)
      if (sideOf(x) == s && std::fabs(x - hero) < holdReach) return true;
    return false;
  };
  const auto target = nearest(sight.enemyXs, [&](float x) { return !held(sideOf(x)); });
  if (!target || std::fabs(*target - hero) > reach) return std::nullopt;
  return strike(*target);
}

}  // namespace zolt::app
