#pragma once
// BossSharkHeadAI: the shark-head boss. It leaps out of the water beside the nearest bridge while the camera holds
// on it and the hero stands locked, then loops: run at the hero, crouch behind a red circle creeping toward the hero,
// leap and slam onto the circle, show a line warning, rush forward biting, rest, run again.
//
//   Appear -> Appearing -> Move -> Wait(pre-jump) -> SuperAttack -> Wait(jumped) -> Attack -> Wait(teeth) -> Move;
//   a knock-down, a flight or death -> WaitLanding; the end of a knock-down -> Move.
//
// The hero is locked (invulnerable, taps ignored) from the setup until the appearance ends, or until whatever cuts
// the appearance short: a knock-down, a flight or death.
#include <map>
#include <string>
#include <vector>

#include "enemies/ai.hpp"
#include "engine/render/renderer.hpp"

namespace Zolt::RuntimeFlow {
class Character;
}

// A scale tween authored on a warning's child, played each time the object becomes active.
class WarningScaleTween : public engine::Behaviour {
  ENGINE_TYPE(WarningScaleTween, engine::Behaviour, "WarningScaleTween")

 public:
  engine::Vec3 endValue{1, 1, 1};
  float duration = 0.5f;

  ENGINE_FIELDS(endValue, duration)

 public:
 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::TweenRef _tween;
};

// The line warning of the rush: placed at the boss, it slides half the rush ahead so that it lies on the path.
class BossSharkLineAim : public engine::Behaviour {
  ENGINE_TYPE(BossSharkLineAim, engine::Behaviour, "BossSharkLineAim")

 public:
  float _length = 0;
  bool direction = false;  // the rush goes toward +x
  engine::Ref<WarningScaleTween> bottomLine;

  ENGINE_FIELDS(_length, direction, bottomLine)

 public:
  float Lenght() const { return _length; }
  void SetLenght(float value);

 protected:
  void Start() override;

 private:
  engine::TweenRef _tween;
};

class BossSharkHeadAI : public AI {
  ENGINE_TYPE(BossSharkHeadAI, AI, "BossSharkHeadAI")

 public:
  enum class AttackState : int32_t { isPreJumped = 0, isJumped = 1, isTeeth = 2 };

  float _startDelay = 1.28f;
  engine::Ref<engine::Transform> _sprayTransform;
  float _sparyStartDuration = 0.7f;
  float _endAnimOffset = -1.69f;
  float _openDelay = 1.2f;
  float _openDuration = 1;
  float _distanceCamera = 12;
  float _jumpDistance = 4;
  float _jumpDamageRadius = 2;
  float _jumpDamageMultiplyer = 0.5f;
  float _timeBeforeJump = 1;
  float _flyJumpSpeed = 1;
  float _timeFlyJumpAnim = 1.48f;
  float _rotationSpeed = 0.5f;
  engine::Ref<engine::Transform> _warningAim;
  engine::Ref<engine::SkinnedMeshRenderer> _headTransform;
  engine::Ref<BossSharkLineAim> _teethAttackAim;
  float _distanceAttack = 6;
  float _timeBeforeAttack = 1;
  float _teethDamageMultiplyer = 0.1f;
  float _teethFrequencyMesh = 4;
  float _teethAfterTimeIdle = 1.5f;
  float _teethAttackLength = 0.5f;
  float _teethDamageOffset = 0.3f;

  ENGINE_FIELDS(_startDelay, _sprayTransform, _sparyStartDuration, _endAnimOffset, _openDelay, _openDuration,
                _distanceCamera, _jumpDistance, _jumpDamageRadius, _jumpDamageMultiplyer, _timeBeforeJump,
                _flyJumpSpeed, _timeFlyJumpAnim, _rotationSpeed, _warningAim, _headTransform, _teethAttackAim,
                _distanceAttack, _timeBeforeAttack, _teethDamageMultiplyer, _teethFrequencyMesh, _teethAfterTimeIdle,
                _teethAttackLength, _teethDamageOffset)

 public:
  // ---- run time
  AttackState isJumped = AttackState::isTeeth;
  std::map<std::string, float> animationLengths;
  bool isJumpAppear = false;
  engine::Ref<BossSharkLineAim> currentAim;
  engine::Ref<engine::Transform> currentWarning;
  bool isAimLine = false;
  int _attackTeeth = -1;
  float _startAttackPosition = 0;

  // The hero; takes the location's hero as the target when the brain has none.
  Zolt::RuntimeFlow::Character* character();
  State stateAction() const { return _state; }
  // A different state zeroes the timer and raises the entry flag; the same state changes nothing.
  void SetStateAction(State s);
  // Reading clears the flag, so one handler frame runs its entry step.
  bool isStartedStateAction();

  engine::Transform* FindNearestBridge(engine::Vec3 fromPosition) const;
  void AimWarning();
  void AimLine();

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void OnSetup() override;
  void OnDeath() override;
  void OnActiveRagdoll() override;
  void OnDeactiveRagdoll() override;
  void OnFly() override;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void HandleAppear();
  void HandleAppearing();
  void HandleMove();
  void HandleWait();
  void HandleSuperAttack();
  void HandleAttack();
  void OnCameraFocused();
  void CutShort(bool dead);
  void RunStep();
  void SetVisible(bool on);
  void SetJaws(float weight, bool head);
  void SetHeadAlpha(float alpha);
  void ShowHead(bool shown);
  void DestroyWarnings();
  void ReleaseHero();
  bool RagdollActive() const;
  float ClipLength(const std::string& name) const;
  void Advance();

  bool _isStartedStateAction = false;
  engine::TweenRef _flight;
  engine::TweenRef _turn;
};

ENGINE_ENUM(BossSharkHeadAI::AttackState, (isPreJumped, 0), (isJumped, 1), (isTeeth, 2));
