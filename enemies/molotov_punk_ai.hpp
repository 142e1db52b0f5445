#pragma once
// MolotovPunkAI: while it still carries bottles and the hero is within throwing range, the punk winds up and throws
// one; the bottle (MolotovPunkMolotov) flies in an arc to where the hero stood, over a ground mark, and sets the hero
// on fire when it bursts close enough. Out of bottles it fights like the melee punks.
//
//   FindTarget -> Move -> Charge (throw) -> Attack (throw) -> Cooldown -> FindTarget ... last bottle: Attack -> Wait
//   -> Move; out of bottles: Move -> (once) FirstAttack -> Charge -> Attack (blow) -> Cooldown -> FindTarget.
//
// While a bottle flies, the hero may not throw props within its burst radius of the aimed point.
#include <string>
#include <vector>

#include "combat/affector_effects.hpp"
#include "data/fx_type.hpp"
#include "enemies/ai.hpp"
#include "enemies/warnings.hpp"
#include "engine/anim/curve.hpp"

namespace Zolt::RuntimeFlow {
class Character;
}

class MolotovPunkMolotov : public engine::Behaviour {
  ENGINE_TYPE(MolotovPunkMolotov, engine::Behaviour, "MolotovPunkMolotov")

 public:
  // Slower bottles are sped up to this, so that every throw reaches its burst.
  static constexpr float kSlowestFlight = 0.5f;

  float maxHeightFly = 2;
  engine::Ref<engine::Transform> root;  // the spinning part
  engine::Ref<engine::GameObject> visualRoot;
  float speedRotate = 5;
  engine::Vec3 axisRotate{1, 0, 0};  // degrees per second before speedRotate
  Zolt::FX::FXType fxExplosion = Zolt::FX::FXType::BombExplosion;
  engine::Ref<RadiusAim> waring;  // template of the ground mark; none shows no mark
  float radiusDamage = 1;         // burst radius, mark radius and half width of the no-throw range
  engine::Ref<Zolt::RuntimeFlow::AffectorFire> affector;
  float durationAffector = 5;
  float delayAffector = 0.5f;

  ENGINE_FIELDS(maxHeightFly, root, visualRoot, speedRotate, axisRotate, fxExplosion, waring, radiusDamage, affector,
                durationAffector, delayAffector)

 public:
  engine::Vec3 targetPosition{0};
  float speedFly = 3;
  float damageAffector = 20;
  engine::Vec3 startPosition{0};
  engine::Vec3 randomTargetPosition{0};
  float normalizeFly = 0;
  float distance = 0;
  float currentDistance = 0;
  bool isLaunch = false;
  bool isDamaged = false;
  engine::Ref<RadiusAim> currentWarning;

  float NormalizeFly() const { return normalizeFly; }
  void Launch();

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Burst();
  void RemoveRange();
};

class MolotovPunkAI : public AI {
  ENGINE_TYPE(MolotovPunkAI, AI, "MolotovPunkAI")

 public:
  float _distanceAttack = 1;
  float _durationCharger = 0.2f;  // 0 skips the wind-up of throws and blows alike
  float _durationAttack = 0.2f;
  float _normalizeDamage = 0.5f;
  float _animateVelocity = 1;
  float _distanceThrow = 4;
  float _durationChargeThrow = 4;
  float _durationThrow = 4;
  float _normalizeThrow = 0.5f;
  engine::Curve _speedFlyProjectileByDistance;  // by normalised distance to the hero
  float _damageProjectileMultiplier = 1;
  engine::Ref<engine::GameObject> _visualProjectile;
  engine::Ref<MolotovPunkMolotov> _projectileTemplate;
  int countProjectile = 1;
  bool _awaitLandingProjectile = false;
  float _waitAfterLaunchProjectile = 0.1f;

  ENGINE_FIELDS(_distanceAttack, _durationCharger, _durationAttack, _normalizeDamage, _animateVelocity, _distanceThrow,
                _durationChargeThrow, _durationThrow, _normalizeThrow, _speedFlyProjectileByDistance,
                _damageProjectileMultiplier, _visualProjectile, _projectileTemplate, countProjectile,
                _awaitLandingProjectile, _waitAfterLaunchProjectile)

 public:
  bool _isAttackDone = false;
  bool _isFirstAttackDone = false;
  engine::Ref<MolotovPunkMolotov> currentProjectile;

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;

 protected:
  void Update() override;

 private:
  void StepMove();
  void StepCharge();
  void StepThrow();
  void StepBlow();
  void StepWait();
  void WindUpOrStrike();
  void Release();
  Zolt::RuntimeFlow::Character* Hero() const;
};
