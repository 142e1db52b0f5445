#pragma once
// SuperNinjaAI: enters in a puff of smoke, runs up to the hero, pauses behind a ground strip, punches a quick series
// while stepping forward, then drops a smoke bomb, vanishes (out of its lane, shedding acid and fire) and re-enters
// on the far side of the hero, facing it.
//
//   Appear -> FindTarget -> Move -> Charge (the pause: longer the first time) -> Attack -> Cooldown -> Disappear
//   -> ChangingSide -> Appear; Move -> Wait behind another enemy, Wait -> Move/FindTarget.
//
// From the first punch frame until the series rests, stuns, is knocked down or dies, the hero may not throw props
// over the stretch the strip covers (Character.SetTossForbidden, keyed by the ninja's object).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combat/ragdoll.hpp"
#include "enemies/ai.hpp"
#include "enemies/warnings.hpp"
#include "engine/anim/curve.hpp"
#include "fx/fx_item.hpp"

namespace Zolt::RuntimeFlow {
class Character;
}

class SuperNinjaAI : public AI {
  ENGINE_TYPE(SuperNinjaAI, AI, "SuperNinjaAI")

 public:
  struct Attack {
    float attackOffset = 0;        // moment of the punch within the series
    float swingOffset = 0;         // when its swing trail starts
    float swingDestroyOffset = 0;  // when the trail goes
    float damage = 0;              // times the enemy's damage stat
    BoneType punchBone = BoneType::Head;
    bool isAttackDone = false;  // run time: the punch landed
    bool isMoveDone = false;    // run time: its step began
    ENGINE_STRUCT_FIELDS(attackOffset, swingOffset, swingDestroyOffset, damage, punchBone)
  };

  static constexpr float ZScaleDivider = 3;

  float appearTime = 0.5f;
  float attackDuration = 0.3f;
  float attackDistance = 0.5f;
  float moveAttackDistance = 3;  // length of the strip and the no-throw stretch
  engine::Curve stepCurve;
  float moveOffset = 0.05f;  // how much earlier than its punch a step begins, in normalised time
  std::vector<Attack> attacks;
  engine::Ref<engine::GameObject> grenade;
  float smokeDuration = 0.5f;
  float changeSideTime = 1;
  float distanceFromCharacter = 4;
  float firstAttackDelay = 0.5f;
  float attackDelay = 1;
  float cooldownTime = 0.5f;
  engine::Ref<ThugAim> aim;
  float warningOffset = 0.3f;  // part of moveAttackDistance the steps leave uncovered
  float punchFxOffset = 0.5f;

  ENGINE_FIELDS(appearTime, attackDuration, attackDistance, moveAttackDistance, stepCurve, moveOffset, attacks, grenade,
                smokeDuration, changeSideTime, distanceFromCharacter, firstAttackDelay, attackDelay, cooldownTime, aim,
                warningOffset, punchFxOffset)

 public:
  engine::Ref<Zolt::FX::FXItem> smokeParticle;
  bool isFirstAttackDone = false;
  int currentAttackIndex = 0;
  float moveStepByAttack = 0;
  float moveStepDuration = 0;
  float moveStepTimer = 0;
  float chargeDuration = 0;
  bool aimActive = false;
  engine::Vec3 pos{0};
  engine::Ref<Zolt::RuntimeFlow::Character> character;
  engine::Vec3 directionToCharacter{0};

  void ResetAttacks();
  void ShowSmoke();
  void HideSmoke();
  std::optional<engine::Vec2> TossForbiddenRange() const { return _tossRange; }
  // The live swing trail, if any.
  Zolt::FX::FXItem* SwingTrail() const { return _swing.Get(); }

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void OnSetup() override;
  void OnDeath() override;
  void OnAddAffector(Affector& affector) override;
  void OnActiveRagdoll() override;
  void OnFly() override;

 protected:
  void Update() override;

 private:
  void StepAppear();
  void StepMove();
  void StepAttack();
  void StepDisappear();
  void StepChangingSide();
  void RunStep();
  void EndWarning();
  void PlaySmoke();
  void DropSwing();
  void ComeBack();
  engine::Vec3 Facing() const;

  std::optional<engine::Vec2> _tossRange;
  engine::Ref<Zolt::FX::FXItem> _swing;
  engine::Ref<engine::Transform> _swingParent;  // where the trail was put; gone from there means someone else has it
  float _swingUntil = 0;
};
