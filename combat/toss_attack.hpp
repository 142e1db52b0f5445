#pragma once
// TossAttack: the hero's kick of a prop. It replaces the punch for a tap when a prop stands at the hero's feet, the
// tap points at enemies at a good distance from it and none stands in its blind spot (Character.CanTossObject).
// The kick plays "Toss"; once its time reaches tossAnimationTimeOffset the prop leaves, the hero is shielded from
// all damage and the camera focuses on the prop; the shield ends invulnerabilityTime after the focus ends (or after
// the launch when the camera refuses the focus).
#include "combat/attack.hpp"
#include "combat/tossable_object.hpp"
#include "engine/anim/curve.hpp"

// The tuning of the explosive and heavy props.
struct TossableUpgradeSettings {
  float _explosiveEffectDistance = 3;  // half-width of an explosion along x
  float _bigPhysicForce = 3;           // the throw of a heavy prop's hit
  float _bigTimeWait = 30;             // seconds the thrown enemy stays a ragdoll
  ENGINE_STRUCT_FIELDS(_explosiveEffectDistance, _bigPhysicForce, _bigTimeWait)
};

class TossAttack : public Attack {
  ENGINE_TYPE(TossAttack, Attack, "TossAttack")

 public:
  engine::Vec2 leftPickOffset{0, 0};   // kick-to-the-right zone around a prop's left edge: edge - x to edge + y
  engine::Vec2 rightPickOffset{0, 0};  // kick-to-the-left zone around its right edge
  float duration = 0.5f;
  float tossAnimationTimeOffset = 0.5f;  // the kick launches only when this is below duration
  float crossFadeTime = 0.5f;
  engine::Vec2 tossDistance{0, 0};  // x: the blind spot; y: the farthest enemy that invites a kick
  engine::Curve playbackSpeed = engine::Curve::Constant(1);
  float invulnerabilityTime = 0.3f;
  TossableUpgradeSettings tossableUpgradeSettings;

  ENGINE_FIELDS(leftPickOffset, rightPickOffset, duration, tossAnimationTimeOffset, crossFadeTime, tossDistance,
                playbackSpeed, invulnerabilityTime, tossableUpgradeSettings)

 public:
  float time = 0;
  bool tossed = false;

  float CommboTimer() const override { return 0.3f; }
  bool IsPossible(engine::Vec2Int, Character&, Location*) override { return true; }
  void Prepare() override { _state = AttackState::Unidentified; }
  void Do(engine::Vec2Int direction, Character& character, Location* location) override;
  AttackResult Process(engine::Vec2Int direction, Character& character, Location* location) override;

 private:
  void Launch(Character& character);
};
