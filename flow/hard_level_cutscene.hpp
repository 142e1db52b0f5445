#pragma once
// Two lobby nodes. HardLevelCutscene is the sparring lobby of hard levels: until Play the hero shadow-boxes beside
// invulnerable dummies placed on its empty sides; after Play every enemy drops to one hit point and the hero, with a
// stronger push, punches right and left until all are down, then takes its powers and leaves through "Out".
// TalentCutscene follows a talent bought in the lobby: the talent widget's pillar, then a blast that kills and
// knocks back every enemy within a horizontal radius of the hero. Both routines run on the flow updater.
#include <vector>

#include "engine/core/event.hpp"
#include "engine/flow/node.hpp"
#include "engine/routine/routine.hpp"
#include "flow/location.hpp"

namespace Zolt::RuntimeFlow {

class HardLevelCutscene : public engine::FlowNode {
  ENGINE_TYPE(HardLevelCutscene, engine::FlowNode, "Zolt.RuntimeFlow.HardLevelCutscene")

 public:
  float forceMultiply = 10;
  std::vector<SpawnContainer> enemies;
  float waitFight = 1;
  ENGINE_FIELDS(forceMultiply, enemies, waitFight)

 public:
  void RegisterPorts() override;
  // Stops the running sparring and leaves through "TalentOut" with its flow.
  void TalentOut();
  bool IsWaitStart() const { return _isWaitStart; }

 private:
  engine::Routine Sparring(engine::Flow flow);
  void Begin(engine::Flow flow);
  engine::FlowOutput* _out = nullptr;
  engine::FlowOutput* _talentOut = nullptr;
  bool _isWaitStart = true;
  engine::Flow _flow;
  engine::RoutineHandle routine_;
};

// What the cutscene asks of the talent widget of the lobby (the meta screens answer).
struct TalentWidgetHooks {
  // Play the widget's pillar effect.
  static engine::Event<> PillarWanted;
  // Set by the talent list when it leaves the lobby for the cutscene; the cutscene clears it at its end.
  static inline bool talentUpgradeInProgress = false;
};

class TalentCutscene : public engine::FlowNode {
  ENGINE_TYPE(TalentCutscene, engine::FlowNode, "Zolt.RuntimeFlow.TalentCutscene")

 public:
  float delayBeforePillar = 0.5f;
  float explosionRadius = 5;
  float forceMultiplier = 5;
  float pillarDuration = 0.2f;
  ENGINE_FIELDS(delayBeforePillar, explosionRadius, forceMultiplier, pillarDuration)

 public:
  void RegisterPorts() override;

 private:
  engine::Routine Blast(engine::Flow flow);
  engine::FlowOutput* _out = nullptr;
  engine::FlowOutput* _hardLevelOut = nullptr;
};

}  // namespace Zolt::RuntimeFlow
