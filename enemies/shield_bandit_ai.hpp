#pragma once
// The shield bandit: walks up to the hero, strikes its combo (each blow with a small step forward), then raises its
// riot shield. While the shield is up it takes only part of every hit, holds the others at a wider radius and shows
// the shield on its bar and in the world; then it rests and starts again.
//
//   FindTarget -> Move -> Charge -> Attack (one pass per combo entry) -> ArmorTransition -> Armor -> Cooldown
//   -> FindTarget; Move -> Wait when the target is lost or an enemy ahead is close, Wait -> Move/FindTarget.
//
// ShieldBanditAnimationHandler sits on the animated model and relays the clips' shield events to the brain.
#include <optional>
#include <string>
#include <vector>

#include "enemies/ai.hpp"
#include "enemies/held_fx.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/messages.hpp"

class ShieldBanditAI : public AI {
  ENGINE_TYPE(ShieldBanditAI, AI, "ShieldBanditAI")

 public:
  // One blow of the combo.
  struct Attack {
    float attackDuration = 1;  // seconds of attack time
    float damageOffset = 0.5f;
    std::string stateName;
    float moveOffset = 0.05f;
    engine::Curve stepCurve;  // share of the step covered over the step's time
    float moveStepDuration = 0;
    float moveStepByAttack = 0.1f;
    float swingOffset = 0;
    float swingDestroyOffset = 0;
    bool isAttackDone = false;
    bool isMoveDone = false;
    ENGINE_STRUCT_FIELDS(attackDuration, damageOffset, stateName, moveOffset, stepCurve, moveStepDuration,
                         moveStepByAttack, swingOffset, swingDestroyOffset)
  };

  float chargeDuration = 0.8f;
  float attackDistance = 1;
  std::vector<Attack> attacks;
  float armorTransition = 0.4f;  // seconds of attack time to raise the shield
  float armorDuration = 1;       // seconds of game time it stays up
  float armorPercent = 50;       // share of every hit the shield stops
  float armorRadius = 5;         // body radius while the shield is up
  float cooldownDuration = 1;
  engine::Vec3 shieldFXOffset{0};  // x mirrored by the facing
  float yHitOffset = 1;
  engine::Ref<engine::Transform> swingRoot;

  ENGINE_FIELDS(chargeDuration, attackDistance, attacks, armorTransition, armorDuration, armorPercent, armorRadius,
                cooldownDuration, shieldFXOffset, yHitOffset, swingRoot)

 public:
  float n = 0;  // progress of the running timed phase
  int currentAttackIndex = 0;
  float startRadius = 1;
  std::optional<HeldFx> shieldFX;
  engine::Vec3 shieldFXPos{0};
  // The live trail and the moment of the blow at which it goes.
  std::optional<HeldFx> swingFX;
  float swingDestroyAt = 0;
  engine::Vec3 pos{0};  // where the current blow's step began
  float moveStepTimer = 0;

  void PlayFX();
  void DestroyFX();
  engine::Vec3 ShieldFXPos();
  void HideShield();
  void DestroySwing();
  void ResetAttacks();

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void OnSetup() override;
  void OnDamage(float damage, IAttacker* attacker, AttackType type) override;
  void OnDeath() override;
  float DamageModifier(float damage, IAttacker* attacker, AttackType type) override;
  void OnActiveRagdoll() override;
  void OnFly() override;

 protected:
  void Update() override;

 private:
  void WalkStep();
  void PlayState(const std::string& state, float normalizedTime);
  void StepAttack();
  void ShowShield();
};

class ShieldBanditAnimationHandler : public engine::Behaviour {
  ENGINE_TYPE(ShieldBanditAnimationHandler, engine::Behaviour, "ShieldBanditAnimationHandler")

 public:
  engine::Ref<ShieldBanditAI> shieldBanditAI;
  ENGINE_FIELDS(shieldBanditAI)

 public:
  void OnShieldUp();
  void OnShieldDown();

  ENGINE_MESSAGES(ShieldBanditAnimationHandler, OnShieldUp, OnShieldDown)
};
