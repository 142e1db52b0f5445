#pragma once
// Melee brains that carry a weapon.
//
// ArmedBanditAI (bat or crowbar): walks up until the hero is within its reach plus the part of a dash it will have
// covered at the blow, winds up, then dashes inside its swing and hits once.
//   FindTarget -> Move -> (once) FirstAttack -> Move -> Charge (skipped for a wind-up of 0) -> Attack -> Cooldown
//   -> FindTarget; Move -> Wait when the target is lost or another enemy is close ahead.
//
// GangsterAI (bat or club): stops in front of the hero behind a ground warning, winds up and strikes its list of
// blows inside one attack animation, then rests for its own cooldown.
//   FindTarget -> Move -> Charge -> Attack -> Cooldown -> FindTarget; Move -> Wait behind another enemy.
//
// Which weapon either holds is told by the skin assembly (IWeaponSkinReceiver). Both keep a no-throw x range on the
// hero while they threaten it (the gangster from arrival to its first blow).
#include <optional>
#include <string>
#include <vector>

#include "combat/ragdoll.hpp"
#include "data/fx_type.hpp"
#include "enemies/ai.hpp"
#include "enemies/held_fx.hpp"
#include "engine/anim/curve.hpp"

class ThugAim;
namespace Zolt::RuntimeFlow {
class Character;
}

class ArmedBanditAI : public AI, public IWeaponSkinReceiver {
  ENGINE_TYPE(ArmedBanditAI, AI, "ArmedBanditAI")

 public:
  enum class Weapon : int32_t { Bat = 0, Crowbar = 1, None = 1000 };

  std::vector<std::string> _batSoundNames{"bat_whoosh_1"};
  std::vector<std::string> _crowbarSoundNames{"man_hammer_hit"};
  float _maxDashDistance = 2;
  float _dashSpeed = 6;       // units per second of attack time
  engine::Curve _dashCurve;   // share of the dash covered at a normalised attack time
  float _distanceAttack = 1;  // reach of the blow
  float _durationCharger = 0.2f;
  float _durationAttack = 0.2f;  // shortest attack; a long dash stretches it
  float _normalizeDamage = 0.5f;
  float _animateVelocity = 1;
  engine::Ref<engine::Transform> _swingRoot;
  // On one timeline from the start of the wind-up through the attack.
  float _swingStartTime = 0.5f;
  float _swingEndTime = 0.5f;
  engine::Ref<engine::Transform> _weaponJoint;

  ENGINE_FIELDS(_batSoundNames, _crowbarSoundNames, _maxDashDistance, _dashSpeed, _dashCurve, _distanceAttack,
                _durationCharger, _durationAttack, _normalizeDamage, _animateVelocity, _swingRoot, _swingStartTime,
                _swingEndTime, _weaponJoint)

 public:
  Weapon _weapon = Weapon::None;
  engine::Vec3 _weaponJointPos{0};
  engine::Quat _weaponJointRot{1, 0, 0, 0};
  std::optional<HeldFx> _swingFX;
  bool _swingFXPlayed = false;
  bool _isAttackDone = false;
  bool _isFirstAttackDone = false;
  float _distanceToCharacterDash = 0;
  engine::Vec3 _beginPositionDash{0};
  bool _dashInProgress = false;
  bool _gettingCloser = false;

  // A random swing sound of the held weapon; empty without a weapon or sounds.
  std::string GetRandomSoundName() const;
  void DestroySwing();

  void OnWeaponSkin(bool isBat) override { _weapon = isBat ? Weapon::Bat : Weapon::Crowbar; }
  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void RefindTarget() override;
  void OnSetup() override;
  void OnDeath() override;
  void OnActiveRagdoll() override;
  void OnDeactiveRagdoll() override;
  void OnFly() override;

 protected:
  void Update() override;

 private:
  void StepMove();
  void StepCharge();
  void StepAttack();
  void WalkStep();
  void UpdateSwing(float t);
  void PlayState(const char* state);
};

class GangsterAI : public AI, public IWeaponSkinReceiver {
  ENGINE_TYPE(GangsterAI, AI, "GangsterAI")

 public:
  // One blow inside the attack animation.
  struct Attack {
    float normalizeDamage = 0.5f;
    float swingOffset = 0;
    float swingDestroyOffset = 1;
    bool isAttackDone = false;
    ENGINE_STRUCT_FIELDS(normalizeDamage, swingOffset, swingDestroyOffset)
  };

  float chargeDuration = 1;
  float attackDistance = 1;  // reach, and the length of the warning and of the no-throw range
  float attackDuration = 0.5f;
  std::vector<Attack> attacks;
  Zolt::FX::FXType hit = Zolt::FX::FXType::None;  // the third blow's impact
  engine::Vec3 hitOffset{0};
  engine::Ref<engine::Transform> batSwingRoot;
  engine::Ref<engine::Transform> clubSwingRoot;
  float cooldownTime = 2;
  engine::Ref<ThugAim> aim;
  engine::Ref<engine::Transform> weaponJoint;

  ENGINE_FIELDS(chargeDuration, attackDistance, attackDuration, attacks, hit, hitOffset, batSwingRoot, clubSwingRoot,
                cooldownTime, aim, weaponJoint)

 public:
  static constexpr float ZScaleDivider = 3;
  static inline const std::vector<std::string> HitSounds{"bat_whoosh_1", "bat_whoosh_2"};

  int currentAttackIndex = 0;
  engine::Ref<engine::Transform> swingRoot;
  // The live trail and the blow moment at which it goes.
  std::optional<std::pair<float, HeldFx>> swingFX;
  engine::Vec3 weaponJointPos{0};
  engine::Quat weaponJointRot{1, 0, 0, 0};

  void SetSwingRoot(bool isBat);
  void ResetAttacks();
  void DestroySwing();
  std::optional<engine::Vec2> TossForbiddenRange() const { return _tossRange; }

  void OnWeaponSkin(bool isBat) override { SetSwingRoot(isBat); }
  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void OnSetup() override;
  void OnDeath() override;
  void OnActiveRagdoll() override;
  void OnDeactiveRagdoll() override;
  void OnFly() override;

 protected:
  void Update() override;

 private:
  void StepMove();
  void StepAttack();
  void RemoveToss();
  std::optional<engine::Vec2> _tossRange;
};

ENGINE_ENUM(ArmedBanditAI::Weapon, (Bat, 0), (Crowbar, 1), (None, 1000));
