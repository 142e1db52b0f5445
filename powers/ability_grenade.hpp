#pragma once
// The grenade: when the power is added, `grenadesCount` grenades are made above the hero and fly one after another
// into its head. A finishing hit then throws them all forward by `chance`: each arcs from the head, a little farther
// than the one before. A grenade that touches an enemy in flight explodes at once and knocks its blast away; one on
// the ground explodes after `explosionTime`, or at once when an enemy stands within its radius. Each explosion hurts
// every enemy of the hero's lanes within the radius along x by its level's percent of the special damage.
//
// Grenades are kept for reuse while the power is held; when it leaves the hero the idle ones go at once and the
// busy ones once they have exploded.
#include <vector>

#include "combat/interfaces.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

namespace engine {
class Collider;
}  // namespace engine
class Enemy;
class AbilityGrenadeGrenade;

class AbilityGrenade : public AbilityStackable<float>, public IAbilityInfluenceAttack {
  ENGINE_TYPE(AbilityGrenade, AbilityStackable<float>, "AbilityGrenade")

 public:
  float chance = 50;
  int grenadesCount = 3;
  engine::Ref<engine::GameObject> abilityGrenadeGrenadeTemplate;
  float timeBetweenInitialLaunches = 0.1f;
  float yOffset = 2;
  float timeBetweenLaunces = 0.1f;
  float xDistanceBetweenGrenades = 0.5f;

  ENGINE_FIELDS(chance, grenadesCount, abilityGrenadeGrenadeTemplate, timeBetweenInitialLaunches, yOffset,
                timeBetweenLaunces, xDistanceBetweenGrenades)

 public:
  std::vector<engine::Ref<AbilityGrenadeGrenade>> grenades;

  void OnAdd(Character& character, bool playAddFx) override;
  void OnRemove(Character& character) override;
  void Influnce(Character& character, Enemy& enemy, float damage) override;
  void Launch();
  // The level's percent of the hero's special damage for its current attack, rolled anew at every read.
  float Damage() const;

 private:
  AbilityGrenadeGrenade* Make(engine::Vec3 at);
  Character* Hero() const;
  engine::Ref<engine::Object> character_;
};

class AbilityGrenadeGrenade : public engine::Behaviour, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityGrenadeGrenade, engine::Behaviour, "AbilityGrenadeGrenade")

 public:
  float initFlyTime = 1;
  float characterScaleTime = 0.2f;
  engine::Ease scaleEase = engine::Ease::Linear;
  float characterScale = 0.25f;
  float maxHeightOffset = 5;
  float flyTime = 1;
  engine::Curve yCurve{{0, 0, 0, 0}, {1, 1, 0, 0}};
  engine::Curve xCurve{{0, 0, 0, 0}, {1, 1, 0, 0}};
  float xDistance = 5;
  float explosionRadius = 1;
  float explosionTime = 0.75f;
  float collisionForce = 0;
  float duration = 0.2f;
  float delay = 0;
  engine::Ref<engine::ParticleSystem> explosionFX;
  engine::Ref<engine::GameObject> visual, sparkles;

  ENGINE_FIELDS(initFlyTime, characterScaleTime, scaleEase, characterScale, maxHeightOffset, flyTime, yCurve, xCurve,
                xDistance, explosionRadius, explosionTime, collisionForce, duration, delay, explosionFX, visual,
                sparkles)

 public:
  bool launched = false;
  float xLaunchDistance = 0;
  bool canBeLaunched = true;
  bool initLaunch = false;
  engine::Vec3 finalInitLaunchPos{0}, startInitLaunchPos{0}, startLaunchPos{0};
  bool onGround = false;
  engine::Ref<engine::Object> handler;
  engine::Ref<engine::Object> character;
  engine::TweenRef explodeTimeTween;
  float passedTime = 0;
  float xLaunchDirection = 1;
  // Set when the power has left the hero: the grenade goes after its explosion.
  bool orphan = false;
  int explosions = 0;

  engine::Transform& transform() const override { return engine::Behaviour::transform(); }
  void Init(Zolt::RuntimeFlow::Character& hero, AbilityGrenade& handler);
  void InitialLaunch(float delay);
  void Launch(float delay, float addedXDistance);
  void Explode(float timeToExplode, bool needPushForce);
  std::vector<Enemy*> AffectedEnemies() const;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  // Idle: made, in the head, and neither flying nor waiting to explode.
  bool Idle() const { return canBeLaunched && !initLaunch && !launched && !onGround; }
  // In a throw: waiting for its turn, flying or waiting on the ground to explode.
  bool Thrown() const { return !canBeLaunched || launched || onGround; }

 private:
  void ShowBody(bool on);
  engine::Vec3 Head() const;
  Zolt::RuntimeFlow::Character* Hero() const;
  float Damage() const;
  float damagePercent_ = 0;
  engine::TweenRef wait_;
};
