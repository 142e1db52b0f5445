/*
 * Builds a one-location level out of JSON and plays it frame by frame for the level tests. SetUp
 * takes down the combat kit's runtime, fills in default level data and hooks recorders to the
 * LevelHud events. A test then edits the authoring fields, and StartLevel turns them into assets,
 * spawns a new runtime and fetches the location and its three probes. The authoring fields must be
 * set before StartLevel, whereas the HUD answers are read at the moment of each request. TearDown
 * unhooks the recorders before the kit itself goes down.
 */
#include "level_fixture.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/core/time.hpp"
#include "engine/serial/serial.hpp"
#include "flow/level_hud.hpp"
#include "flow/loading_screen.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"

namespace levelkit {

using Zolt::RuntimeFlow::LevelHud;

// A later arrival overwrites atRealTime, so it holds the latest one and stays -1 until the first.
// Unscaled time keeps it meaningful when the time scale is zero.
void FlowProbe::RegisterPorts() {
  AddFlowInput("In", [this](engine::Flow) {
    ++calls;
    atRealTime = engine::Time::unscaledTime;
  });
}

// Splits the group into three parallel arrays in which index i describes the same foe. {{0, 1, 2},
// {0, 0, 2}} gives two enemies of kind 0, directions [1, 0] and offsets [2, 2].
json LevelFlowTest::SpawnGroup(const std::vector<Foe>& group, json extra) {
  json enemies = json::array(), directions = json::array(), offsets = json::array();
  for (const Foe& s : group) {
    enemies.push_back({{"enemy", s.enemy}, {"hard", s.hard}, {"bossName", ""}});
    directions.push_back(s.direction);
    offsets.push_back(s.offset);
  }
  json node = {{"$type", "Zolt.RuntimeFlow.NodeSpawnGroupEnemy"},
               {"command", 2},
               {"enemies", enemies},
               {"directions", directions},
               {"offsets", offsets},
               {"bossID", 1000}};
  // Runs last so that a key in extra wins over the defaults: {"bossID", 0} replaces 1000, while
  // "dropHeart" is simply added.
  for (auto& [k, v] : extra.items()) node[k] = v;
  return node;
}

// enemiesOnLevel is the size of the group, so it also counts entries that cannot be spawned: a
// group with one good kind and two bad ones still says 3.
json LevelFlowTest::Wave(int index, const std::vector<Foe>& group, int reward, bool boss) {
  return {
      {"waveIndex", index},      {"enemiesOnLevel", static_cast<int>(group.size())},
      {"waveReward", reward},    {"isBossFight", boss},
      {"boss", boss ? 2 : 1000}, {"commands", json::array({BeginWave(), SpawnGroup(group), WaitKillAll(), EndWave()})}};
}

void LevelFlowTest::SetUp() {
  kit::CombatKit::SetUp();
  // StartLevel's graph names its probes by type string, so the type has to be known before that
  // graph is loaded.
  engine::Engine::Types().Register<FlowProbe>();
  Zolt::Loading::LoadingScreen::FadingEnd = true;
  // The kit's level gives way to the level this fixture starts.
  engine::Object::Destroy(&runtime->gameObject());
  Runtime::ResetInstance();
  // The object behind these pointers was just destroyed. A null location makes Hero return null
  // and AliveEnemies return 0 until StartLevel sets it.
  runtime = nullptr;
  location = nullptr;
  Frames(1);

  // The two waves pay 10 and 20 coins, so a full play is expected to leave 30 in the session
  // escrow.
  levels = json::array(
      {json{{"type", 0},
            {"location", 0},
            {"levelIndex", 0},
            {"endLevelReward", 50},
            {"waves", json::array({Wave(0, {{0, 1, 2}, {0, 0, 2}}, 10), Wave(1, {{0, 0, 2}, {0, 1, 3}}, 20)})}}});
  locationRows = json::array();

  auto self = engine::Ref<engine::Object>();
  LevelHud::CompositionWanted.Add([this](Zolt::UI::Composition c) { compositions.push_back(c); });
  LevelHud::InputAllowed.Add([this](bool on) { inputAllowed.push_back(on); });
  LevelHud::WaveText.Add([this](const std::string& t) { waveTexts.push_back(t); });
  LevelHud::BossAnnounced.Add([this](Zolt::Data::EnemyItemID id) { bosses.push_back(static_cast<int>(id)); });
  LevelHud::WavesSet.Add([this](int n) { wavesSet.push_back(n); });
  LevelHud::WidgetWaveHidden.Add([this] { ++widgetWaveHidden; });
  LevelHud::WaveIndicatorShown.Add([this](bool on) { indicator.push_back(on); });
  LevelHud::ComboShown.Add([this](bool on) { combo.push_back(on); });
  LevelHud::ComboReset.Add([this] { ++comboResets; });
  // The answer is written into the request itself. A negative roundTrip leaves seconds as the
  // asker set it.
  LevelHud::RoundTripAsked.Add([this](LevelHud::RoundTripRequest& r) {
    if (roundTrip >= 0) r.seconds = roundTrip;
  });
  LevelHud::WidgetWaveAsked.Add([this](LevelHud::WidgetWaveRequest& r) {
    if (!answerWidgetWave) return;
    r.answered = true;
    r.active = widgetWaveActive;
  });
}

void LevelFlowTest::TearDown() {
  // The recorders capture this fixture; no later engine may call them.
  LevelHud::CompositionWanted.Clear();
  LevelHud::InputAllowed.Clear();
  LevelHud::WaveText.Clear();
  LevelHud::BossAnnounced.Clear();
  LevelHud::WavesSet.Clear();
  LevelHud::WidgetWaveHidden.Clear();
  LevelHud::WaveIndicatorShown.Clear();
  LevelHud::ComboShown.Clear();
  LevelHud::ComboReset.Clear();
  LevelHud::RoundTripAsked.Clear();
  LevelHud::WidgetWaveAsked.Clear();
  kit::CombatKit::TearDown();
}

void LevelFlowTest::StartLevel() {
  json graph = json{
      {"format", "zolt-asset/1"},
      {"type", "Location"},
      {"fields", json::object()},
      {"nodes",
       json::array(
           {json{{"id", 1}, {"type", "Zolt.RuntimeFlow.LaunchLocation"}, {"fields", {{"screenSpace", {{"depth", 0}}}}}},
            json{{"id", 2},
                 {"type", "Zolt.RuntimeFlow.SpawnCharacter"},
                 {"fields", {{"character", kit::AssetRef("templates/hero/hero")}}}},
            json{{"id", 3}, {"type", "Zolt.RuntimeFlow.ProgressionFlow"}},
            json{{"id", 4}, {"type", "LevelKit.FlowProbe"}}, json{{"id", 5}, {"type", "LevelKit.FlowProbe"}},
            json{{"id", 6}, {"type", "Zolt.RuntimeFlow.Play"}}, json{{"id", 7}, {"type", "LevelKit.FlowProbe"}}})},
      {"connections", json::array({json{{"from", 1}, {"out", "Launch"}, {"to", 2}, {"in", "In"}},
                                   json{{"from", 2}, {"out", "Out"}, {"to", 3}, {"in", "In"}},
                                   json{{"from", 3}, {"out", "End"}, {"to", 4}, {"in", "In"}},
                                   json{{"from", 3}, {"out", "Ability"}, {"to", 5}, {"in", "In"}},
                                   json{{"from", 6}, {"out", "Out"}, {"to", 7}, {"in", "In"}}})}};
  // Appended behind the built-in nodes 1 to 7, which is why extra ids start at 8.
  for (const auto& n : extraNodes) graph["nodes"].push_back(n);
  for (const auto& c : extraConnections) graph["connections"].push_back(c);
  AddAsset("flowkit/location", graph);
  json enemyRows = json::array({json{{"id", 0}, {"Template", kit::AssetRef("templates/enemies/thug")}},
                                json{{"id", 1}},  // a kind without a template
                                json{{"id", 2}, {"Template", kit::AssetRef("templates/enemies/punk")}},
                                json{{"id", 3}, {"Template", kit::AssetRef("templates/enemies/bandit")}}});
  // Works key by key on row 0 alone; a nested value is replaced whole, not merged.
  for (auto& [k, v] : fighterRow.items()) enemyRows[0][k] = v;
  AddAsset("kit/db/enemies", kit::Asset("Zolt.Data.TableEnemies", {{"items", enemyRows}}));
  json rows = json::array({json{{"itemId", 0},
                                {"so", kit::AssetRef("flowkit/location")},
                                {"world", kit::AssetRef("templates/world/location_1/world")},
                                {"positionsCharacter", json::array({5})}}});
  // A row with a known itemId overrides single keys of the existing row; another itemId becomes a
  // new row. For itemId 0, new positions [5, 10, 20] replace [5] while the graph and the world
  // stay.
  for (const auto& r : locationRows) {
    bool merged = false;
    for (auto& row : rows)
      if (row["itemId"] == r["itemId"]) {
        for (auto& [k, v] : r.items()) row[k] = v;
        merged = true;
      }
    if (!merged) {
      json row = r;
      // A new row may leave out its graph and world and then shares those of row 0.
      if (!row.contains("so")) row["so"] = kit::AssetRef("flowkit/location");
      if (!row.contains("world")) row["world"] = kit::AssetRef("templates/world/location_1/world");
      rows.push_back(row);
    }
  }
  AddAsset("kit/db/locations", kit::Asset("Zolt.Data.TableLocations", {{"items", rows}}));
  AddAsset("kit/db/progression", kit::Asset("Zolt.Data.TableProgression", {{"levels", levels}}));
  AddAsset("kit/db/gameplus", kit::Asset("Zolt.Data.TableGamePlus", gamePlus));
  const json* db = engine().Assets().Document("resources/Services/[DB]");
  ASSERT_NE(db, nullptr);
  AddAsset("resources/Services/[DB]", json(*db));
  // Has to follow the table assets and precede the runtime, or the old instance could go on
  // serving earlier rows.
  Zolt::Data::DB::ResetInstance();

  // Saved before the runtime spawns, since the runtime picks its level from it: with one level, 2
  // means game plus 2.
  inventory().completion.Value().level = completionLevel;
  inventory().completion.Save();

  engine::GameObject* go = SpawnObject("[Runtime]");
  runtime = go->AddComponent<Runtime>();
  Frames(1);
  location = runtime->CurrentLocation();
  ASSERT_NE(location, nullptr);
  // Relies on nodes coming back in graph order: ids 4, 5 and 7 are the probes, and extra nodes
  // stand behind them.
  end = location->GetAllNodesOfType<FlowProbe>()[0];
  ability = location->GetAllNodesOfType<FlowProbe>()[1];
  played = location->GetAllNodesOfType<FlowProbe>()[2];
}

Character* LevelFlowTest::Hero() const { return location ? location->Character() : nullptr; }

int LevelFlowTest::AliveEnemies() const {
  int n = 0;
  if (location)
    for (const auto& e : location->Enemies())
      if (e.Get() && !e->IsDead()) ++n;
  return n;
}

// Checks done() before running a frame, so a condition that already holds costs no time. Limit and
// tap spacing use unscaled time, so a frozen game still times out and returns false.
bool LevelFlowTest::DriveUntil(const std::function<bool()>& done, double maxSeconds) {
  const double start = engine::Time::unscaledTime;
  double lastTap = -1;
  while (!done()) {
    if (engine::Time::unscaledTime - start > maxSeconds) return false;
    Frames(1);
    // Looked up again after each frame, because the hero appears only once the graph has spawned
    // it.
    Character* hero = Hero();
    if (!hero || engine::Time::unscaledTime - lastTap < 0.2) continue;
    // Right while a right-side lane holds an enemy close by, else left while a left one does: a player waits for
    // the enemies to come rather than chasing them across the level.
    int side = 0;
    const float x = hero->transform().position().x;
    for (const auto& lane : hero->Layers())
      if (lane && lane->First() && std::abs(lane->First()->Position().x - x) < 4) {
        // Right wins in whatever order the lanes come: it overwrites an earlier left, and a left
        // lane counts only while no side is chosen.
        if (lane->direction > 0)
          side = 1;
        else if (side == 0)
          side = -1;
      }
    if (side != 0) {
      hero->DoAction(engine::Vec2Int(side, 0));
      lastTap = engine::Time::unscaledTime;
    }
  }
  return true;
}

}  // namespace levelkit
