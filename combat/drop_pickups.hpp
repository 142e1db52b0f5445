#pragma once
// The pickups: hearts heal the hero, berserk and weapon pickups give it berserk or weapon punches. A landed pickup
// hovers (its idle sequence) until the hero comes within pickDistance along x, then flies into the hero's Body bone
// and takes effect flyToPlayerTime after the pick; one the hero never reaches vanishes after timeToDestroy seconds
// on the ground. Everything runs on the game step, so a paused game holds every pickup where it is.
#include "combat/drop_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/sequence.hpp"

namespace Zolt::RuntimeFlow {

class Character;

class DropPickup : public DropObject {
  ENGINE_TYPE(DropPickup, DropObject, "Zolt.RuntimeFlow.DropPickup")

 public:
  float timeToDestroy = 5;
  float pickDistance = 1;
  float flyToPlayerTime = 0.6f;
  engine::Ref<engine::Collider> boxCollider;
  engine::Ref<engine::ParticleSystem> groundFX;
  engine::Ref<engine::ParticleSystem> triggerFX;
  engine::Ref<engine::GameObject> visual;

  ENGINE_FIELDS(timeToDestroy, pickDistance, flyToPlayerTime, boxCollider, groundFX, triggerFX, visual)

 public:
  float passedDestroyTime = 0;
  bool ticking = false;  // landed and waiting for the hero
  float startPosY = 0;
  float startLocalPosY = 0;
  engine::Quat startRot{1, 0, 0, 0};
  bool flyingToPlayer = false;
  float passedFlyTime = 0;
  engine::Vec3 startFlyPos{0};
  float calculatedFlyTime = 0;
  engine::SequenceRef idleSeq;

  void ReturnToPool() override;

 protected:
  void Awake() override;
  void OnDisable() override;
  void OnHitGround() override;
  void OnFrame() override;

  virtual void StartIdle() = 0;
  // Conditions of the kind on top of the common ones.
  virtual bool ExtraVanish() const { return false; }
  virtual bool ExtraPickCondition() const { return true; }
  virtual void ApplyEffect(Character& hero) = 0;

  void KillIdle();

 private:
  void Pick(float distance);
  void Claim();
};

class DropHeart : public DropPickup {
  ENGINE_TYPE(DropHeart, DropPickup, "Zolt.RuntimeFlow.DropHeart")

 public:
  int heartLevel = 0;
  engine::Vec2 rotateRange{0, 0};
  float rotateTime = 0.5f;
  float addedPosY = 1;
  float moveYTime = 1;
  engine::Ease easeMove = engine::Ease::InOutSine;
  engine::Ease easeRot = engine::Ease::InOutSine;

  ENGINE_FIELDS(heartLevel, rotateRange, rotateTime, addedPosY, moveYTime, easeMove, easeRot)

 public:
  float generatedRotateAngle = 0;

 protected:
  void StartIdle() override;
  void ApplyEffect(Character& hero) override;
};

class DropBerserk : public DropPickup {
  ENGINE_TYPE(DropBerserk, DropPickup, "Zolt.RuntimeFlow.DropBerserk")

 public:
  int berserkLevel = 1;  // the laboratory level whose value it grants
  engine::Vec2 rotateRange{0, 0};
  float rotateTime = 0.5f;
  float addedPosY = 1;
  float moveYTime = 1;
  engine::Ease easeMove = engine::Ease::Linear;

  ENGINE_FIELDS(berserkLevel, rotateRange, rotateTime, addedPosY, moveYTime, easeMove)

 public:
  float generatedRotateAngle = 0;

 protected:
  void StartIdle() override;
  void ApplyEffect(Character& hero) override;
};

class DropWeapon : public DropPickup {
  ENGINE_TYPE(DropWeapon, DropPickup, "Zolt.RuntimeFlow.DropWeapon")

 public:
  int weaponLevel = 1;
  float animTime = 1.5f;
  float yOffset = 0.2f;

  ENGINE_FIELDS(weaponLevel, animTime, yOffset)

 protected:
  void StartIdle() override;
  // Gone once the arcade sequence starts or the hero strikes its pose.
  bool ExtraVanish() const override;
  // Only while the level takes input.
  bool ExtraPickCondition() const override;
  void ApplyEffect(Character& hero) override;
};

}  // namespace Zolt::RuntimeFlow
