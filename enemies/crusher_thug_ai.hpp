#pragma once
// CrusherThugAI: a heavy thug with two alternating styles. In the leap it is unseen in the air while its shadow
// follows the hero, then it crashes down on the shadow and hurts the hero within a radius along x. In the ground rush
// it steps back, winds up behind a strip mark and charges along its lane.
//
//   Charge (take-off) -> FindTarget (airborne follow) -> Attack (landing) -> Move (step back) -> Charge (wind-up)
//   -> Attack (rush) -> Wait (rest) -> Charge (take-off); ResetState (a stun or knock-down ended) -> take-off.
//
// Stuns are refused from the take-off's leaving moment until the step back begins; the finisher wave is refused
// during the rush. While it is in the air it belongs to no lane, so punches cannot find it.
#include <optional>
#include <string>
#include <vector>

#include "enemies/ai.hpp"
#include "engine/fx/particle_system.hpp"

class ThugAim;
namespace Zolt::RuntimeFlow {
class Character;
}

class CrusherThugAI : public AI {
  ENGINE_TYPE(CrusherThugAI, AI, "CrusherThugAI")

 public:
  float _followDuration = 4;
  float _followSpeed = 3;
  float _accelerationTime = 1;  // 0: full follow speed at once
  float _timeToStartFollow = 0.2f;
  float _timeToStopFollow = 0.5f;
  float _landingWarningTime = 0.3f;
  engine::Ref<engine::GameObject> _landingIndicator;
  engine::Ref<engine::GameObject> _landingWarning;
  float _landingDuration = 1;
  float _normalizedDamageTime = 0.8f;
  float _damageRadius = 3;
  engine::Vec3 _fxOffset{0.5f, 1, 0};
  float _chargeDuration = 0.1f;
  float _attackSpeed = 3;
  float _groundRadiusDamage = 1;
  float _lenghtAttack = 3;
  float _idleWait = 1;
  engine::Ref<ThugAim> _groundAim;
  float _moveAwaySpeed = 2;
  float _moveAwayDuration = 1;
  float _jumpDuration = 1;
  float _normalizedTimeDisable = 0.2f;
  engine::Ref<engine::ParticleSystem> jumpFX;

  ENGINE_FIELDS(_followDuration, _followSpeed, _accelerationTime, _timeToStartFollow, _timeToStopFollow,
                _landingWarningTime, _landingIndicator, _landingWarning, _landingDuration, _normalizedDamageTime,
                _damageRadius, _fxOffset, _chargeDuration, _attackSpeed, _groundRadiusDamage, _lenghtAttack, _idleWait,
                _groundAim, _moveAwaySpeed, _moveAwayDuration, _jumpDuration, _normalizedTimeDisable, jumpFX)

 public:
  engine::Vec3 _groundStartAttackPosition{0};
  bool _isInitialPositionApplied = false;
  bool _isAttackStarted = false;
  bool _isAttackDone = false;
  float _timeWithoutMoving = 0;
  float _randomFollowDuration = 0;
  float _randomWarningTime = 0;
  int _styleAttack = 0;  // 0 the leap, 1 the ground rush
  float _velocityMP = 0;
  float timer = 0;  // the shadow's pause before it follows

  void Aim(bool isAim);
  // Bindable to animation or timeline events of the template.
  void OnEnd();
  void OnEndGroundAttack();
  std::optional<engine::Vec2> TossForbiddenRange() const { return _tossRange; }

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void ResetState() override;
  void RefindTarget() override {}
  void OnSetup() override;
  void OnDeath() override;
  bool IgnoreAffector(Affector& affector) override;
  void OnAddAffector(Affector& affector) override;
  void OnActiveRagdoll() override;
  void OnFly() override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void StepFollow();
  void StepLanding();
  void StepBack();
  void StepCharge();
  void StepRush();
  void StepRest();
  void RetargetAndSpace();
  void LandingBlast();
  void SetRange(float halfWidth);
  void RemoveRange();
  void ShowJumpFx(bool shown);
  void Look(engine::Vec3 direction);
  void Immune(const char* type, bool immune);
  void Fade(const char* state, float duration, float normalizedTime);
  Zolt::RuntimeFlow::Character* Hero() const;

  std::optional<engine::Vec2> _tossRange;
};
