#pragma once
// The shield a prop kick gives the hero: while the hero holds it, every hit it would take is set to 0.
#include "data/parametr.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class AbilityShieldStealthy : public Ability, public IAbilityDefence {
  ENGINE_TYPE(AbilityShieldStealthy, Ability, "AbilityShieldStealthy")

 public:
  void ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker*) override { damage.Change(0); }
};
