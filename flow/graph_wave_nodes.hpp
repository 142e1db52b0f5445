#pragma once
// Wave nodes for level graphs authored by hand rather than from the progression's level script. They talk to each
// other through flow parameters ("BEGIN_WAVE", "COUNT_WAVE", "END_WAVE", "MODIFICATOR", "LAYERS_OVERRIDE") and
// keep an experience scheme of their own on Runtime (enemiesToLevelUp, CurrentExpLevel, KilledEnemiesAtWave).
// Every routine runs on Runtime and, before it goes on after a wait, waits while the graph is paused.
#include <vector>

#include "data/item_ids.hpp"
#include "data/level_format.hpp"
#include "engine/core/event.hpp"
#include "engine/flow/node.hpp"
#include "engine/routine/routine.hpp"
#include "flow/location.hpp"

class Enemy;

namespace Zolt::Data {
struct AbilityData;
}

namespace Zolt::RuntimeFlow {
enum class ConditiuonType { Timer = 0, KilledAll = 1 };
}
ENGINE_ENUM(Zolt::RuntimeFlow::ConditiuonType, (Timer, 0), (KilledAll, 1));

namespace Zolt::RuntimeFlow {

class BeginWave : public engine::FlowNode {
  ENGINE_TYPE(BeginWave, engine::FlowNode, "Zolt.RuntimeFlow.BeginWave")

 public:
  // Seconds (scaled) that a following SpawnGroupEnemy waits.
  float delaySpawn = 1;
  // The wave's coins before the income talent.
  int coins = 0;
  ENGINE_FIELDS(delaySpawn, coins)

 public:
  void RegisterPorts() override;

 private:
  engine::Routine Run(engine::Flow flow);
  engine::FlowOutput* _out = nullptr;
};

// Carries a group for authoring; it places nobody (the level script's spawn command is the working spawner) and
// only keeps the wave's pace: it waits the begun wave's delaySpawn.
class SpawnGroupEnemy : public engine::FlowNode {
  ENGINE_TYPE(SpawnGroupEnemy, engine::FlowNode, "Zolt.RuntimeFlow.SpawnGroupEnemy")

 public:
  bool dropHeart = false;
  std::vector<SpawnContainer> enemies;
  ENGINE_FIELDS(dropHeart, enemies)

 public:
  void RegisterPorts() override;

 private:
  engine::Routine Run(engine::Flow flow, float delay);
  engine::FlowOutput* _out = nullptr;
};

class Wait : public engine::FlowNode {
  ENGINE_TYPE(Wait, engine::FlowNode, "Zolt.RuntimeFlow.Wait")

 public:
  ConditiuonType conditiuon = ConditiuonType::Timer;
  float timer = 1;
  ENGINE_FIELDS(conditiuon, timer)

 public:
  void RegisterPorts() override;

 private:
  engine::Routine Run(engine::Flow flow);
  engine::FlowOutput* _out = nullptr;
};

class Modificator : public engine::FlowNode {
  ENGINE_TYPE(Modificator, engine::FlowNode, "Zolt.RuntimeFlow.Modificator")

 public:
  std::vector<Data::EnemyModificator> enemyModificators;
  ENGINE_FIELDS(enemyModificators)

 public:
  void RegisterPorts() override;
  // Rewrites the enemy's stats with the first override of its kind (Parametr.Change); nothing without one.
  void Modify(Enemy& enemy) const;

 private:
  engine::FlowOutput* m_Out = nullptr;
};

class LayersOverride : public engine::FlowNode {
  ENGINE_TYPE(LayersOverride, engine::FlowNode, "Zolt.RuntimeFlow.LayersOverride")

 public:
  struct LayerEnemy {
    Data::EnemyItemID enemy = Data::EnemyItemID::None;
    int layer = 0;
    ENGINE_STRUCT_FIELDS(enemy, layer)
  };
  std::vector<LayerEnemy> layersOverrides;
  ENGINE_FIELDS(layersOverrides)

 public:
  void RegisterPorts() override;
  // The first entry of that kind: true with its lane, else false with lane 0.
  bool HasLayer(Data::EnemyItemID key, int& layer) const;
  // The first entry's lane for that kind, or -1.
  int GetLayer(Data::EnemyItemID key) const;

 private:
  engine::FlowOutput* _out = nullptr;
};

class EndWave : public engine::FlowNode {
  ENGINE_TYPE(EndWave, engine::FlowNode, "Zolt.RuntimeFlow.EndWave")

 public:
  void RegisterPorts() override;

  // A level-up was announced at the end of a wave. A listener that takes it (sets taken) finishes it later with
  // CompleteLevelUp; when nobody takes it the wave finishes at once.
  struct LevelUpOffer {
    EndWave* node = nullptr;
    bool taken = false;
  };
  static engine::Event<LevelUpOffer&> LevelUpOffered;
  // Ends a taken level-up; with a record its ability joins the hero (not from the save) and its description shows.
  void CompleteLevelUp(const Data::AbilityData* record);
  bool IsLevelUpPending() const { return _levelUpPending; }

 private:
  engine::Routine Run(engine::Flow flow);
  engine::Routine Finish(engine::Flow flow);
  engine::FlowOutput* _out = nullptr;
  engine::Flow _flow;
  bool _levelUpPending = false;
  bool _levelUpDone = false;
  const Data::AbilityData* _levelUpRecord = nullptr;
};

// The experience test shared by BeginWave and EndWave: the kills of the current experience level have reached its
// threshold exactly.
bool ReachedNextExpLevel();

}  // namespace Zolt::RuntimeFlow
