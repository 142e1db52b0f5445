#pragma once
// The two ninja brains.
//
// NinjaAI walks up to the hero, winds up, then kicks _countAttack times in a row; each kick dashes it forward along
// _dashCurve to close the gap before the blow lands.
//   FindTarget -> Move -> (once) FirstAttack -> Move -> Charge (skipped for a wind-up of 0) -> Attack (kick after
//   kick) -> Cooldown -> FindTarget; Move -> Wait when the target is lost or another enemy blocks the way.
//
// NinjaArmedAI stops at its own reach and strikes a combo of chain blows, each after a wind-up over a fresh line mark
// that shows the blow's reach.
//   FindTarget -> Move -> (once) FirstAttack -> Move -> Charge -> Attack -> Charge (next blow) ... -> Cooldown.
//
// While a kick dashes far or a blow winds up, each forbids the hero to throw props over the x range around it
// (Character.SetTossForbidden, keyed by its object); the range goes when a blow lands, at death and at a ragdoll.
#include <optional>
#include <string>
#include <vector>

#include "enemies/ai.hpp"
#include "enemies/warnings.hpp"
#include "engine/anim/curve.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/render/renderer.hpp"

namespace Zolt::RuntimeFlow {
class Character;
}

class NinjaAI : public AI {
  ENGINE_TYPE(NinjaAI, AI, "NinjaAI")

 public:
  int _countAttack = 2;     // kicks per attack
  float _dashDistance = 2;  // longest dash of one kick
  float _dashSpeed = 6;     // units per second of attack time: how long a dash of a given length takes
  engine::Ref<engine::ParticleSystem> _dashFX0;
  engine::Ref<engine::ParticleSystem> _dashFX1;
  engine::Curve _dashCurve;   // fraction of the dash covered at a kick's normalised time
  float _distanceAttack = 1;  // reach of a kick
  float _durationCharger = 0.2f;
  float _durationAttack = 0.2f;  // shortest kick
  float _normalizeDamage = 0.5f;
  float _animateVelocity = 1;
  float _swingOffset = 0.1f;  // moment the swing effect starts within a kick
  float _punchOffset = 0.3f;  // sideways offset of the hit effect toward the facing

  ENGINE_FIELDS(_countAttack, _dashDistance, _dashSpeed, _dashFX0, _dashFX1, _dashCurve, _distanceAttack,
                _durationCharger, _durationAttack, _normalizeDamage, _animateVelocity, _swingOffset, _punchOffset)

 public:
  bool _swingActive = false;
  bool _isAttackDone = false;
  bool _isFirstAttackDone = false;
  int _leftAttacks = 0;
  float _distanceToCharacterDash = 0;  // 0 while the current kick's dash is not fixed
  engine::Vec3 _beingPositionDash{0};

  std::optional<engine::Vec2> TossForbiddenRange() const { return _tossRange; }

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void RefindTarget() override;
  void OnSetup() override;
  void OnDeath() override;
  void OnActiveRagdoll() override;

 protected:
  void Update() override;

 private:
  void StepMove();
  void StepAttack();
  void EnterAttack();
  void WalkStep();
  void RemoveRange();
  Zolt::RuntimeFlow::Character* Hero() const;

  std::optional<engine::Vec2> _tossRange;
};

class NinjaArmedAI : public AI {
  ENGINE_TYPE(NinjaArmedAI, AI, "NinjaArmedAI")

 public:
  struct Attack {
    std::string name;          // animator state of the blow
    float distanceDamage = 1;  // reach, length of its line mark and half-width of its no-throw range
    float durationCharger = 0.5f;
    float durationAttack = 0.5f;
    float normalizeDamage = 0;
    ENGINE_STRUCT_FIELDS(name, distanceDamage, durationCharger, durationAttack, normalizeDamage)
  };

  engine::Ref<engine::GameObject> _aimTemplate;  // a LineAim
  float _distanceAttack = 1;                     // distance to the hero at which the combo starts
  std::vector<Attack> _attacks;
  float _animateVelocity = 1;
  std::vector<engine::Ref<engine::Renderer>> _chains;   // hidden at death, ragdoll and flight
  engine::Ref<engine::GameObject> swingFX;              // shown while winding up
  std::vector<engine::Ref<engine::GameObject>> trails;  // shown from the first wind-up until the combo ends

  ENGINE_FIELDS(_aimTemplate, _distanceAttack, _attacks, _animateVelocity, _chains, swingFX, trails)

 public:
  bool _isAttackDone = false;
  bool _isFirstAttackDone = false;
  int _currentAttackIndex = 0;
  engine::Ref<LineAim> _currentAim;

  const Attack& CurrentAttack() const;
  // Replaces the live line mark with a new one sized to the current blow.
  void Aim(float lenght);
  void ChainActive(bool active);
  std::optional<engine::Vec2> TossForbiddenRange() const { return _tossRange; }

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void OnDeath() override;
  void OnActiveRagdoll() override;
  void OnFly() override;

 protected:
  void Update() override;

 private:
  void StepMove();
  void StepCharge();
  void StepAttack();
  void BeginWindUp();
  void TakeDown();
  void ShowTrails(bool shown);
  void RegisterRange();
  void RemoveRange();
  Zolt::RuntimeFlow::Character* Hero() const;

  std::optional<engine::Vec2> _tossRange;
};
