#pragma once
// PunchAttack: the asset behind every punch tap. One asset is one blow of a combo. On a tap it picks the nearest
// enemy of each lane on the tapped side and chooses a move: a dash followed by a punch, a punch in place, a
// back-dash away from danger, or a step forward; Process plays the move frame by frame and lands the hit once, at
// its authored moment. The jump onto and off tall objects is a fifth move of the same asset.
//
// Sources: punch_attack.cpp (choice and moves), punch_damage.cpp (hit resolution), punch_jump.cpp (jumps).
#include <functional>
#include <memory>
#include <vector>

#include "combat/attack.hpp"
#include "combat/ragdoll.hpp"
#include "data/fx_type.hpp"
#include "engine/anim/curve.hpp"
#include "engine/physics/rigidbody.hpp"
#include "fx/attack_fx.hpp"

class Enemy;
class Spot;
class TallObject;
class WorldVerticalDomain;
namespace Zolt::FX {
class FXItem;
}

class PunchAttack : public Attack {
  ENGINE_TYPE(PunchAttack, Attack, "PunchAttack")

 public:
  using FXType = Zolt::FX::FXType;

  float _commboTimer = 0.5f;
  std::string _animationState = "Atack 0";
  std::string _animationBackwardState = "Backward";
  float _crossFadeAnimationState = 0.2f;
  engine::Curve _animationCurve = engine::Curve{{0, 1, 0, 0}, {1, 1, 0, 0}};
  float _duration = 1;
  engine::Curve _moveAttackCurve = engine::Curve::Linear(0, 0, 1, 1);
  float _damageOffset = 1;
  float _dashCrossFadeAnimation = 0.2f;
  float _dashDistance = 1;
  float _dashSpeed = 8;
  float _dashAnimationMoveOrAttack = 0.5f;
  float _dashDuration = 0.3f;
  engine::Curve _dashAnimationCurve = engine::Curve{{0, 1, 0, 0}, {1, 1, 0, 0}};
  float _dashDamageOffset = 0.5f;
  FXType dashType = FXType::Dash;
  float dashFxThreshold = 1;
  float _moveDistance = 4;
  float _moveDuration = 0.7f;
  engine::Curve _moveCurve = engine::Curve{{0, 1, 0, 0}, {1, 1, 0, 0}};
  float _backoffDistance = 3;
  float _backoffSpeed = 8;
  engine::Curve _backoffCurve = engine::Curve{{0, 1, 0, 0}, {1, 1, 0, 0}};
  FXType backDashType = FXType::BackDash;
  float _force = 1;
  engine::Ref<Zolt::FX::FXAttack> fXPunchAttackTemplate;
  engine::Ref<Zolt::FX::FXAttack> fXPunchAttackBonusTemplate;
  engine::Ref<Zolt::FX::FXAttack> fXSwingAttack;
  float jumpPunchFXOffset_Y = 0;
  float jumpPunchFXOffset_X = 0;
  // knock-away of a killed enemy
  BoneType _targetForce = BoneType::Body;
  engine::Vec3 _directionForce{0, 0, 1};
  float _verticalAngle = 20;
  float _horizontalAngle = 90;
  float _minForce = 10;
  float _maxForce = 20;
  BoneType _targetTorque = BoneType::Body;
  engine::Vec3 _torqueAxis{0, 1, 0};
  engine::Vec2 _torque{20, 50};
  engine::ForceMode _forceMode = engine::ForceMode::Impulse;
  float _shakeForcePunch = 0.2f;
  float _shakeForceDeath = 1;

  ENGINE_FIELDS(_commboTimer, _animationState, _animationBackwardState, _crossFadeAnimationState, _animationCurve,
                _duration, _moveAttackCurve, _damageOffset, _dashCrossFadeAnimation, _dashDistance, _dashSpeed,
                _dashAnimationMoveOrAttack, _dashDuration, _dashAnimationCurve, _dashDamageOffset, dashType,
                dashFxThreshold, _moveDistance, _moveDuration, _moveCurve, _backoffDistance, _backoffSpeed,
                _backoffCurve, backDashType, _force, fXPunchAttackTemplate, fXPunchAttackBonusTemplate, fXSwingAttack,
                jumpPunchFXOffset_Y, jumpPunchFXOffset_X, _targetForce, _directionForce, _verticalAngle,
                _horizontalAngle, _minForce, _maxForce, _targetTorque, _torqueAxis, _torque, _forceMode,
                _shakeForcePunch, _shakeForceDeath)

 public:
  PunchAttack();
  ~PunchAttack() override;

  // ---- Attack
  float CommboTimer() const override { return _commboTimer; }
  bool IsPossible(engine::Vec2Int direction, Character& character, Location* location) override;
  void Prepare() override;
  void Do(engine::Vec2Int direction, Character& character, Location* location) override;
  AttackResult Process(engine::Vec2Int direction, Character& character, Location* location) override;
  void OnIdle() override;
  void DisableSwings() override;
  void Discard(Character& character) override;

  // ---- hits (punch_damage.cpp)
  // The hit of a blow on its targets; at most once per blow.
  void DoDamage(engine::Vec2Int direction, Character& character, Location* location);
  // The hit of a jump punch on one enemy caught in the air.
  void DoDamage(Enemy* enemy, Location* location, bool allowMeter);
  virtual void ApplyForce(Character& character, Enemy& enemy, float force);
  void ApplyTorque(Character& character, Enemy& enemy, float force);
  void PlayFX(Character& character, engine::Vec3 d);
  // Armour factor of a target for this hero (1 without armour).
  static float ArmorFactor(const Character& character, Enemy& enemy);
  // Laboratory weapon factor in weapon mode, else 1.
  static float WeaponFactor(const Character& character);

  // ---- jumps (punch_jump.cpp)
  bool CheckVerticalGameplay(engine::Vec2Int direction, Character& character, Location* location);

  // ---- swings
  void ActivateSwings();
  void DeactivateSwings();

  // ---- reads
  const std::vector<engine::Ref<Enemy>>& Targets() const { return _targets; }
  float Force() const;
  float BackdashDuration() const { return _backoffDistance / _backoffSpeed; }
  const Zolt::FX::AttackFXContainer* Punch() const;
  const Zolt::FX::AttackFXContainer* Swing() const;
  bool IsDamaged() const { return _isDamaged; }
  float ChargeDistance() const { return _chargeDistance; }
  bool isFlying = false;
  engine::Ref<TallObject> activeTall;
  Spot* activeSpot = nullptr;
  float lifeFly = 1;
  float evulateFly = 1;
  float flyDuration = 1;
  bool HasConstantSwing() const { return hasConstantSwing; }
  Zolt::FX::FXItem* SwingFX() const;

 private:
  Character* Hero() const;
  // Fills _targets, keeping its room from blow to blow.
  void BuildTargets(engine::Vec2Int direction, Character& character);
  void CrossFade(Character& character, const std::string& state, float duration, float normalizedTime);
  void HoldBone(Ragdoll* body);
  void BoneEmission(bool on);
  void StartSwing(Character& character);
  void ReturnSwing();
  void PlaySound(const std::string& group) const;
  void ProcessDash(engine::Vec3 direction, Character& character, float step);
  void ProcessEndDash(engine::Vec2Int direction, Character& character, Location* location, float step);
  void ProcessInPlace(engine::Vec2Int direction, engine::Vec3 d, Character& character, Location* location, float step);
  void ProcessBackOff(engine::Vec3 d, Character& character, float step);
  void ProcessMove(engine::Vec3 d, Character& character, float step);
  void AfterKill(Character& character, Enemy& enemy, bool lastOfWave);
  void StartJump(Character& character, Location* location, engine::Vec2Int direction);
  void EaseJump(float tau);
  void InterceptJump();
  void CompleteJump();
  void ReleaseJump();

  Zolt::FX::FXAttack* fXPunchAttack = nullptr;
  float _time = 0;
  float _chargeDistance = 0;
  engine::Vec3 _fromPosition{0};
  std::vector<engine::Ref<Enemy>> _targets;
  bool _targetsBuilt = false;
  bool _isDamaged = false;
  // The punch bone by body and type, looked up at each use: the hero that owned it may be gone.
  engine::Ref<Ragdoll> _boneBody;
  BoneType _boneType = BoneType::None;
  engine::Ref<Zolt::FX::FXItem> swingFX;
  // The swing's use when it was taken: a swing that has gone back to the pool on its own (or been handed out again)
  // is not this attack's to return.
  uint64_t swingActivation_ = 0;
  bool SwingStillOurs() const;
  BoneType swingFxBoneType = BoneType::None;
  engine::Ref<Character> _character;
  float _dashTime = 0;
  engine::Ref<Zolt::FX::FXItem> dashFx;
  engine::Ref<Zolt::FX::FXItem> backDashFx;
  bool dashFxStarted_ = false;
  bool backDashFxStarted_ = false;
  bool hasConstantSwing = false;

  // One record per jump.
  struct JumpRecord {
    bool crossFadeStarted = false;
    bool IsCanceled = false;
    std::shared_ptr<WorldVerticalDomain> domain;
    engine::Ref<Zolt::FX::FXItem> flyFx;
    engine::Vec2Int direction{0, 0};
    bool up = true;
    engine::Ref<Location> location;
  };
  std::shared_ptr<JumpRecord> jump_;
};
