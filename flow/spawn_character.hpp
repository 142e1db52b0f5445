#pragma once
// SpawnCharacter: the level graph's node that brings the hero in. It owns the choice of the spawn point, which
// cycles through the location's positions from level to level (SetNextSpawnPoint, called by the launch node). When
// entered it waits for the loading screen's fade, resets the boosters, creates the hero above the left screen edge,
// lets it swoop down onto the spawn point, celebrates a newly reached location and continues through "Out".
#include <memory>

#include "data/tables_world.hpp"
#include "engine/anim/curve.hpp"
#include "engine/flow/node.hpp"
#include "flow/world_domain.hpp"

class ScreenSpace;
namespace Zolt::RuntimeFlow {
class Character;
}

namespace Zolt::RuntimeFlow {

class SpawnCharacter : public engine::FlowNode {
  ENGINE_TYPE(SpawnCharacter, engine::FlowNode, "Zolt.RuntimeFlow.SpawnCharacter")

 public:
  engine::Ref<engine::GameObject> character;
  engine::Curve landingMoveX = engine::Curve::EaseInOut(0, 0, 1, 1);
  engine::Curve landingMoveY = engine::Curve::EaseInOut(0, 0, 1, 1);
  float LandingAnimationTime = 0.35f;
  float fxOffset = 0.1f;  // the landing effect plays this long before the move ends
  float spawnHeight = 1;  // in units of 12 above the ground

  ENGINE_FIELDS(character, landingMoveX, landingMoveY, LandingAnimationTime, fxOffset, spawnHeight)

 public:
  // The playfield level under the spawn point.
  std::shared_ptr<WorldVerticalDomain> actualVerticalDomain;

  // x of the hero's spawn point in the current level.
  static inline float NextSpawnPoint = 0;
  static float nextSpawnPoint() { return NextSpawnPoint; }
  // Chooses NextSpawnPoint for the runtime's location and places the camera there. A location without positions
  // is an error and spawns at 0, leaving the saved counter alone.
  static float SetNextSpawnPoint();

  void RegisterPorts() override;
  // Seconds the flow holds for a newly reached location (0 for a known one or the bonus location).
  float HandleNewLocationCelebration();
  void PlayLocationCelebrationVfx(const Zolt::Data::LocationData::CelebrationVfx& vfx, ScreenSpaceAnchor anchor);

 private:
  engine::Routine Spawn(engine::Flow flow);
  // The swoop onto (x, ground): two eased tweens, each marking the landing when done.
  void StartLanding(Character& hero, float x, float ground);
  engine::FlowOutput* _out = nullptr;
};

}  // namespace Zolt::RuntimeFlow
