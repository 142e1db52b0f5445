#pragma once
// The rotation a brain turns its enemy to every frame, and the pose writes brains make every frame. Enemies face one
// of a few directions (the two sides of the hero, mostly), so the last few answers are kept; a direction equal bit for
// bit gives the rotation math::LookRotation would make.
#include <cstring>

#include "engine/core/gameobject.hpp"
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

// Transform::SetRotation, skipped when it would store the local rotation the transform already holds (bit for bit):
// an enemy turned to the way it already faces would otherwise mark its whole skeleton moved every frame.
inline void SetRotation(engine::Transform& t, engine::Quat q) {
  const engine::Transform* parent = t.parent();
  const engine::Quat local = glm::normalize(parent ? glm::normalize(engine::math::Inverse(parent->rotation()) * q) : q);
  const engine::Quat held = t.localRotation();
  if (std::memcmp(&local, &held, sizeof local) == 0) return;
  t.SetRotation(q);
}

// Turns the enemy to face along a direction (not zero).
inline void Face(engine::Transform& t, engine::Vec3 direction) { SetRotation(t, LookAlong(direction)); }

// Transform::SetPosition, skipped when it would store the local position the transform already holds (bit for bit).
inline void SetPosition(engine::Transform& t, engine::Vec3 p) {
  const engine::Transform* parent = t.parent();
  const engine::Vec3 local = parent ? parent->InverseTransformPoint(p) : p;
  const engine::Vec3 held = t.localPosition();
  if (std::memcmp(&local, &held, sizeof local) == 0) return;
  t.SetPosition(p);
}

}  // namespace EnemyFacing
