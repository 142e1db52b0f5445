#pragma once
// The shield the hero holds for a short while after a revive: every hit it would take is set to 0 until `duration`
// seconds of the hero's own frames have passed (frames in which a superpower holds the hero's input do not count),
// then its particles stop and it leaves the hero.
#include "data/parametr.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

namespace engine {
class GameObject;
}

class AbilityShieldRevive : public Ability, public IAbilityUpdatable, public IAbilityDefence {
  ENGINE_TYPE(AbilityShieldRevive, Ability, "AbilityShieldRevive")

 public:
  float duration = 2;
  engine::Ref<engine::GameObject> _shield;

  ENGINE_FIELDS(duration, _shield)

 public:
  float _time = 0;
  bool active = true;

  void OnAdd(Character& character, bool playAddFx) override;
  void UpdateAbility(Character& character) override;
  void ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker*) override {
    if (active) damage.Change(0);
  }

 private:
  engine::Ref<engine::GameObject> shieldFx_;
};
