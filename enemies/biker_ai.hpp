#pragma once
// BikerAI: the suicide biker. It is no lane fighter: it rides past the hero in its own lane, looking at the hero,
// speeds up into a wheelie and leaves the screen; beyond the edge it turns back, rears up and marks the hero with a
// marker that follows the hero until it locks; then it leaps along a curve onto the mark and blows up there, killing
// itself and hurting the hero within its reach.
//
//   FindTarget -> Move (riding in) -> Wait (beyond the edge) -> Charge (aiming) -> Attack (locked) -> Landing (the
//   leap) -> dead; Move -> FindTarget when the hero is gone.
//
// Successive bikers ride at the depth offsets of offsetQueue in turn. The offset is for show only: it is taken off
// for the locked phase and the leap, so the mark, the path and the blast use the undisplaced position.
#include <string>
#include <vector>

#include "enemies/ai.hpp"
#include "engine/anim/animator.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/ease.hpp"

class BikerAI : public AI {
  ENGINE_TYPE(BikerAI, AI, "BikerAI")

 public:
  engine::Ref<engine::Transform> head;
  float yOffset = 0.5f;  // riding height
  engine::Ref<engine::Animator> bodyAnimator;
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> bikeParts;      // hidden by the blast
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> shadowCasters;  // no shadows once off screen
  float lookAtTime = 1;                                                 // s the head follows the hero
  float lookBacktime = 1;                                               // s of the head's turn ahead
  engine::Ease lookBackEase = engine::Ease::OutCirc;
  engine::Ref<engine::ParticleSystem> dustFx;
  float accelStartTime = 0.7f;
  float accelTime = 0.5f;  // s for the speed-up factor to go from 0 to 1
  float accelSpeedAdd = 1;
  float accelYOffset = 0.2f;
  float accelXRot = 10;  // degrees of wheelie at full speed-up
  float delayBeforeStartAim = 0.5f;
  float appearY = 0.7f;      // height of the waiting point at the screen edge
  float appearOffsetX = 2;   // how far beyond the edge it waits
  float distanceAttack = 1;  // blast reach; half width of the no-throw zone
  engine::Ease suicideEase = engine::Ease::OutExpo;
  engine::Ref<engine::Transform> warning;  // the mark; a child of the biker until aiming starts
  // The mark's pulses: stopped while it follows the hero, played once it locks.
  std::vector<engine::Ref<engine::ParticleSystem>> warnings;
  engine::Ref<engine::Transform> warningNotification;
  engine::Ref<engine::ParticleSystem> smokeFx;
  engine::Ref<engine::ParticleSystem> trailFx;
  float explosionForce = 100;
  engine::Vec2 explosionVectorX{-0.5f, 0.5f};
  engine::Vec2 explosionVectorZ{-0.5f, 0.5f};
  float explosionNormalY = 1;
  engine::Vec2 fromToTiltAngle{-30, -60};  // pitch range while waiting to leap
  float explosionYOffset = 1;              // the leap ends this high above the mark
  std::vector<float> offsetQueue{-1, 0, 1};
  float deathSoundOffset = 0.08f;  // s the suicide sound leads the end of the leap

  ENGINE_FIELDS(head, yOffset, bodyAnimator, bikeParts, shadowCasters, lookAtTime, lookBacktime, lookBackEase, dustFx,
                accelStartTime, accelTime, accelSpeedAdd, accelYOffset, accelXRot, delayBeforeStartAim, appearY,
                appearOffsetX, distanceAttack, suicideEase, warning, warnings, warningNotification, smokeFx, trailFx,
                explosionForce, explosionVectorX, explosionVectorZ, explosionNormalY, fromToTiltAngle, explosionYOffset,
                offsetQueue, deathSoundOffset)

 public:
  // Bikers made so far, shared by all of them for the whole run.
  static int offsetValue;

  float accelValue = 0;  // the speed-up factor, 0..1
  bool deathSoundPlayed = false;
  engine::Vec3 currentUnitOffset{0};
  bool doOffset = false;
  engine::TweenRef lookBackTween;
  std::shared_ptr<engine::PathTween> tweenkerDoPath;
  // The depth of its spawn point: the level's play plane.
  float ridingDepth = 0;
  float leapTime = 0;  // s of game time since the leap began

  // The location's hero while alive.
  ITarget* FindTargetLocal() const;
  // The point beyond the screen edge where it waits and aims, undisplaced.
  engine::Vec3 WaitingPoint();
  // Throws onto the mark are banned with the hero from the leap until the blast.
  bool HoldsNoThrowZone() const { return _rangeSet; }

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void OnSetup() override;
  bool NeedDamageAnimation(IAttacker*) const override { return false; }
  void OnDamage(float, IAttacker*, AttackType) override {}
  void OnDeath() override {}
  void ReturnToBounds(engine::Vec3, int, float) override {}
  void UpdatePosition(float) override {}

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  float Side() const;
  engine::Quat Facing() const;
  void StepMove(float dt);
  void StepWait(float dt);
  void StepCharge(float dt);
  void StepAttack(float dt);
  void StepLeap(float dt);
  void StartLeap();
  void Explode();
  void RemoveRange();
  bool OffScreen() const;
  engine::Transform* Hero() const;

  bool _setUp = false;
  bool _leapDone = false;
  bool _rangeSet = false;
};
