#pragma once
// The debris shockwave superpower: the hero strikes the ground in one pose driven by an authored timeline; the
// timeline's events slow and dim the scene, then burst a shockwave out to both sides along the hero's lanes that
// knocks every enemy it passes into the air, and end the power. Swing trails on the hero's model grow in and fade
// out during the strike.
//
// An event's name names its handler: "OnBegin", "OnShockwave" or "OnEnd". A timeline without "OnEnd" is reported
// when the asset loads, and the power then ends when its timeline does.
#include <string>
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "fx/shake.hpp"
#include "powers/superpower.hpp"

// Marks a particle system of the hero's model as a swing trail of the strike.
class ICrutchSwing : public engine::Behaviour {
  ENGINE_TYPE(ICrutchSwing, engine::Behaviour, "ICrutchSwing")
};

// A debris prop whose own clip events may hide its stones and crack.
class Debris : public engine::Behaviour {
  ENGINE_TYPE(Debris, engine::Behaviour, "Debris")

 public:
  engine::Ref<engine::GameObject> stones;
  engine::Ref<engine::GameObject> crack;
  ENGINE_FIELDS(stones, crack)

 public:
  void DeactivateStonesAndCrack();

  ENGINE_MESSAGES(Debris, DeactivateStonesAndCrack)
};

class SuperpowerDebris_ABGroup_1 : public Superpower {
  ENGINE_TYPE(SuperpowerDebris_ABGroup_1, Superpower, "SuperpowerDebris_ABGroup_1")

 public:
  ActionTimeline _lifetime;
  // Easing of the timeline's normalised time against real time.
  engine::Curve _lifeTimeCurve = engine::Curve::Linear(0, 0, 1, 1);
  engine::Ref<engine::GameObject> _shockwaveFX;
  float _shockwaveSpeed = 5;  // units per game s
  float _damageMultiplier = 1.2f;
  float _physicForce = 100;
  Shake shake;
  // Share of the timeline's duration over which the swing trails grow in.
  float normalizeScale = 0.45f;
  float trailFade = 0.2f;

  ENGINE_FIELDS(_lifetime, _lifeTimeCurve, _shockwaveFX, _shockwaveSpeed, _damageMultiplier, _physicForce, shake,
                normalizeScale, trailFade)

 public:
  static constexpr const char* kBegin = "OnBegin";
  static constexpr const char* kShockwave = "OnShockwave";
  static constexpr const char* kEnd = "OnEnd";
  // How far each front travels.
  static constexpr float kReach = 30;

  SuperpowerDebris_ABGroup_1() { abilityID = Zolt::Data::AbilityItemID::SUPER_PUNCH; }

  // The swing-trail systems found at the start.
  std::vector<engine::Ref<engine::ParticleSystem>> systems;

  void LoadDocument(const engine::json& doc, engine::ReadContext& ctx) override;
  void OnAdd(Character& hero, bool playAddFx) override;
  void OnRemove(Character& hero) override;
  void OnBegin();
  void OnShockwave();
  void OnEnd();
  bool Ended() const { return ended_; }

 private:
  void BindTimeline();
  void StartSwingTrails(Character& hero);
  bool ended_ = false;
};
