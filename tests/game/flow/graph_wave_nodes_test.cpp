// Wave nodes of hand-authored level graphs, run on the kit's level: the wave count and the experience levels that
// travel along the flow, the pace they keep, and how a wave ends (the last one into the result, the others through
// the banners and, at a threshold, the level-up).
#include "flow/graph_wave_nodes.hpp"

#include <string>
#include <vector>

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "combat/drop.hpp"
#include "data/tables_powers.hpp"
#include "enemies/enemy.hpp"
#include "engine/flow/graph.hpp"
#include "engine/serial/serial.hpp"
#include "flow/level_hud.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "powers/talents.hpp"

namespace {

using engine::json;
using Zolt::RuntimeFlow::EndWave;
using Zolt::RuntimeFlow::LayersOverride;
using Zolt::RuntimeFlow::LevelHud;
using Zolt::RuntimeFlow::Modificator;

// Ends a chain under test: it has an input and no output, counts how often a flow arrives and
// keeps the last one, so a test can read the parameters that earlier nodes wrote into it.
class WaveProbe : public engine::FlowNode {
  ENGINE_TYPE(WaveProbe, engine::FlowNode, "WaveKit.Probe")

 public:
  int calls = 0;
  engine::Flow last;
  void RegisterPorts() override {
    AddFlowInput("In", [this](engine::Flow f) {
      ++calls;
      last = f;
    });
  }
};

// One graph node as Build writes it. The id is what a Link refers to, and a node listed without
// fields gets an empty object rather than a null.
struct Node {
  int id;
  std::string type;
  json fields = json::object();
};
// A connection always leaves through the port "Out", which Build fills in; only the input port can
// be chosen here.
struct Link {
  int from;
  int to;
  std::string in = "In";
};

class GraphWaves : public kit::CombatKit {
 protected:
  void SetUp() override {
    kit::CombatKit::SetUp();
    // The graphs refer to the probe by its type string, so the type has to be registered before
    // Build loads the first one.
    engine::Engine::Types().Register<WaveProbe>();
    LevelHud::WaveCleared.Add([this] { ++cleared; });
    LevelHud::LevelUpShown.Add([this] { ++levelUps; });
    LevelHud::AbilityDescribed.Add([this](const std::string& t) { described.push_back(t); });
    // Answers the round trip that the level-up's description asks for. With these times the last
    // test finds the wave still held 1.5 s after the description and released by 2.2 s.
    LevelHud::RoundTripAsked.Add([](LevelHud::RoundTripRequest& r) {
      r.seconds = 1;
      r.seconds2 = 2;
    });
    SpawnHero(0);
  }
  void TearDown() override {
    // The hooks are shared by the whole program while their handlers capture this fixture, so they
    // must be gone before the next test creates another one.
    LevelHud::WaveCleared.Clear();
    LevelHud::LevelUpShown.Clear();
    LevelHud::AbilityDescribed.Clear();
    LevelHud::RoundTripAsked.Clear();
    // The taker that the level-up test adds captures locals of that test by reference, so it must
    // not outlive it.
    EndWave::LevelUpOffered.Clear();
    kit::CombatKit::TearDown();
  }

  // Writes the two lists as a graph asset and loads it. The result is handed on as Load returns
  // it, so a null check is up to the caller.
  engine::FlowGraph* Build(const std::vector<Node>& nodes, const std::vector<Link>& links) {
    json n = json::array(), c = json::array();
    for (const Node& node : nodes) n.push_back(json{{"id", node.id}, {"type", node.type}, {"fields", node.fields}});
    for (const Link& l : links) c.push_back(json{{"from", l.from}, {"out", "Out"}, {"to", l.to}, {"in", l.in}});
    // The counter gives each graph of a test a path of its own, starting with wavekit/graph_1, so
    // a second Build does not meet the first one's asset.
    const std::string path = "wavekit/graph_" + std::to_string(++made_);
    AddAsset(path, json{{"format", "zolt-asset/1"},
                        {"type", "engine.FlowGraph"},
                        {"fields", json::object()},
                        {"nodes", n},
                        {"connections", c}});
    return engine().Assets().Load<engine::FlowGraph>(path);
  }
  // Invokes the node's "In" port directly, as if a connection had led there, so a test can start
  // in the middle of a graph. The id must exist and its node must have that port; neither is
  // checked.
  static void Enter(engine::FlowGraph& g, int id, engine::Flow f) { g.FindNode(id)->FindFlowInput("In")->Invoke(f); }
  // Gives null when the id belongs to another kind of node, so pass only the ids of probes.
  static WaveProbe* Probe(engine::FlowGraph& g, int id) { return dynamic_cast<WaveProbe*>(g.FindNode(id)); }

  // Filled by the hooks of SetUp: the cleared-wave banners, the level-up banners and the
  // description texts in the order they came.
  int cleared = 0, levelUps = 0;
  std::vector<std::string> described;
  int made_ = 0;
};

TEST_F(GraphWaves, WavesCountAlongTheirFlowAndGoOnOnlyWhileTheLevelRuns) {
  engine::FlowGraph* g = Build({{1, "Zolt.RuntimeFlow.BeginWave", {{"coins", 10}}}, {10, "WaveKit.Probe"}}, {{1, 10}});
  ASSERT_NE(g, nullptr);
  // Set by hand so that the check below can show that the beginning wave takes the invulnerability
  // away.
  hero->IsGod = true;
  engine::Flow flow = engine::Flow::New();
  Enter(*g, 1, flow);
  Frames(1);
  EXPECT_EQ(Probe(*g, 10)->calls, 1);
  EXPECT_EQ(runtime->CurrentWave, 1);
  // Enter takes the flow by value, yet the count shows up in the test's own variable: copies of a
  // flow share their parameters. That is also why entering with the same flow again gives wave 2.
  EXPECT_EQ(flow.ReadParameter<int>("COUNT_WAVE"), 1);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_TRUE(location->IsWaveActive());
  EXPECT_EQ(drop().currentWaveEscrow, 10);

  // Nothing in this graph ends a wave, so the flag is lowered by hand; otherwise the checks around
  // the pause would see the first wave's value.
  location->SetIsWaveActive(false);
  runtime->Pause();
  Enter(*g, 1, flow);
  Frames(10);
  // The count rises on entry even while paused. Only the activation and the way out wait for the
  // level to run.
  EXPECT_EQ(runtime->CurrentWave, 2);
  EXPECT_EQ(Probe(*g, 10)->calls, 1) << "a paused level holds the wave's start";
  EXPECT_FALSE(location->IsWaveActive());
  runtime->Resume();
  Frames(2);
  EXPECT_EQ(Probe(*g, 10)->calls, 2);
  EXPECT_TRUE(location->IsWaveActive());

  // Another flow counts its own waves.
  Enter(*g, 1, engine::Flow::New());
  Frames(1);
  EXPECT_EQ(runtime->CurrentWave, 1);
}

// With 10 coins, 50 percent gives 15, 33 percent gives 13.3 and so 13, and 0 leaves 10. The escrow
// holds the latest wave's coins and not a sum, or the second round would read 28.
TEST_F(GraphWaves, TheIncomeTalentRaisesTheWaveCoinsRoundedDown) {
  AddAsset("wavekit/income", kit::Asset("TalentIncome", json::object()));
  auto* income = engine().Assets().Load<TalentIncome>("wavekit/income");
  ASSERT_NE(income, nullptr);
  hero->AddAbility(*income, Zolt::Data::AbilityItemID::NONE, false, 0);
  engine::FlowGraph* g = Build({{1, "Zolt.RuntimeFlow.BeginWave", {{"coins", 10}}}}, {});
  for (auto [modifier, coins] : {std::pair{50.0f, 15}, {33.0f, 13}, {0.0f, 10}}) {
    // The modifier is changed on the ability the hero holds, not on the loaded asset.
    hero->HasAbility<TalentIncome>()->modifier = modifier;
    // No frame runs before the check: the escrow is already written when Enter returns.
    Enter(*g, 1, engine::Flow::New());
    EXPECT_EQ(drop().currentWaveEscrow, coins) << "modifier " << modifier;
  }
}

// One row of the table: the state before the wave begins and the level and kills expected after
// it. The name becomes part of the test's name.
struct ExpCase {
  const char* name;
  std::vector<int> thresholds;
  int level, kills;
  int expectedLevel, expectedKills;
};

class GraphWaveExperience : public GraphWaves, public ::testing::WithParamInterface<ExpCase> {};

// The current level is the index of the threshold to meet: with {3, 5}, level 0 needs 3 kills and
// level 1 needs 5. Meeting it raises the level and resets the kills to 0. Four kills at level 0
// change nothing, since the comparison is for equality, and level 2 has no threshold left, so its
// 5 kills stay.
TEST_P(GraphWaveExperience, AWaveBeginsAtTheNextLevelOnlyWhenTheKillsMeetTheThresholdExactly) {
  const ExpCase& c = GetParam();
  runtime->enemiesToLevelUp = c.thresholds;
  runtime->CurrentExpLevel = c.level;
  runtime->SetKilledEnemiesAtWave(c.kills);
  engine::FlowGraph* g = Build({{1, "Zolt.RuntimeFlow.BeginWave"}}, {});
  Enter(*g, 1, engine::Flow::New());
  EXPECT_EQ(runtime->CurrentExpLevel, c.expectedLevel);
  EXPECT_EQ(runtime->KilledEnemiesAtWave(), c.expectedKills);
}

// GoogleTest builds the test names from the last argument, so the case names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Thresholds, GraphWaveExperience,
                         ::testing::Values(ExpCase{"NoThresholds", {}, 0, 0, 0, 0},
                                           ExpCase{"Reached", {3, 5}, 0, 3, 1, 0},
                                           ExpCase{"MoreKillsThanNeeded", {3, 5}, 0, 4, 0, 4},
                                           ExpCase{"SecondLevel", {3, 5}, 1, 5, 2, 0},
                                           ExpCase{"PastTheLastLevel", {3, 5}, 2, 5, 2, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphWaves, ASpawnGroupKeepsTheBegunWavesPaceAndAWaitItsCondition) {
  // Three separate chains share this graph: 1 to 2 to probe 10 for the pace, 3 to probe 11 for the
  // kill wait, and 4 to probe 12 for the timer.
  engine::FlowGraph* g = Build({{1, "Zolt.RuntimeFlow.BeginWave", {{"delaySpawn", 2}}},
                                {2, "Zolt.RuntimeFlow.SpawnGroupEnemy"},
                                {3, "Zolt.RuntimeFlow.Wait", {{"conditiuon", 1}}},
                                {10, "WaveKit.Probe"},
                                {11, "WaveKit.Probe"},
                                {4, "Zolt.RuntimeFlow.Wait", {{"timer", 1.5}}},
                                {12, "WaveKit.Probe"}},
                               {{1, 2}, {2, 10}, {3, 11}, {4, 12}});
  Enter(*g, 1, engine::Flow::New());
  Seconds(1.5);
  EXPECT_EQ(Probe(*g, 10)->calls, 0);
  // 2.1 s have now passed since the wave began, just over its delaySpawn of 2.
  Seconds(0.6);
  EXPECT_EQ(Probe(*g, 10)->calls, 1);

  // Without a begun wave there is no pace to keep, and the level is not stalled.
  Enter(*g, 2, engine::Flow::New());
  Frames(2);
  EXPECT_EQ(Probe(*g, 10)->calls, 2);

  // Nobody alive: the kill wait goes on in the same frame; with a living enemy it polls until the kill.
  Enter(*g, 3, engine::Flow::New());
  EXPECT_EQ(Probe(*g, 11)->calls, 1);
  Enemy* foe = SpawnEnemy(3);
  // The foe is put on the location's list by hand, so that the wait finds a living enemy there.
  location->Enemies().emplace_back(foe);
  Enter(*g, 3, engine::Flow::New());
  Seconds(2.5);
  EXPECT_EQ(Probe(*g, 11)->calls, 1);
  foe->Kill();
  // The wait polls, so the kill is noticed at the next look and not at once; 1.1 s leaves room for
  // that.
  Seconds(1.1);
  EXPECT_EQ(Probe(*g, 11)->calls, 2);

  Enter(*g, 4, engine::Flow::New());
  Seconds(1.3);
  EXPECT_EQ(Probe(*g, 12)->calls, 0);
  // 1.6 s in all, just past the timer of 1.5.
  Seconds(0.3);
  EXPECT_EQ(Probe(*g, 12)->calls, 1);
}

TEST_F(GraphWaves, OverrideNodesPublishThemselvesAndAnswerByKind) {
  engine::FlowGraph* g = Build(
      {{1,
        "Zolt.RuntimeFlow.LayersOverride",
        {{"layersOverrides", json::array({json{{"enemy", 2}, {"layer", 3}}, json{{"enemy", 2}, {"layer", 7}},
                                          json{{"enemy", 0}, {"layer", 0}}})}}},
       {2,
        "Zolt.RuntimeFlow.Modificator",
        {{"enemyModificators",
          json::array(
              {json{{"enemy", 0},
                    {"parametrModificators",
                     json::array({json{{"parametr", static_cast<int>(ParametrType::Health)}, {"value", 99}},
                                  json{{"parametr", static_cast<int>(ParametrType::Health)}, {"value", 5}}})}}})}}},
       {10, "WaveKit.Probe"}},
      {{1, 2}, {2, 10}});
  Enter(*g, 1, engine::Flow::New());
  WaveProbe* probe = Probe(*g, 10);
  ASSERT_EQ(probe->calls, 1) << "both nodes go on at once";
  // Each override node writes a pointer to itself into the flow under its own key, and the second
  // leaves the first one's entry alone. The pointers lead to nodes of the graph, so they are of
  // use only while it is loaded.
  auto* layers = probe->last.ReadParameter<LayersOverride*>("LAYERS_OVERRIDE");
  auto* mod = probe->last.ReadParameter<Modificator*>("MODIFICATOR");
  ASSERT_NE(layers, nullptr);
  ASSERT_NE(mod, nullptr);

  using E = Zolt::Data::EnemyItemID;
  // Starts at a value that no answer gives, so each check shows a real write. A miss sets the
  // layer to 0, where GetLayer answers -1, because 0 is also a layer that an entry can name.
  int layer = -5;
  EXPECT_TRUE(layers->HasLayer(E::BigFighter, layer));
  EXPECT_EQ(layer, 3) << "the first entry of a kind wins";
  EXPECT_FALSE(layers->HasLayer(E::Biker, layer));
  EXPECT_EQ(layer, 0);
  EXPECT_EQ(layers->GetLayer(E::Biker), -1);
  EXPECT_EQ(layers->GetLayer(static_cast<E>(0)), 0);

  Enemy* fighter = SpawnEnemy(3, 60);
  // Kind 0 has two Health entries, 99 and then 5, and ends at 99: the first one counts here too.
  // The other enemy's kind has no entry, so it keeps its 60.
  fighter->Key = static_cast<E>(0);
  Enemy* other = SpawnEnemy(-3, 60);
  other->Key = E::BigFighter;
  mod->Modify(*fighter);
  mod->Modify(*other);
  EXPECT_FLOAT_EQ(fighter->_health.Value(), 99);
  EXPECT_FLOAT_EQ(other->_health.Value(), 60);
}

TEST_F(GraphWaves, TheLastWaveEndsIntoTheResultWithoutBanners) {
  // The link from EndWave to a ResultSequence makes this the last wave; the banner test's graph
  // lacks it. Node 3 is linked to nothing and only supplies a pointer for the flow.
  engine::FlowGraph* g = Build({{1, "Zolt.RuntimeFlow.EndWave"},
                                {2, "Zolt.RuntimeFlow.ResultSequence"},
                                {3, "Zolt.RuntimeFlow.LayersOverride"},
                                {10, "WaveKit.Probe"}},
                               {{1, 2}, {1, 10}});
  // Zero kills meet a threshold of 0 exactly, so a level-up would show if the last wave tested for
  // one.
  runtime->enemiesToLevelUp = {0};
  engine::Flow flow = engine::Flow::New();
  // Planted to show that the ending wave removes the override, so that it does not reach whatever
  // follows in the same flow.
  flow.WriteParameter<LayersOverride*>("LAYERS_OVERRIDE", dynamic_cast<LayersOverride*>(g->FindNode(3)));
  location->SetIsWaveActive(true);
  Enter(*g, 1, flow);
  Frames(1);
  EXPECT_FALSE(location->IsWaveActive());
  EXPECT_TRUE(hero->IsGod);
  EXPECT_EQ(flow.ReadParameter<LayersOverride*>("LAYERS_OVERRIDE"), nullptr);
  EXPECT_EQ(flow.ReadParameter<EndWave*>("END_WAVE"), g->FindNode(1));
  Seconds(3.5);
  EXPECT_EQ(Probe(*g, 10)->calls, 0) << "the hero's exit and 4 s pass first";
  // The length of the hero's exit is not fixed here, so the test steps frame by frame, for at most
  // 1200 frames, until the probe is reached.
  ASSERT_TRUE([&] {
    for (int i = 0; i < 60 * 20 && Probe(*g, 10)->calls == 0; ++i) Frames(1);
    return Probe(*g, 10)->calls == 1;
  }());
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(levelUps, 0) << "no level-up test on the last wave, though the kills meet the threshold";
  EXPECT_TRUE(hero->IsGod);
}

TEST_F(GraphWaves, AWaveEndsWithItsBannerAndAtTheThresholdALevelUpThatATakerFinishes) {
  engine::FlowGraph* g = Build({{1, "Zolt.RuntimeFlow.EndWave"}, {10, "WaveKit.Probe"}}, {{1, 10}});
  Enter(*g, 1, engine::Flow::New());
  Seconds(1.5);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(levelUps, 0);
  EXPECT_EQ(Probe(*g, 10)->calls, 1);
  EXPECT_TRUE(runtime->inputEnabled);

  runtime->enemiesToLevelUp = {2};
  runtime->SetKilledEnemiesAtWave(2);
  EndWave* taken = nullptr;
  // Taking the offer makes the taker responsible for the wave: it goes on only after
  // CompleteLevelUp is called on the offered node.
  EndWave::LevelUpOffered.Add([&](EndWave::LevelUpOffer& offer) {
    offer.taken = true;
    taken = offer.node;
  });
  Enter(*g, 1, engine::Flow::New());
  Seconds(1.1);
  EXPECT_FALSE(runtime->inputEnabled) << "the level-up blocks the hero";
  Seconds(1.5);
  EXPECT_EQ(levelUps, 1);
  ASSERT_EQ(taken, g->FindNode(1));
  // 5.6 s after entry the wave is still held, while the first one, without a level-up, was through
  // within 1.5 s.
  Seconds(3);
  EXPECT_EQ(Probe(*g, 10)->calls, 1) << "a taken level-up holds the wave";

  Zolt::Data::AbilityData record;
  record.Description = "Stronger punches";
  // Gives the input back and passes the record's description to the HUD; the way out still waits
  // for the round trip answered in SetUp.
  taken->CompleteLevelUp(&record);
  Frames(2);
  EXPECT_TRUE(runtime->inputEnabled);
  ASSERT_EQ(described.size(), 1u);
  EXPECT_EQ(described[0], "Stronger punches");
  Seconds(1.5);
  EXPECT_EQ(Probe(*g, 10)->calls, 1) << "the description's round trip passes first";
  Seconds(0.7);
  EXPECT_EQ(Probe(*g, 10)->calls, 2);
}

}  // namespace
