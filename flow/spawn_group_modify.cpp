/*
 * Rewrites a spawned enemy's stats in place, working from data tables keyed by the enemy's kind.
 * Both functions walk the enemy's own stat list and hand each new value to Parametr::Change.
 * StrengthenHardEnemy scales whatever value it finds, so it has to follow the wave's rewrite, and
 * a second call would multiply again.
 */
#include "flow/spawn_group_modify.hpp"

#include "data/db.hpp"
#include "data/table_game_plus.hpp"
#include "data/tables_world.hpp"
#include "enemies/enemy.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

void ModifySpawnedEnemy(const NodeSpawnGroupEnemy& node, Enemy& enemy) {
  const Data::WaveScript* wave = node.Owner();
  const Data::EnemyModificator* overrides = wave ? Data::FindModificator(wave->modificators, enemy.Key) : nullptr;
  if (!overrides) return;
  Data::DB* db = Data::DB::Instance();
  Runtime* rt = Runtime::Instance();
  // The wave's own level decides; a wave outside a level falls back on the level being played.
  const bool hard = wave->level ? wave->level->IsHard : (rt->LevelData && rt->LevelData->IsHard);
  const Data::TableEnemies* enemies = db->enemies();
  // A kind missing from the enemy table gets a multiplier of 1, so a hard level leaves its numbers
  // unscaled.
  const bool known = enemies && enemies->HasItem(enemy.Key);
  auto hardMultiplier = [&](ParametrType type) {
    return known ? enemies->GetHardLvlMultiplier(enemy.Key, type) : 1.0f;
  };
  int cycle = 0;
  if (const Data::TableProgression* progression = db->progression())
    cycle = progression->GamePlusCycle(Inventory::Instance()->completion.Value().level);
  const Data::TableGamePlus* gamePlus = db->gamePlus();

  for (Parametr* p : enemy.Parametrs()) {
    const ParametrType type = p->ParametrType();
    if (const Data::ParametrModificator* o = overrides->Find(type)) {
      // The override replaces the current value instead of scaling it. With an override of 50, a
      // hard multiplier of 1.5 and a game-plus factor of 2, the stat becomes 150.
      float v = o->value;
      if (hard) v *= hardMultiplier(type);
      float factor = 1;
      if (cycle > 0 && gamePlus && gamePlus->GetEnemyModify(rt->currentLocationID, enemy.Key, type, cycle, factor))
        v *= factor;
      p->Change(v);
    } else if (hard) {
      p->Change(p->Value() * hardMultiplier(type));
    }
  }
}

void StrengthenHardEnemy(Enemy& enemy) {
  const Data::TableEnemies* enemies = Data::DB::Instance()->enemies();
  if (!enemies || !enemies->HasItem(enemy.Key)) return;
  for (Parametr* p : enemy.Parametrs())
    p->Change(p->Value() * enemies->GetHardEnemyMultiplier(enemy.Key, p->ParametrType()));
}

}  // namespace Zolt::RuntimeFlow
