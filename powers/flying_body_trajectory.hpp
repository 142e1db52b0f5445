#pragma once
// The orbit of one body lifted by the tornado, drawn at random from authored ranges when the body is lifted. Every
// lifted body steps its position with GetTrajectory.
#include "engine/math/math.hpp"
#include "engine/serial/context.hpp"

// Each field holds a minimum and a maximum.
struct FlyingBodyTrajectoryRange {
  engine::Vec2 height{0, 0};                // of the orbit above the centre
  engine::Vec2 radius{0, 0};                // horizontal radius
  engine::Vec2 angleX{0, 0};                // tilt of the orbit's axis about the depth axis, degrees
  engine::Vec2 angleY{0, 0};                // tilt about the horizontal axis, degrees
  engine::Vec2 selfRotationSpeed{0, 0};     // bound of the body's own spin, degrees per second
  engine::Vec2 orbitalRotationSpeed{0, 0};  // degrees per second
  ENGINE_STRUCT_FIELDS(height, radius, angleX, angleY, selfRotationSpeed, orbitalRotationSpeed)
};

class FlyingBodyTrajectory {
 public:
  FlyingBodyTrajectory() = default;
  // Each value drawn uniformly between its range's ends, both included.
  explicit FlyingBodyTrajectory(const FlyingBodyTrajectoryRange& range);

  float height = 0;
  float radius = 0;
  engine::Vec2 angle{0, 0};
  float selfRotationSpeed = 0;
  float orbitalSpeed = 0;

  // The next position of a body at position around center after delta seconds; heightDelta is the share of the
  // orbit height it may climb in this step. A body above its orbit height drops to it at once, one outside the
  // radius is put on it, one inside moves out by at most delta.
  engine::Vec3 GetTrajectory(engine::Vec3 position, engine::Vec3 center, float delta, float heightDelta) const;
};
