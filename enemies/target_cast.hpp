#pragma once
// Casts from a target that every brain makes every frame. The target is nearly always an enemy or the hero: for an
// object of exactly one of those classes the cast is a fixed offset, found here without dynamic_cast's walk over
// the class graph; any other class (a subclass too) takes dynamic_cast, so the answer is dynamic_cast's.
#include <typeinfo>

#include "combat/character.hpp"
#include "combat/interfaces.hpp"
#include "enemies/enemy.hpp"

namespace EnemyCast {

inline const engine::Object* ObjectOf(const ITarget* target) {
  if (!target) return nullptr;
  const std::type_info& type = typeid(*target);
  if (type == typeid(Enemy)) return static_cast<const Enemy*>(target);
  if (type == typeid(Zolt::RuntimeFlow::Character)) return static_cast<const Zolt::RuntimeFlow::Character*>(target);
  return dynamic_cast<const engine::Object*>(target);
}

inline Enemy* EnemyOf(ITarget* target) {
  if (!target) return nullptr;
  const std::type_info& type = typeid(*target);
  if (type == typeid(Enemy)) return static_cast<Enemy*>(target);
  if (type == typeid(Zolt::RuntimeFlow::Character)) return nullptr;
  return dynamic_cast<Enemy*>(target);
}

}  // namespace EnemyCast
