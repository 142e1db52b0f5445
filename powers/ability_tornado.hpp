#pragma once
// The tornado superpower as the bodies it lifts see it: the attacker of their landing hit and the damage of the
// running tornado. Only one superpower runs at a time, so the damage is class-wide.
#include "combat/interfaces.hpp"
#include "powers/ability.hpp"

class AbilityTornado : public Ability, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityTornado, Ability, "AbilityTornado")

 public:
  // Damage of the tornado added last (the running one), taken by every lifted enemy when it lands.
  static float damage;

  // The hero holding this copy; its transform is the attacker's.
  Character* holder = nullptr;

  void OnAdd(Character& character, bool playAddFx) override;
  void OnRemove(Character& character) override;
  // The holder's transform; a copy held by no hero answers the level runtime's.
  engine::Transform& transform() const override;
};
