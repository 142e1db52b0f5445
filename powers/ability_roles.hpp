#pragma once
// The role interfaces through which the hero drives its held copies. A caller walks Character.Abilities from first
// to last and calls the hook of every copy that implements the role, so list order is hook order.
#include "combat/interfaces.hpp"
#include "engine/math/math.hpp"

class Enemy;
class Parametr;
namespace Zolt::RuntimeFlow {
class Character;
}

// After each tap that the hero hands to an attack.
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

class IAbilityWaveBegin {
 public:
  virtual ~IAbilityWaveBegin() = default;
  virtual void BeginWave(Zolt::RuntimeFlow::Character& character) = 0;
};

class IAbilityWaveEnd {
 public:
  virtual ~IAbilityWaveEnd() = default;
  virtual void EndWave(Zolt::RuntimeFlow::Character& character) = 0;
};

class IAbilityLevelEnd {
 public:
  virtual ~IAbilityLevelEnd() = default;
  virtual void EndLevel(Zolt::RuntimeFlow::Character& character) = 0;
};
