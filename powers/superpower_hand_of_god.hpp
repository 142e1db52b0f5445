#pragma once
// The gauntlet superpower: the hero raises the gauntlet (its pose driven frame by frame on real time), then pieces
// of debris fall around it; each one that reaches the ground explodes and throws every enemy within a small radius
// of its impact into ragdoll. The power removes itself once the last piece has landed. Nothing of it is slowed by a
// time scale.
#include <vector>

#include "data/fx_type.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "powers/superpower.hpp"

class SuperpowerHandOfGod_ABGroup_1 : public Superpower {
  ENGINE_TYPE(SuperpowerHandOfGod_ABGroup_1, Superpower, "SuperpowerHandOfGod_ABGroup_1")

 public:
  engine::Ref<engine::GameObject> _debrisTemplate;
  Zolt::FX::FXType _debrisExplosion = Zolt::FX::FXType::MeteorExplosion;
  float _debrisSizeMin = 1;
  float _debrisSizeMax = 2;
  // Elapsed share of animationTime -> the pose's normalised time.
  engine::Curve normalizedAnimation{{0, 1, 0, 0}, {1, 1, 0, 0}};
  float animationTime = 1.5f;  // real s
  float _waitDebris = 3;       // real s from the start to the debris
  float _delayDebrisDestory = 0.5f;
  // One piece per entry, at the hero's position + the entry.
  std::vector<engine::Vec3> _debrisPositions;
  engine::Vec3 _debrisDirection{0, -1, 0};
  float _debrisSpeedMin = 2;  // units per real s
  float _debrisSpeedMax = 2;
  float _damageRadius = 1;
  float _damageMultiplier = 2;
  float _physicForce = 100;
  float _userControlReleseDelay = 3;  // real s from the start
  Zolt::FX::FXType handFx = Zolt::FX::FXType::HandOfGod_ABGroup_1;

  ENGINE_FIELDS(_debrisTemplate, _debrisExplosion, _debrisSizeMin, _debrisSizeMax, normalizedAnimation, animationTime,
                _waitDebris, _delayDebrisDestory, _debrisPositions, _debrisDirection, _debrisSpeedMin, _debrisSpeedMax,
                _damageRadius, _damageMultiplier, _physicForce, _userControlReleseDelay, handFx)

 public:
  SuperpowerHandOfGod_ABGroup_1() { abilityID = Zolt::Data::AbilityItemID::MORVATH_GAUNTLET; }

  // Real time since start-up at which the sequence began.
  float launchTime = 0;

  void OnAdd(Character& hero, bool playAddFx) override;
  void OnRemove(Character& hero) override;
  // One impact: every enemy of every lane of the playfield within radius of the point, each once.
  void DoDamage(Character& hero, engine::Vec3 orgin, float radius);
  // Plays the pose state at the curve's value for the elapsed share s.
  void Pose(Character& hero, float s) const;
};
