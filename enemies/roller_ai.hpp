#pragma once
// RollerAI: an enemy on roller skates. It gathers speed while it rolls toward the hero and loses it when it stops,
// with skate trails only while its feet are near the ground; in front of the hero it winds up over a circle mark and
// spins through a combo that hits once, its health bar riding up and down with the spin.
//
//   FindTarget -> Move -> Charge -> Attack -> Cooldown -> FindTarget; Move -> Wait (stopping dead) behind another
//   enemy, Wait -> Move/FindTarget.
//
// From the wind-up until the hit lands (or death, or a ragdoll) the hero may not throw props within the reach on
// either side of it (Character.SetTossForbidden, keyed by its object).
#include <optional>
#include <string>
#include <vector>

#include "data/fx_type.hpp"
#include "enemies/ai.hpp"
#include "engine/anim/curve.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/fx/trail_renderer.hpp"
#include "fx/fx_item.hpp"

namespace Zolt::RuntimeFlow {
class Character;
}

class RollerAI : public AI {
  ENGINE_TYPE(RollerAI, AI, "RollerAI")

 public:
  float _moveAcceleration = 2;  // per second of game time, toward full roll speed
  float _moveFade = 2;          // per second of game time, toward a stop outside Move
  float _distanceAttack = 1;    // reach of the spin; sizes the mark and the no-throw range too
  float _durationCharge = 0.2f;
  float _durationAttack = 0.2f;
  float _normalizeDamage = 0.5f;
  float _normalizedHitParticleStart = 0;
  float _normalizedHitParticleEnd = 0;
  float _animateVelocity = 1;
  engine::Ref<engine::ParticleSystem> warning;
  engine::Ref<engine::ParticleSystem> hitParticle;
  std::vector<engine::Ref<engine::TrailRenderer>> hitTrails;
  std::vector<engine::Ref<engine::ParticleSystem>> movingTrails;
  float movingTrailsPlayHeight = 0.2f;
  engine::Curve HPBarOffset;  // extra bar height over the normalised spin
  Zolt::FX::FXType dashType = Zolt::FX::FXType::Dash;
  engine::Vec3 dashFXPosition{0};

  ENGINE_FIELDS(_moveAcceleration, _moveFade, _distanceAttack, _durationCharge, _durationAttack, _normalizeDamage,
                _normalizedHitParticleStart, _normalizedHitParticleEnd, _animateVelocity, warning, hitParticle,
                hitTrails, movingTrails, movingTrailsPlayHeight, HPBarOffset, dashType, dashFXPosition)

 public:
  bool _isAttackDone = false;
  bool _isHitParticlePlay = false;
  engine::Ref<Zolt::FX::FXItem> dashFx;
  float speed_accelerationMP = 0;  // the roll speed factor, 0..1
  float speed_animationMP = 0;
  engine::Vec3 hpBarOffsetDefault{0};
  // Seconds of the clips "Combo" and "Charge"; 0 for a missing clip, which then plays at speed 1.
  float attackAnimRealLength = 0;
  float chargeAnimRealLength = 0;

  // One rolling step along the direction.
  void Muve(engine::Vec3 direction);
  std::optional<engine::Vec2> TossForbiddenRange() const { return _tossRange; }

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void OnDeath() override;
  void OnActiveRagdoll() override;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StepMove();
  void StepCharge();
  void StepAttack();
  void UpdateSkateTrails();
  void SetHitEffects(bool on);
  void ShowWarning(bool shown);
  void PlayDash();
  void SetAnimatorSpeed(float speed);
  void RemoveRange();
  Zolt::RuntimeFlow::Character* Hero() const;

  std::optional<engine::Vec2> _tossRange;
  std::vector<bool> _skating;  // per skate trail: started by the last change
  bool _started = false;
};
