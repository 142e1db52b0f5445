#pragma once
// The role interfaces through which the hero drives its held copies. A caller walks Character.Abilities from first
// to last and calls the hook of every copy that implements the role, so list order is hook order.
#include "combat/interfaces.hpp"
#include "engine/math/math.hpp"

namespace engine {
class Transform;
}

class Enemy;
class Parametr;
namespace Zolt::RuntimeFlow {
class Character;
}

// After each tap that the hero hands to an attack; direction.x is -1 for a left tap, +1 for a right one.
class IAbilityAction {
 public:
  virtual ~IAbilityAction() = default;
  virtual void ActionAbility(engine::Vec2Int direction, Zolt::RuntimeFlow::Character& character) = 0;
};

// Every frame in which the hero takes input.
class IAbilityUpdatable {
 public:
  virtual ~IAbilityUpdatable() = default;
  virtual void UpdateAbility(Zolt::RuntimeFlow::Character& character) = 0;
};

// May lower a hit on the hero passing through the damage stat (a modifier, or a Change of its raw value).
class IAbilityDefence {
 public:
  virtual ~IAbilityDefence() = default;
  virtual void ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker* attacker) = 0;
};

// Told before a punch or jump punch damages an enemy, with the damage after armour.
class IAbilityInfluenceAttack {
 public:
  virtual ~IAbilityInfluenceAttack() = default;
  virtual void Influnce(Zolt::RuntimeFlow::Character& character, Enemy& enemy, float damage) = 0;
};

// At the start of each wave, after the hero's invulnerability was switched off.
class IAbilityWaveBegin {
 public:
  virtual ~IAbilityWaveBegin() = default;
  virtual void BeginWave(Zolt::RuntimeFlow::Character& character) = 0;
};

// Once no enemy of the wave is left.
class IAbilityWaveEnd {
 public:
  virtual ~IAbilityWaveEnd() = default;
  virtual void EndWave(Zolt::RuntimeFlow::Character& character) = 0;
};

// After the last wave's drops were collected.
class IAbilityLevelEnd {
 public:
  virtual ~IAbilityLevelEnd() = default;
  virtual void EndLevel(Zolt::RuntimeFlow::Character& character) = 0;
};

// A power whose asset the ability screen previews on its stage hero; PreviewTime is the length of the preview loop.
class IPreviewable {
 public:
  virtual ~IPreviewable() = default;
  virtual float PreviewTime() const = 0;
  virtual void SetPreviewTime(float seconds) = 0;
  virtual void PlayPreview(engine::Transform& trans) = 0;
  virtual void CleanUpPreview() = 0;
};

// The level flow's calls of the wave and level hooks on every held copy, in list order. A copy removed by an
// earlier hook of the same walk gets no call.
struct AbilityHooks {
  static void BeginWave(Zolt::RuntimeFlow::Character& character);
  static void EndWave(Zolt::RuntimeFlow::Character& character);
  static void EndLevel(Zolt::RuntimeFlow::Character& character);
};
