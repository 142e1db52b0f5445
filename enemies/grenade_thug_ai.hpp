#pragma once
// GrenadeThugAI: walks toward the hero keeping its distance and, every few seconds, fires one or three grenades. A
// grenade (GrenadeThugGrenade) is no flying body: it is a pooled marker placed at once where it lands, which warns
// in two stages, lands and blows up; the blast hurts the hero standing on the landing level within its radius in x.
//
//   FindTarget (the hero; a fresh random head start) -> Move (walks and counts down the cooldown) -> Attack (fires
//   once at the shot moment) -> FindTarget; Move -> Wait when the hero is gone.
//
// Each live grenade is a warning circle for the hero's punch and forbids throws over its blast.
#include <string>
#include <vector>

#include "combat/interfaces.hpp"
#include "data/fx_type.hpp"
#include "enemies/ai.hpp"
#include "enemies/red_area_controller.hpp"
#include "engine/core/event.hpp"
#include "engine/routine/routine.hpp"
#include "fx/pool.hpp"

class GrenadeThugGrenade : public Zolt::PoolObject<engine::Behaviour>, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(GrenadeThugGrenade, Zolt::PoolObject<engine::Behaviour>, "GrenadeThugGrenade")

 public:
  float _firstNotificationTime = 1;
  std::vector<engine::Ref<engine::GameObject>> _firstNotification;
  float _secondNotificationTime = 0.2f;
  std::vector<engine::Ref<engine::GameObject>> _secondNotification;
  float _fxDuration = 0.3f;                           // from the landing effect to the blast
  engine::Ref<engine::Transform> upNotificationRoot;  // lifted onto a tall object under the grenade

  ENGINE_FIELDS(_firstNotificationTime, _firstNotification, _secondNotificationTime, _secondNotification, _fxDuration,
                upNotificationRoot)

 public:
  float _explosionRadius = 0;
  float _damage = 0;
  ITarget* _owner = nullptr;  // kept, not used

  engine::Transform& transform() const override { return Behaviour::transform(); }

  void Init(float damage, ITarget* owner, engine::Vec3 toPosition, float explosionRadius);
  engine::Routine Lifetime();
  // A wave passed while the grenade still warns: it goes off harmlessly.
  void OnWawePassed();
  void ReturnToPool() override;

 protected:
  void OnDestroy() override;

 private:
  void Unsubscribe();
  void RemoveRange();
  engine::Ref<WarningCircleTracker> _tracker;
  engine::Subscription _waveSubscription;
  bool _armed = false;
};

// The launcher loop the grenade and rocket thugs share: walk toward the hero, wait out a cooldown (begun at a random
// head start of up to a second), fire at the shot moment of the firing animation, repeat. The shot effects play at
// the end of the frame.
class LauncherAI : public AI {
  ENGINE_TYPE(LauncherAI, AI, "LauncherAI")

 public:
  float _distanceAttack = 5;  // offset handed to MoveToTarget while walking
  float _durationCooldown = 2;
  float _durationCooldownFirstAttack = 2;
  float _durationAttack = 0.2f;  // s of attack time
  float _normalizeDamage = 0.5f;
  float _animateVelocity = 1;
  engine::Ref<engine::Transform> _shootFxRoot;
  float _xOffset = 1;  // spacing of the additional projectiles

  ENGINE_FIELDS(_distanceAttack, _durationCooldown, _durationCooldownFirstAttack, _durationAttack, _normalizeDamage,
                _animateVelocity, _shootFxRoot, _xOffset)

 public:
  float currentCooldown = 0;
  bool _isAttackDone = false;
  bool _shootFxPlay = false;

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;

 protected:
  LauncherAI() = default;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // Arms the shot's projectiles (the location has a hero).
  virtual void Fire() = 0;
  virtual void PlayShotEffects() = 0;
  virtual bool HasProjectile() const = 0;
  // Whether "Velocity" drops to 0 once the walk arrives.
  virtual bool StillOnArrival() const = 0;
  engine::GameObject* TakeFromPool(engine::GameObject* tmpl) const;
  void PlayShot(Zolt::FX::FXType shot, const char* sound);

 private:
  bool _started = false;
};

class GrenadeThugAI : public LauncherAI {
  ENGINE_TYPE(GrenadeThugAI, LauncherAI, "GrenadeThugAI")

 public:
  float _explosionRadius = 2;  // each grenade's blast; also the thug's own safety margin
  engine::Ref<engine::GameObject> _grenadeTemplate;
  bool _needAdditionalGrenades = false;  // three grenades per shot

  ENGINE_FIELDS(_explosionRadius, _grenadeTemplate, _needAdditionalGrenades)

 protected:
  void Fire() override;
  void PlayShotEffects() override;
  bool HasProjectile() const override { return static_cast<bool>(_grenadeTemplate); }
  bool StillOnArrival() const override { return true; }

 private:
  void ArmGrenade(engine::Vec3 at);
};
