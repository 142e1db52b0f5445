#pragma once
// The level-road fixture: the fight kit's engine, database, drops, camera, HUD overlay and effects, with the kit's own
// level taken down and a real one started in its place. The database gets the shipped enemy templates, a location
// whose graph is LaunchLocation -> SpawnCharacter -> ProgressionFlow (its "End" and "Ability" into probes), and a
// progression the test writes before the runtime starts. Every LevelHud event is recorded, and the driver taps the
// hero toward the nearest living enemy through Character.DoAction.
#include <string>
#include <vector>

#include "../kit/combat_kit.hpp"
#include "data/screen_type.hpp"
#include "engine/flow/node.hpp"
#include "engine/serial/serial.hpp"

namespace levelkit {

using engine::json;
using kit::Character;

// Counts how often the flow arrived.
class FlowProbe : public engine::FlowNode {
  ENGINE_TYPE(FlowProbe, engine::FlowNode, "LevelKit.FlowProbe")

 public:
  int calls = 0;
  double atRealTime = -1;
  void RegisterPorts() override;
};

// A spawn entry of a test level.
struct Foe {
  int enemy = 0;      // EnemyItemID
  int direction = 0;  // 0 left, 1 right, 2 top
  float offset = 2;
  bool hard = false;
};

class LevelFlowTest : public kit::CombatKit {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ---------------------------------------------------------------- authoring (before StartLevel)
  static json BeginWave() { return {{"$type", "Zolt.RuntimeFlow.NodeBeginWave"}, {"command", 0}}; }
  static json EndWave() { return {{"$type", "Zolt.RuntimeFlow.NodeEndWave"}, {"command", 1}}; }
  static json WaitKillAll() { return {{"$type", "Zolt.RuntimeFlow.NodeWaitKillAll"}, {"command", 4}}; }
  static json WaitSeconds(float s) {
    return {{"$type", "Zolt.RuntimeFlow.NodeWaitSeconds"}, {"command", 3}, {"waitSeconds", s}};
  }
  static json SpawnGroup(const std::vector<Foe>& group, json extra = json::object());
  // A wave of the usual shape: begin, spawn, wait for the kills, end.
  static json Wave(int index, const std::vector<Foe>& group, int reward, bool boss = false);
  // The progression's levels; the default is one normal level of two waves of two Fighters each.
  json levels;
  // Extra rows and fields of the location table (row 0 is the graph's location).
  json locationRows;
  json gamePlus = json::object();
  // Extra fields of the Fighter's row of the enemies table.
  json fighterRow = json::object();
  // Before the runtime starts: the saved completion level.
  int completionLevel = 0;
  // More nodes (ids from 8) and connections of the location graph.
  json extraNodes = json::array();
  json extraConnections = json::array();

  // Rebuilds the database from the fields above and starts a fresh runtime; one frame runs its Start.
  void StartLevel();

  // ---------------------------------------------------------------- driving
  // Taps toward the nearest living enemy at most every 0.2 s, frame by frame, until done() or maxSeconds passed.
  bool DriveUntil(const std::function<bool()>& done, double maxSeconds = 60);
  int AliveEnemies() const;
  Character* Hero() const;

  // ---------------------------------------------------------------- recorded HUD events
  std::vector<Zolt::UI::Composition> compositions;
  std::vector<bool> inputAllowed;
  std::vector<std::string> waveTexts;
  std::vector<int> bosses;
  std::vector<int> wavesSet;
  int widgetWaveHidden = 0;
  std::vector<bool> indicator;
  std::vector<bool> combo;
  int comboResets = 0;
  // What the HUD answers when asked (a negative round trip: nobody answers).
  float roundTrip = -1;
  bool answerWidgetWave = false, widgetWaveActive = true;

  FlowProbe* end = nullptr;
  FlowProbe* ability = nullptr;
  FlowProbe* played = nullptr;  // behind the graph's Play node
};

}  // namespace levelkit
