#pragma once
// Two stackable health powers. AbilityHealth raises the hero's maximum health by its level's percent (one modifier
// per copy, replaced on a level-up). AbilityRegeneration heals its level's percent of the maximum health in five
// equal parts 0.2 s apart when added, when levelled up and at every wave end.
#include "engine/routine/routine.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class Health;

class AbilityHealth : public AbilityStackable<float> {
  ENGINE_TYPE(AbilityHealth, AbilityStackable<float>, "AbilityHealth")

 public:
  void OnAdd(Character& character, bool playAddFx) override;
  bool StackAbility(Character& character, Ability& ability, bool playAddFX) override;
  void ModifyHealth(::Health& health);
};

class AbilityRegeneration : public AbilityStackable<float>, public IAbilityWaveEnd {
  ENGINE_TYPE(AbilityRegeneration, AbilityStackable<float>, "AbilityRegeneration")

 public:
  void OnAdd(Character& character, bool playAddFx) override;
  bool StackAbility(Character& character, Ability& ability, bool playAddFX) override;
  void EndWave(Character& character) override;

 private:
  engine::Routine Regenerate(engine::Ref<engine::Object> hero, float percent);
};
