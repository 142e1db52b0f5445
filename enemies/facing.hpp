#pragma once
// The rotation a brain turns its enemy to every frame. Enemies face one of a few directions (the two sides of the
// hero, mostly), so the last few answers are kept; a direction equal bit for bit gives the rotation
// math::LookRotation would make.
#include <cstring>

#include "engine/math/math.hpp"

namespace EnemyFacing {

inline engine::Quat LookAlong(engine::Vec3 direction) {
  struct Kept {
    engine::Vec3 direction{0};
    engine::Quat rotation{1, 0, 0, 0};
    bool made = false;
  };
  static Kept kept[4];
  static unsigned next = 0;
  for (const Kept& k : kept)
    if (k.made && std::memcmp(&k.direction, &direction, sizeof direction) == 0) return k.rotation;
  Kept& k = kept[next++ % 4];
  k = {direction, engine::math::LookRotation(direction), true};
  return k.rotation;
}

}  // namespace EnemyFacing
