#pragma once
// The space dunk: the hero crouches, a meteor flies into its hands, the hero turns and slams it into the ground; the
// explosion hurts and flings every enemy near the hero on every playfield level. It is the one superpower that also
// slows the whole game: a global time-scale request follows an authored curve over the sequence.
#include <string>

#include "combat/interfaces.hpp"
#include "engine/anim/curve.hpp"
#include "fx/fx_item.hpp"
#include "powers/superpower.hpp"

class SuperpowerSpaceDunk : public Superpower, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(SuperpowerSpaceDunk, Superpower, "SuperpowerSpaceDunk")

 public:
  float meteor_Scale = 1;
  engine::Vec3 meteor_Offset{0};
  engine::Vec3 explosion_Offset{0};
  std::string MeteorFlyAudioclipName;
  std::string ExplosionAudioclipName = "grenade_launcher_explosion";
  // The requested global time scale by sequence progress 0..1.
  engine::Curve slowmotionCurve;
  float waitForJumpTime = 0.5f;
  float catchTime = 1;
  float turnOnTime = 0.4f;
  float crushTime = 0.8f;
  float explosionTimeOffset = 0.05f;
  float deleteBallTimeOffset = 0.05f;
  float deleteFXTimeOffset = 0.05f;
  float endDelay = 0.2f;
  float ShakeForce = 1;
  float damageMultiply = 1;
  float damageDistance = 4;
  // The fling force is drawn between the smaller and the larger component.
  engine::Vec2 MinMaxForce{0, 0};

  ENGINE_FIELDS(meteor_Scale, meteor_Offset, explosion_Offset, MeteorFlyAudioclipName, ExplosionAudioclipName,
                slowmotionCurve, waitForJumpTime, catchTime, turnOnTime, crushTime, explosionTimeOffset,
                deleteBallTimeOffset, deleteFXTimeOffset, endDelay, ShakeForce, damageMultiply, damageDistance,
                MinMaxForce)

 public:
  // No request goes below this: a curve that touches 0 would stop every scaled wait, the power's own included.
  static constexpr float kMinTimeScale = 0.05f;
  static constexpr const char* kSpeedKey = "SpaceDunk";

  SuperpowerSpaceDunk() { abilityID = Zolt::Data::AbilityItemID::SPACE_DUNK; }

  // An asset without curve keys is an authoring slip: logged, and the game keeps its speed.
  void LoadDocument(const engine::json& doc, engine::ReadContext& ctx) override;

  void OnAdd(Character& hero, bool playAddFx) override;
  void OnRemove(Character& hero) override;
  engine::Transform& transform() const override;

  // The global request at sequence progress t (0..1), never below kMinTimeScale.
  float RequestedTimeScale(float t) const;
  // Seconds of the sequence from the add to the removal, the span the time-scale tween covers.
  float SequenceTime() const;

  float waitForJumpLength = 0, catchLength = 0, turnOnLength = 0, crushLength = 0;
  engine::Ref<engine::Transform> meteor_dummy;
  engine::TweenRef slowmo;
  float timescale = 0;

  // The steps of the sequence, run by its routine on the hero.
  void BeginCrouch();
  void LaunchMeteor();
  void StartCatch();
  void StartTurn();
  void StartSlam();
  void Explode();
  void StopMeteor();
  void ReturnMeteor();
  // Drops the speed key, the time-scale request and the camera tweens, then removes the copy.
  void Finish();

  engine::Ref<Zolt::FX::FXItem> meteor, explosion;
  uint64_t meteorActivation = 0, explosionActivation = 0;

 private:
  void StartTimeScale();
  void DropTimeScale();
  engine::TweenRef meteorTween_, cameraRise_, cameraLand_;
};
