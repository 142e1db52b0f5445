#pragma once
// RocketThugAI: the launcher loop of the grenade thug with rockets. A rocket (RocketThugRocket) is a pooled ground
// marker placed under the hero that follows the hero along x for up to a second, locks, shows its final warning,
// lands and blows up; the blast hurts the hero standing on the landing level within its radius in x.
//
// Each live rocket is a warning circle for the hero's punch and forbids throws over twice its blast radius.
#include <string>
#include <vector>

#include "enemies/grenade_thug_ai.hpp"

class World;

class RocketThugRocket : public Zolt::PoolObject<engine::Behaviour>, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(RocketThugRocket, Zolt::PoolObject<engine::Behaviour>, "RocketThugRocket")

 public:
  float _firstNotificationTime = 1;  // longest follow, s of gameplay time
  float _accelerationTime = 1;       // 0: full speed at once
  std::vector<engine::Ref<engine::GameObject>> _firstNotification;
  float _secondNotificationTime = 0.2f;
  std::vector<engine::Ref<engine::GameObject>> _secondNotification;
  float _fxDuration = 0.3f;
  float _explosionRadius = 2;
  float _movingSpeed = 1;
  float _timeWithoutMovingToStop = 0.3f;  // standing still this long locks the marker
  float _timeToStartFollowing = 0.2f;     // pause before a standing marker follows again
  std::vector<engine::Ref<engine::Transform>> upNotificationRoots;

  ENGINE_FIELDS(_firstNotificationTime, _accelerationTime, _firstNotification, _secondNotificationTime,
                _secondNotification, _fxDuration, _explosionRadius, _movingSpeed, _timeWithoutMovingToStop,
                _timeToStartFollowing, upNotificationRoots)

 public:
  float timer = 0;
  float timeWithoutMoving = 0;
  float timeOfAwaitMovement = 0;
  float _damage = 0;
  float _xOffset = 0;
  ITarget* _owner = nullptr;  // kept, not used
  float _velocityMP = 0;
  engine::Ref<::World> world;

  engine::Transform& transform() const override { return Behaviour::transform(); }

  void Init(float damage, float xOffset, ITarget* owner);
  engine::Routine Lifetime();
  // A wave passed: the marker stops following at once and goes off harmlessly.
  void OnWawePassed();
  void ReturnToPool() override;

 protected:
  void OnDestroy() override;

 private:
  void SetRange();
  void RemoveRange();
  void Unsubscribe();
  engine::Ref<WarningCircleTracker> _tracker;
  engine::Subscription _waveSubscription;
  bool _armed = false;
};

class RocketThugAI : public LauncherAI {
  ENGINE_TYPE(RocketThugAI, LauncherAI, "RocketThugAI")

 public:
  engine::Ref<engine::GameObject> _rocketTemplate;
  bool _needAdditionalRockets = false;  // three rockets per shot

  ENGINE_FIELDS(_rocketTemplate, _needAdditionalRockets)

 protected:
  void Fire() override;
  void PlayShotEffects() override;
  bool HasProjectile() const override { return static_cast<bool>(_rocketTemplate); }
  bool StillOnArrival() const override { return false; }

 private:
  void ArmRocket(float xOffset);
};
