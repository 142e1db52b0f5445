#pragma once
// The spawn command's rewrite of a new enemy's stats (NodeSpawnGroupEnemy.Modify), called by Enemy.Setup.
//
// When the command's wave overrides the enemy's kind, every stat of Enemy.Parametrs is set through Parametr.Change:
// the override value (times the kind's hard-level multiplier on hard levels, times the location's game-plus factor
// in game-plus cycles), or, for a stat without an override on a hard level, its current value times the hard-level
// multiplier. Without overrides for the kind nothing changes.
#include "data/level_format.hpp"

class Enemy;

namespace Zolt::RuntimeFlow {

void ModifySpawnedEnemy(const NodeSpawnGroupEnemy& node, Enemy& enemy);
// A hard enemy of a spawn entry: every stat times the kind's hard-enemy multiplier, after the wave's rewrite (the
// health keeps its filled fraction, so a full enemy stays full).
void StrengthenHardEnemy(Enemy& enemy);

}  // namespace Zolt::RuntimeFlow
