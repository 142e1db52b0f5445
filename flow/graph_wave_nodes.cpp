/*
 * Carries a level's flow graph through its waves, from opening a wave and pacing its spawns to
 * paying out drops and offering a level-up. A node either passes the flow on at once or starts a
 * routine on the Runtime that calls "Out" when its waiting is over. Nodes share data through named
 * flow parameters: the wave number, the begun wave and its spawn delay, and the stat and layer
 * overrides. Routines hold the level as a Ref and look the hero up again after waits, since either
 * may be gone by then.
 */
#include "flow/graph_wave_nodes.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "combat/drop.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/tables_powers.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/flow/graph.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "flow/death_sequence.hpp"
#include "flow/end_wave.hpp"
#include "flow/level_hud.hpp"
#include "flow/runtime.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"
#include "powers/talents.hpp"

namespace Zolt::RuntimeFlow {

engine::Event<EndWave::LevelUpOffer&> EndWave::LevelUpOffered;

ENGINE_ON_BOOT([] { EndWave::LevelUpOffered.Clear(); });

namespace {

using engine::Ref;

// Built outside the routines: g++ 12 mishandles lambda captures made inside a coroutine.
engine::Awaitable WhilePaused(Ref<::Location> graph) {
  // A level that no longer exists counts as not paused, so the wait ends instead of hanging;
  // callers test the Ref afterwards.
  return engine::Wait::While([graph] {
    const ::Location* g = graph.Get();
    return g && g->isPaused();
  });
}

// Keeps a reference to the flag, so the flag must outlive the wait. A node's member does, a
// temporary would not.
engine::Awaitable Until(const bool& flag) {
  return engine::Wait::Until([&flag] { return flag; });
}

// The running level's graph: the nodes may sit in it or in a graph it runs, and act on its hero and enemies.
Ref<::Location> LevelGraph() { return Ref<::Location>(Runtime::Instance()->CurrentLocation()); }

}  // namespace

// The kill count must equal the threshold exactly. With thresholds 5 and 8 at level 0, 5 kills
// give true and 6 give false; at level 2 there is no entry left and the answer stays false.
// EndWave asks this to offer the level-up and the following BeginWave asks again to book it, so
// the count must not be reset in between.
bool ReachedNextExpLevel() {
  const Runtime* rt = Runtime::Instance();
  const auto& thresholds = rt->enemiesToLevelUp;
  return rt->CurrentExpLevel >= 0 && rt->CurrentExpLevel < static_cast<int>(thresholds.size()) &&
         rt->KilledEnemiesAtWave() == thresholds[static_cast<size_t>(rt->CurrentExpLevel)];
}

// ------------------------------------------------------------------------------------------------------ BeginWave

void BeginWave::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow f) {
    f.WriteParameter<BeginWave*>("BEGIN_WAVE", this);
    Runtime::Instance()->StartRoutine(Run(f));
  });
}

engine::Routine BeginWave::Run(engine::Flow flow) {
  Runtime* rt = Runtime::Instance();
  // Taken once at the start, so after a wait the routine still refers to the level it began in,
  // even if another has become current.
  Ref<::Location> graph = LevelGraph();
  // The flow carries the number of the last begun wave: 2 becomes 3 here and is written back below
  // for the next BeginWave.
  const int n = flow.ReadParameter<int>("COUNT_WAVE") + 1;
  if (ReachedNextExpLevel()) {
    rt->CurrentExpLevel += 1;
    rt->SetKilledEnemiesAtWave(0);
  }
  Character* hero = graph ? graph->Character() : nullptr;
  if (hero) {
    // Ends the invulnerability EndWave gives the hero between waves.
    hero->IsGod = false;
    AbilityHooks::BeginWave(*hero);
  }
  rt->CurrentWave = n;
  int gold = coins;
  if (hero)
    if (auto* income = hero->HasAbility<TalentIncome>())
      gold = static_cast<int>(std::floor(income->modifier * static_cast<float>(coins) / 100.0f + coins));
  Drop::Instance()->InitWave(gold);
  LevelHud::WaveIndicatorShown.Invoke(true);
  flow.WriteParameter("COUNT_WAVE", n);

  co_await WhilePaused(graph);
  // Looked up again because the pause may have lasted long enough for the hero or the level to go.
  hero = graph ? graph->Character() : nullptr;
  if (hero && hero->_superPunchMeter) hero->_superPunchMeter->UnFreeze();
  if (::Location* g = graph.Get()) g->SetIsWaveActive(true);
  _out->Call(flow);
}

// ------------------------------------------------------------------------------------------------ SpawnGroupEnemy

void SpawnGroupEnemy::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow f) {
    const BeginWave* begun = f.ReadParameter<BeginWave*>("BEGIN_WAVE");
    if (!begun) {
      // Without a begun wave there is no pace to keep; the flow goes on rather than stalling the level.
      engine::Log::Error(engine::text::Format(
          "SpawnGroupEnemy: node {0} of {1} is reached before any BeginWave on its flow; it waits no delay", id(),
          graph().Name()));
    }
    // The delay is read from the begun wave now and passed by value, so the routine does not need
    // that node later.
    Runtime::Instance()->StartRoutine(Run(f, begun ? begun->delaySpawn : 0));
  });
}

engine::Routine SpawnGroupEnemy::Run(engine::Flow flow, float delay) {
  Ref<::Location> graph = LevelGraph();
  co_await engine::Wait::Seconds(delay);
  // Checked after the delay, so a pause that began during it still holds the spawn back.
  co_await WhilePaused(graph);
  _out->Call(flow);
}

// ----------------------------------------------------------------------------------------------------------- Wait

void Wait::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow f) { Runtime::Instance()->StartRoutine(Run(f)); });
}

engine::Routine Wait::Run(engine::Flow flow) {
  Ref<::Location> graph = LevelGraph();
  // Polls once a second, so the flow can go on up to about a second after the last enemy falls.
  if (conditiuon == ConditiuonType::KilledAll) {
    while (AnyEnemyAlive(graph.Get())) co_await engine::Wait::Seconds(1);
  } else {
    co_await engine::Wait::Seconds(timer);
  }
  co_await WhilePaused(graph);
  _out->Call(flow);
}

// ------------------------------------------------------------------------------------- Modificator, LayersOverride

void Modificator::RegisterPorts() {
  m_Out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow f) {
    f.WriteParameter<Modificator*>("MODIFICATOR", this);
    m_Out->Call(f);
  });
}

// An enemy without an entry keeps its stats, as does a stat its entry does not mention. Empty stat
// slots are skipped.
void Modificator::Modify(Enemy& enemy) const {
  const Data::EnemyModificator* mod = Data::FindModificator(enemyModificators, enemy.Key);
  if (!mod) return;
  for (Parametr* stat : enemy.Parametrs())
    if (stat)
      if (const Data::ParametrModificator* p = mod->Find(stat->ParametrType())) stat->Change(p->value);
}

void LayersOverride::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow f) {
    f.WriteParameter<LayersOverride*>("LAYERS_OVERRIDE", this);
    _out->Call(f);
  });
}

bool LayersOverride::HasLayer(Data::EnemyItemID key, int& layer) const {
  for (const LayerEnemy& entry : layersOverrides)
    if (entry.enemy == key) {
      layer = entry.layer;
      return true;
    }
  layer = 0;
  return false;
}

// Returns -1 for an enemy without an override, which keeps it apart from an entry that really
// names layer 0.
int LayersOverride::GetLayer(Data::EnemyItemID key) const {
  int layer = 0;
  return HasLayer(key, layer) ? layer : -1;
}

// -------------------------------------------------------------------------------------------------------- EndWave

void EndWave::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow f) { Runtime::Instance()->StartRoutine(Run(f)); });
}

void EndWave::CompleteLevelUp(const Data::AbilityData* record) {
  // Stored before the flag is raised, because the waiting Run reads the record once it sees the
  // flag. A null record finishes the level-up without an ability.
  _levelUpRecord = record;
  _levelUpDone = true;
}

engine::Routine EndWave::Run(engine::Flow flow) {
  Ref<::Location> graph = LevelGraph();
  while (AnyEnemyAlive(graph.Get())) co_await engine::Wait::Seconds(1);
  if (!graph) co_return;

  Character* hero = graph->Character();
  if (hero) {
    if (hero->_superPunchMeter) hero->_superPunchMeter->Freeze();
    AbilityHooks::EndWave(*hero);
  }
  flow.WriteParameter<EndWave*>("END_WAVE", this);
  // Layer overrides last for one wave; the next one starts without them unless a LayersOverride
  // node is passed again.
  flow.WriteParameter<LayersOverride*>("LAYERS_OVERRIDE", nullptr);
  // Stored after the parameters are written, so the continuation carries them.
  _flow = flow;
  graph->SetIsWaveActive(false);
  if (hero) hero->IsGod = true;

  Drop* drop = Drop::Instance();
  const float delay = drop->WaveDelay();
  drop->CollectWaveDrops();
  co_await engine::Wait::Seconds(delay);
  if (!graph) co_return;

  const std::vector<engine::FlowNode*> next = OutConnectedNodes();
  if (next.empty()) {
    engine::Log::Error(
        engine::text::Format("EndWave: node {0} of {1} has nothing connected to \"Out\"; the level cannot go on", id(),
                             FlowNode::graph().Name()));
    co_return;
  }
  // Only the first connected node is examined. If it is the result sequence, the level is ending:
  // the hero finishes flying off and posing, and the wave-cleared banner and level-up are skipped.
  if (dynamic_cast<ResultSequence*>(next.front())) {
    hero = graph->Character();
    if (hero) {
      engine::RoutineHandle flyAway = Runtime::Instance()->StartRoutine(hero->WaitUntilCanFlyAway());
      co_await flyAway;
      hero = graph ? graph->Character() : nullptr;
    }
    if (hero) {
      engine::RoutineHandle pose = Runtime::Instance()->StartRoutine(hero->ToHeroPose(true));
      co_await pose;
    }
    co_await engine::Wait::Seconds(4);
    co_await WhilePaused(graph);
    _out->Call(_flow);
    co_return;
  }

  LevelHud::WaveCleared.Invoke();
  engine::AudioSystem::PlaySound("wave_cleared");
  co_await engine::Wait::Seconds(LevelHud::RoundTripTime());
  if (!graph) co_return;

  if (ReachedNextExpLevel()) {
    // Input is closed at both the runtime and the HUD for the whole level-up, and both are opened
    // again once a choice is in.
    Runtime::Instance()->inputEnabled = false;
    LevelHud::InputAllowed.Invoke(false);
    hero = graph->Character();
    if (hero)
      Zolt::FX::FXPool::Play(Zolt::FX::FXType::LevelUP, engine::Vec3(0), engine::math::Identity(), &hero->transform());
    co_await engine::Wait::Seconds(0.2f);
    LevelHud::LevelUpShown.Invoke();
    co_await engine::Wait::Seconds(LevelHud::RoundTripTime());
    if (!graph) co_return;

    // Reset before the offer goes out, since a subscriber may answer inside the event itself.
    // Resetting afterwards would wipe that answer and leave the wait below without an end.
    _levelUpDone = false;
    _levelUpRecord = nullptr;
    LevelUpOffer offer{this, false};
    LevelUpOffered.Invoke(offer);
    // If nobody takes the offer it counts as answered with no record, so the level moves on.
    if (!offer.taken) _levelUpDone = true;
    _levelUpPending = true;
    co_await Until(_levelUpDone);
    _levelUpPending = false;
    if (!graph) co_return;
    LevelHud::InputAllowed.Invoke(true);
    Runtime::Instance()->inputEnabled = true;
    if (const Data::AbilityData* record = _levelUpRecord) {
      hero = graph->Character();
      Ability* asset = dynamic_cast<Ability*>(record->so.Get());
      // A missing asset is logged, while a missing hero is passed over quietly; the ability's
      // description is shown in either case.
      if (hero && asset) {
        hero->AddAbility(*asset, record->itemId, false, -1);
      } else if (!asset) {
        engine::Log::Error(
            engine::text::Format("EndWave: the level-up's ability {0} has no ability asset; none is added",
                                 engine::EnumText(record->itemId)));
      }
      LevelHud::AbilityDescribed.Invoke(record->Description);
      co_await engine::Wait::Seconds(LevelHud::RoundTripTime2());
      if (!graph) co_return;
    }
  }
  Runtime::Instance()->StartRoutine(Finish(_flow));
}

engine::Routine EndWave::Finish(engine::Flow flow) {
  Ref<::Location> graph = LevelGraph();
  co_await WhilePaused(graph);
  // The level may have been torn down during the pause, in which case nothing downstream is
  // called.
  if (!graph) co_return;
  _out->Call(flow);
  Runtime::Instance()->inputEnabled = true;
  LevelHud::InputAllowed.Invoke(true);
  // The hero is fetched after the call to "Out", which may already have run further nodes.
  if (Character* hero = graph->Character())
    if (auto* inspiration = hero->HasAbility<TalentInspiration>()) inspiration->Heal(*hero);
}

}  // namespace Zolt::RuntimeFlow
