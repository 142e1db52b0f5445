#pragma once
// The rotation a brain turns its enemy to every frame. Enemies face one of a few directions, so the last answer is
// kept; a direction equal bit for bit gives the same rotation math::LookRotation would make.
#include <cstring>

#include "engine/math/math.hpp"

namespace EnemyFacing {

inline engine::Quat LookAlong(engine::Vec3 direction) {
  static bool made = false;
  static engine::Vec3 last{0};
  static engine::Quat rotation{1, 0, 0, 0};
  if (!made || std::memcmp(&last, &direction, sizeof direction) != 0) {
    rotation = engine::math::LookRotation(direction);
    last = direction;
    made = true;
  }
  return rotation;
}

}  // namespace EnemyFacing
