#include "flow/tall_object.hpp"

#include "combat/character_layer.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"

namespace {
float FirstX(const Spot& s) { return s.FlyPoints.empty() ? 0.0f : s.FlyPoints.front().x; }
float LastX(const Spot& s) { return s.FlyPoints.empty() ? 0.0f : s.FlyPoints.back().x; }
}  // namespace

float Spot::LeftEndX(bool leftSide) const { return leftSide ? FirstX(*this) : LastX(*this); }
float Spot::RightEndX(bool leftSide) const { return leftSide ? LastX(*this) : FirstX(*this); }

float TallObject::leftHeroGroundBound() const { return transform().position().x + FirstX(leftSpotHero) - 1; }
float TallObject::leftHeroTallBound() const { return transform().position().x + LastX(leftSpotHero) + 1; }
float TallObject::rightHeroGroundBound() const { return transform().position().x + FirstX(rightSpotHero) + 1; }
float TallObject::rightHeroTallBound() const { return transform().position().x + LastX(rightSpotHero) - 1; }
float TallObject::leftEnemyGroundBound() const { return transform().position().x + FirstX(leftSpotEnemy); }
float TallObject::leftEnemyTallBound() const { return transform().position().x + LastX(leftSpotEnemy); }
float TallObject::rightEnemyGroundBound() const { return transform().position().x + FirstX(rightSpotEnemy); }
float TallObject::rightEnemyTallBound() const { return transform().position().x + LastX(rightSpotEnemy); }

void TallObject::Start() { spotEnemies = {&leftSpotEnemy, &rightSpotEnemy}; }

void TallObject::Update() { AssignSpots(); }

World* TallObject::FindWorld() const {
  // The platform sits inside a chunk of the playfield; a stray one asks the running level.
  if (auto* own = GetComponentInParent<::World>()) return own;
  if (!Runtime::HasInstance()) return nullptr;
  ::Location* loc = Runtime::Instance()->CurrentLocation();
  return loc ? loc->World() : nullptr;
}

void TallObject::AssignSpots() {
  if (!spotEnemies[0]) spotEnemies = {&leftSpotEnemy, &rightSpotEnemy};
  ::World* world = FindWorld();
  if (!world) return;
  AssignSpot(*spotEnemies[0], true, *world);
  AssignSpot(*spotEnemies[1], false, *world);
}

void TallObject::AssignSpot(Spot& spot, bool leftSide, ::World& world) {
  const float p = transform().position().x;
  if (spot.FlyPoints.empty()) return;
  if (!spot.fromDomain) {
    spot.fromDomain = world.GetVerticalDomain(p + spot.LeftEndX(leftSide));
  } else {
    engine::Ref<Enemy>& slot = spot.fromDomain->IsGround ? spot.groundSpotEnemy : spot.upperSpotEnemy;
    // The end of the path that lies in the from domain.
    const float endX = p + (spot.fromDomain->IsGround ? spot.FlyPoints.front().x : spot.FlyPoints.back().x);
    const auto lanes = spot.fromDomain->_layers;
    for (const auto& lane : lanes) {
      if (slot) break;
      if (!lane || lane->enemies().empty()) continue;
      // Lanes are ordered by distance to the hero, so the left-most enemy sits at the front of a lane to the
      // hero's right and at the back of one to its left.
      Enemy* e = lane->direction > 0 ? lane->enemies().front().Get() : lane->enemies().back().Get();
      if (!e || e->Position().x - 2 * e->Radius() <= endX) continue;
      slot = e;
      if (::AI* brain = e->AI()) {
        brain->activeSpot = &spot;
        brain->activeTall = this;
      }
    }
  }
  // Enemies coming from the to side find the spot by themselves when they walk into its zone, so the to side
  // is only resolved here, never assigned.
  if (!spot.toDomain) spot.toDomain = world.GetVerticalDomain(p + spot.RightEndX(leftSide));
}
