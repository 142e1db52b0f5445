#pragma once
// A back-dash arms the power: its effect plays and, a moment later, the fists burn. The next tap forward that can
// reach an enemy is a charged attack whose rolls get the level's percent; the first enemy hit after the back-dash
// carries a fireball for two seconds.
#include "engine/routine/routine.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class AbilityFootwork : public AbilityStackable<float>,
                        public IAbilityDamage,
                        public IAbilityAction,
                        public IAbilityInfluenceAttack {
  ENGINE_TYPE(AbilityFootwork, AbilityStackable<float>, "AbilityFootwork")

 public:
  float dashDuration = 0.2f;
  float handsFXDisableDelay = 0.1f;

  ENGINE_FIELDS(dashDuration, handsFXDisableDelay)

 public:
  bool dash = false;
  bool isBackDash = false;
  bool isAttack = false;

  void OnRemove(Character& character) override;
  float DamageMult() const override { return isAttack ? CurrentLevelData() : 0; }
  float DamageAdd() const override { return 0; }
  void ActionAbility(engine::Vec2Int direction, Character& character) override;
  void Influnce(Character& character, Enemy& enemy, float damage) override;

  // The fist effect of a hand (0 left, 1 right) while this copy holds it.
  Zolt::FX::FXItem* Hand(int index) const;

 private:
  static engine::Routine LightHandsAfter(engine::Ref<engine::Object> self, float seconds);
  static engine::Routine SwitchHandsOffAfter(engine::Ref<engine::Object> self, float seconds);
  static engine::Routine FollowBody(engine::Ref<Zolt::FX::FXItem> fireball, uint64_t activation,
                                    engine::Ref<engine::Object> enemy);
  void ShowHands(Character& character);
  void StopHands();
  void SwitchHandsOff();

  engine::Ref<engine::Object> hero_;
  engine::RoutineHandle delay_;
  engine::Ref<Zolt::FX::FXItem> hands_[2];
  uint64_t handActivations_[2] = {0, 0};
  engine::Ref<engine::Transform> handBones_[2];
};
