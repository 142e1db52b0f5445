/*
 * Draws an orbit's values once at construction, then computes each next position from them without
 * storing it, so the caller feeds every result back in.
 */
#include "powers/flying_body_trajectory.hpp"

#include <algorithm>

#include "engine/random/random.hpp"

namespace {
float Draw(engine::Vec2 r) { return engine::Random::Range(r.x, r.y); }
}  // namespace

FlyingBodyTrajectory::FlyingBodyTrajectory(const FlyingBodyTrajectoryRange& range)
    : height(Draw(range.height)),
      radius(Draw(range.radius)),
      angle(Draw(range.angleX), Draw(range.angleY)),
      selfRotationSpeed(Draw(range.selfRotationSpeed)),
      orbitalSpeed(Draw(range.orbitalRotationSpeed)) {}

engine::Vec3 FlyingBodyTrajectory::GetTrajectory(engine::Vec3 p, engine::Vec3 c, float delta, float heightDelta) const {
  const engine::Quat tilt = engine::math::Euler(angle.y, 0, angle.x);
  const engine::Vec3 axis = engine::math::Rotate(tilt, {0, 1, 0});
  const engine::Quat step = engine::math::Euler(axis * (delta * orbitalSpeed));
  const engine::Vec3 flat(p.x - c.x, 0, p.z - c.z);
  const float r = glm::length(flat);
  const float bob = engine::math::Rotate(tilt, flat).y;
  // With height 3 and heightDelta 0.1 a body climbs at most 0.3, or just 0.1 when that is all it
  // lacks.
  const float dy = std::min(height * heightDelta, c.y + height + bob - p.y);
  const float moved = std::min(engine::math::MoveTowards(r, radius, delta), radius);
  // A body exactly above or below the centre has no direction to normalise; zero avoids the
  // division.
  const engine::Vec3 dir = r > 0 ? engine::math::Rotate(step, flat / r) : engine::Vec3(0);
  return engine::Vec3(c.x, p.y + dy, c.z) + dir * moved;
}
