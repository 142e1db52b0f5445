#pragma once
// The end-of-wave command's routine (NodeEndWave): it waits for the level's last kill, ends the wave for the hero,
// the abilities and the HUD, collects the wave's drops, and then either pauses before the next wave or, after the
// last wave, ends the level for the hero (money counter only, level-end abilities, the dance and the hero pose).
#include "data/level_format.hpp"
#include "engine/flow/blackboard.hpp"
#include "engine/routine/routine.hpp"

class Location;

namespace Zolt::RuntimeFlow {

engine::Routine EndWaveRoutine(const Data::WaveScript* wave, engine::Flow flow, engine::Ref<::Location> graph);
// Whether any enemy of the location is present and not dead.
bool AnyEnemyAlive(const ::Location* location);

}  // namespace Zolt::RuntimeFlow
