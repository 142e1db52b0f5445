/*
 * Plays the script of the player's current level from start to finish. Player walks through the
 * waves, gets a routine for each command from LaunchCommand and awaits it before the next, so a
 * slow command holds back the rest of the script. The routines share the runtime's CurrentEnemies:
 * BeginWave sets it, and SpawnGroup lowers it for entries that produce no enemy. The level graph
 * travels as a reference, so a routine can find it empty. After the last wave a remaining hero
 * loses its abilities, and one of two outputs is called.
 */
#include "flow/progression_flow.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "combat/drop.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "data/table_game_plus.hpp"
#include "enemies/enemy.hpp"
#include "engine/flow/graph.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"
#include "flow/end_wave.hpp"
#include "flow/ftue_backdash.hpp"
#include "flow/level_hud.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/spawn_group_modify.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_roles.hpp"
#include "powers/talents.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

namespace {

using engine::Ref;

// Built outside the routines: g++ 12 mishandles lambda captures made inside a coroutine.
engine::Awaitable WhilePaused(Ref<::Location> graph) {
  // A graph that is gone counts as not paused, so the wait ends instead of hanging.
  return engine::Wait::While([graph] {
    const ::Location* g = graph.Get();
    return g && g->isPaused();
  });
}

engine::Routine BeginWave(const Data::WaveScript* owner, Ref<::Location> graph) {
  Runtime* rt = Runtime::Instance();
  ::Location* location = graph.Get();
  Character* hero = location ? location->Character() : nullptr;
  if (hero) {
    hero->IsGod = false;
    AbilityHooks::BeginWave(*hero);
  }
  NodeBeginWave::IsBossFight = owner->isBossFight;
  if (owner->isBossFight) {
    co_await engine::Wait::Seconds(LevelHud::RoundTripTime());
    LevelHud::BossAnnounced.Invoke(owner->boss);
    co_await engine::Wait::Seconds(LevelHud::RoundTripTime());
  }
  rt->CurrentWave = owner->waveIndex;
  // Set to the wave's full count up front, not as enemies appear, so a gap between spawn groups
  // does not look like a cleared wave.
  rt->CurrentEnemies = owner->enemiesOnLevel;

  // A negative reward counts as 0. The game-plus adjustment comes first, and the income talent
  // works on its result.
  int gold = std::max(0, owner->waveReward);
  if (const int cycle = rt->GamePlus(); cycle > 0)
    if (const Data::TableGamePlus* gamePlus = Data::DB::Instance()->gamePlus())
      gold = static_cast<int>(gamePlus->waveCoinsReward.CalculateValue(static_cast<float>(gold), cycle));
  hero = location ? location->Character() : nullptr;
  if (hero)
    if (auto* income = hero->HasAbility<TalentIncome>()) gold = income->ModifyCoins(gold);
  Drop::Instance()->InitWave(gold);

  LevelHud::WaveIndicatorShown.Invoke(true);
  if (hero)
    if (AbilityComboCounter* combo = hero->ComboCounter(); combo && combo->CurrentHitsCount() >= 5)
      LevelHud::ComboShown.Invoke(true);

  co_await WhilePaused(graph);
  // The pause may have lasted many frames, so graph and hero are looked up again before use.
  hero = graph.Get() ? graph->Character() : nullptr;
  if (hero && hero->_superPunchMeter) hero->_superPunchMeter->UnFreeze();
  if (::Location* g = graph.Get()) g->SetIsWaveActive(true);
}

std::string Where(const NodeSpawnGroupEnemy& node, size_t i) {
  const Data::WaveScript* wave = node.Owner();
  const int level = wave && wave->level ? wave->level->levelIndex : -1;
  return engine::text::Format("level {0}, wave {1}, spawn entry {2}", level, wave ? wave->waveIndex : -1,
                              static_cast<int>(i));
}

// Which one of a group of n carries a drop, or -1 when the group has none to give.
int DrawCarrier(bool wanted, int n) { return wanted && n > 0 ? engine::Random::Range(0, n) : -1; }

engine::Routine SpawnGroup(NodeSpawnGroupEnemy* node, Ref<::Location> graph) {
  const int n = static_cast<int>(node->enemies.size());
  // The carriers are drawn by entry index before anything spawns, independently of each other.
  // With n = 3 and heart = 1 the second entry gets the heart; one enemy may get all three drops,
  // and a drop is lost if its entry fails to spawn.
  const int heart = DrawCarrier(node->dropHeart, n);
  const int berserk = DrawCarrier(node->dropBerserk, n);
  const int weapon = DrawCarrier(node->dropWeapon, n);
  for (int i = 0; i < n; ++i) {
    ::Location* location = graph.Get();
    if (!location) co_return;
    const size_t at = static_cast<size_t>(i);
    const NodeSpawnGroupEnemy::Entry& entry = node->enemies[at];
    Enemy* enemy = nullptr;
    // directions and offsets run parallel to enemies; an entry beyond the end of either is logged
    // and takes the no-enemy path below.
    if (at >= node->directions.size() || at >= node->offsets.size()) {
      engine::Log::Error("NodeSpawnGroupEnemy: " + Where(*node, at) + " has no direction or offset; no enemy spawns");
    } else {
      // -1 keeps the lane of the catalogue row; 10 overrides it for this kind.
      const int lane = entry.enemy == Data::EnemyItemID::Biker ? 10 : -1;
      const engine::Vec3 position =
          location->Space().FromSpace(engine::Vec2(node->offsets[at], 0), node->directions[at]);
      enemy = location->CreateEnemy(entry.enemy, position, lane, node, entry.hard, entry.bossName);
      if (!enemy)
        engine::Log::Error(
            engine::text::Format("NodeSpawnGroupEnemy: {0} names {1}, which has no catalogue row or "
                                 "template; no enemy spawns",
                                 Where(*node, at), engine::EnumText(entry.enemy)));
    }
    if (!enemy) {
      // The wave counted this enemy: without it the count would never reach 0 and the wave never pass.
      Runtime* rt = Runtime::Instance();
      // If the count stands at 1, a failed spawn takes it to 0 and has to raise the cleared event
      // here, since there is no enemy left to die.
      rt->CurrentEnemies -= 1;
      if (rt->CurrentEnemies == 0) Enemy::OnWaveCleared.Invoke();
    } else {
      enemy->IsHasHeart = i == heart;
      enemy->IsHasBerserk = i == berserk;
      enemy->IsHasWeapon = i == weapon;
      enemy->isGoldMoney = entry.enemy == node->bossID;
      if (enemy->IsHard) StrengthenHardEnemy(*enemy);
      Zolt::FTUEBackdash::SpawnedEnemy(*enemy);
    }
    // Spreads the group over frames, one entry at a time, failed ones included; the graph is
    // checked again on the next pass.
    co_await engine::Wait::EndOfFrame();
  }
}

engine::Routine WaitSeconds(float seconds, Ref<::Location> graph) {
  co_await engine::Wait::Seconds(seconds);
  co_await WhilePaused(graph);
}

// Polls once a second, so the script may go on up to about a second after the last death.
engine::Routine WaitKillAll(Ref<::Location> graph) {
  while (AnyEnemyAlive(graph.Get())) co_await engine::Wait::Seconds(1);
  co_await WhilePaused(graph);
}

engine::Routine AbilityStep() { co_await engine::Wait::NextFrame(); }

}  // namespace

// Dead enemies stay in the list, so being listed does not mean being alive. Released references
// are skipped, and no location means none alive.
bool AnyEnemyAlive(const ::Location* location) {
  if (!location) return false;
  for (const auto& ref : location->Enemies())
    if (const Enemy* e = ref.Get(); e && !e->IsDead()) return true;
  return false;
}

// Picks the routine for a command and leaves starting it to the caller. Every path returns one, so
// the result can be awaited without a check; a skipped command becomes a one-step routine.
engine::Routine LaunchCommand(const Data::LevelNode& node, engine::Flow flow, Ref<::Location> graph) {
  using C = Data::WaveCommand;
  const Data::WaveScript* wave = node.Owner();
  if (!wave) {
    engine::Log::Error("ProgressionFlow: a command without its wave is skipped");
    return AbilityStep();
  }
  switch (node.Command()) {
    case C::BeginWave:
      return BeginWave(wave, graph);
    case C::Spawn:
      // The cast away from const is needed because CreateEnemy takes the spawn node as a mutable
      // pointer.
      if (auto* spawn = dynamic_cast<NodeSpawnGroupEnemy*>(const_cast<Data::LevelNode*>(&node)))
        return SpawnGroup(spawn, graph);
      break;
    case C::WaitSeconds:
      if (auto* wait = dynamic_cast<const NodeWaitSeconds*>(&node)) return WaitSeconds(wait->waitSeconds, graph);
      break;
    case C::WaitKillAll:
      return WaitKillAll(graph);
    case C::Ability:
      return AbilityStep();
    case C::EndWave:
      return EndWaveRoutine(wave, flow, graph);
    default:
      break;
  }
  engine::Log::Error(engine::text::Format("ProgressionFlow: wave {0} holds a command {1} that does not run; skipped",
                                          wave->waveIndex, engine::EnumText(node.Command())));
  return AbilityStep();
}

void ProgressionFlow::RegisterPorts() {
  _end = &AddFlowOutput("End");
  _ability = &AddFlowOutput("Ability");
  AddFlowInput("In", [this](engine::Flow f) { Runtime::Instance()->StartRoutine(Player(f)); });
}

engine::Routine ProgressionFlow::Player(engine::Flow flow) {
  Runtime* rt = Runtime::Instance();
  Inventory* inv = Inventory::Instance();
  const int level = inv->completion.Value().level;
  rt->CurrentLevel = level;
  // A timestamp already set is kept, so entering the player again does not move the level's start.
  if (inv->levelStartTimestamp.Value() == 0) inv->SetLevelStartTimestamp();
  const Data::TableProgression* progression = Data::DB::Instance()->progression();
  if (!progression || progression->LevelCount() == 0) {
    engine::Log::Error("ProgressionFlow: the progression has no levels; the level script does not run");
    co_return;
  }
  const Data::LevelScript& script = progression->GetLevel(level);

  auto& analytics = inv->analytics.Value();
  analytics.currentLevelReceivedEnemies = 0;
  const ::SharedGameData* shared = Data::DB::Instance()->sharedGameData();
  const int period = shared ? shared->monetaryEventLevelPeriod : 0;
  // With a period of 5 and the last mark at level 10, the marks move at level 15, or earlier if
  // the location differs.
  if (level >= analytics.lastLevelAnalyticsSent + period || analytics.lastLocationAnalyticsSent != script.location) {
    analytics.lastLevelAnalyticsSent = level;
    analytics.lastLocationAnalyticsSent = script.location;
  }

  co_await engine::Wait::Until([] { return LevelHud::IsWidgetWaveReady(); });
  LevelHud::WavesSet.Invoke(static_cast<int>(script.waves.size()));

  Ref<::Location> graphRef(dynamic_cast<::Location*>(&graph()));
  for (const Data::WaveScript& wave : script.waves)
    for (const auto& command : wave.commands) {
      const Data::LevelNode* node = command.get();
      if (!node) continue;
      engine::RoutineHandle running = rt->StartRoutine(LaunchCommand(*node, flow, graphRef));
      co_await running;
    }

  ::Location* location = graphRef.Get();
  Character* hero = location ? location->Character() : nullptr;
  if (hero) {
    engine::RoutineHandle flyAway = StartRoutine(hero->WaitUntilCanFlyAway());
    co_await flyAway;
    hero = graphRef.Get() ? graphRef->Character() : nullptr;
  }
  if (hero) {
    hero->DeactivateSwings();
    hero->SetDropPunchCount(0);
    hero->UserInputIgnore = true;
    // BeginWave is the counterpart that clears this flag. The loop below takes abilities from the
    // front until none are left, so it relies on RemoveAbility shrinking the list.
    hero->IsGod = true;
    while (!hero->Abilities().empty()) hero->RemoveAbility(*hero->Abilities().front());
  }
  if (script.type == Data::LevelType::Ability)
    _ability->Call(flow);
  else
    _end->Call(flow);
}

}  // namespace Zolt::RuntimeFlow
