#pragma once
// Tall objects: platforms inside a playfield chunk whose top is a domain of its own. Hero and enemies change between
// the ground and the top along authored jump paths (spots), one for the hero and one for enemies on each side.
//
// Every frame a tall object hands each enemy spot to an enemy waiting left of it on the spot's from side; the enemy
// brains free the slots again once they have walked away from the path's end.
#include <array>
#include <memory>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/serial/context.hpp"

class Enemy;
class World;
class WorldVerticalDomain;

// One jump path, relative to its tall object; point 0 is the ground end, the last point the top end. On the left
// side the ground end lies left of the top end, on the right side right of it.
class Spot {
 public:
  std::vector<engine::Vec3> FlyPoints;
  engine::Ref<engine::Animator> jumperSpot;  // springboard; an enemy jumping up fires "Play"
  // The domains at the path's left and right ends, resolved on the first frames and kept from then on.
  std::shared_ptr<WorldVerticalDomain> fromDomain;
  std::shared_ptr<WorldVerticalDomain> toDomain;
  engine::Ref<Enemy> enemyFly;         // the enemy flying along this path (set by its brain)
  engine::Ref<Enemy> groundSpotEnemy;  // holding the spot at ground level
  engine::Ref<Enemy> upperSpotEnemy;   // holding it on top

  // x of the path's left and right ends, relative to the tall object.
  float LeftEndX(bool leftSide) const;
  float RightEndX(bool leftSide) const;

  ENGINE_STRUCT_FIELDS(FlyPoints, jumperSpot)
};

class TallObject : public engine::Behaviour {
  ENGINE_TYPE(TallObject, engine::Behaviour, "TallObject")

 public:
  Spot leftSpotHero;
  Spot rightSpotHero;
  Spot leftSpotEnemy;
  Spot rightSpotEnemy;

  ENGINE_FIELDS(leftSpotHero, rightSpotHero, leftSpotEnemy, rightSpotEnemy)

 public:
  // [leftSpotEnemy, rightSpotEnemy], set when the component starts.
  std::array<Spot*, 2> spotEnemies{nullptr, nullptr};

  // Jump zones, world x. The hero's zones are the path's x range widened by one unit at both ends: left
  // (leftHeroGroundBound, leftHeroTallBound), right (rightHeroTallBound, rightHeroGroundBound). The enemies' zones
  // are the same without the widening.
  float leftHeroGroundBound() const;
  float leftHeroTallBound() const;
  float rightHeroGroundBound() const;
  float rightHeroTallBound() const;
  float leftEnemyGroundBound() const;
  float leftEnemyTallBound() const;
  float rightEnemyGroundBound() const;
  float rightEnemyTallBound() const;

  // One pass of the enemy spot assignment; the frame step runs it once.
  void AssignSpots();

 protected:
  void Start() override;
  void Update() override;

 private:
  ::World* FindWorld() const;
  void AssignSpot(Spot& spot, bool leftSide, ::World& world);
};

// Chunk markers. A chunk of the second location marks its bridge, which that location's boss looks for among the
// components of the live chunks.
class SpotPoint : public engine::Component {
  ENGINE_TYPE(SpotPoint, engine::Component, "SpotPoint")
};

class LocationMarkup : public engine::Component {
  ENGINE_TYPE(LocationMarkup, engine::Component, "LocationMarkup")
};

class Location02Markup : public LocationMarkup {
  ENGINE_TYPE(Location02Markup, LocationMarkup, "Location02Markup")

 public:
  engine::Ref<engine::Transform> Bridge;

  ENGINE_FIELDS(Bridge)
};
