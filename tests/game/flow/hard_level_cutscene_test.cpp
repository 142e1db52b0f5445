// The sparring lobby of hard levels and the talent cutscene on a real level: which dummies appear, how Play knocks
// them out, what the blast of a bought talent reaches, and where each node leaves.
#include "flow/hard_level_cutscene.hpp"

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "enemies/enemy.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "level_fixture.hpp"

namespace levelkit {
namespace {

using Zolt::RuntimeFlow::HardLevelCutscene;
using Zolt::RuntimeFlow::TalentWidgetHooks;

// One entry of the lobby's enemies list. Anchors 0 and 1 are the two sides of the hero, and 2 is
// the top container, for which no dummy appears.
json Dummy(int anchor, float x) { return json{{"anchor", anchor}, {"point", json::array({x, 0})}, {"key", 0}}; }

// Adds the sparring node to the base fixture's level graph, with one probe behind each of its two
// exits.
class Sparring : public LevelFlowTest {
 protected:
  void SetUp() override {
    LevelFlowTest::SetUp();
    // The level script idles, so only the lobby places enemies.
    levels[0]["IsHard"] = true;
    // One wave without enemies whose only command waits 1000 s, far longer than a test here runs,
    // so the script neither spawns nor ends the level.
    levels[0]["waves"] =
        json::array({json{{"waveIndex", 0}, {"enemiesOnLevel", 0}, {"commands", json::array({WaitSeconds(1000)})}}});
  }
  // Call it once, before Enter: it extends the graph, starts the level and waits until the hero
  // has landed.
  void Begin(json dummies, float waitFight = 1) {
    extraNodes = json::array(
        {json{{"id", 15},
              {"type", "Zolt.RuntimeFlow.HardLevelCutscene"},
              {"fields", {{"enemies", std::move(dummies)}, {"waitFight", waitFight}, {"forceMultiply", 10}}}},
         json{{"id", 16}, {"type", "LevelKit.FlowProbe"}}, json{{"id", 17}, {"type", "LevelKit.FlowProbe"}}});
    extraConnections = json::array({json{{"from", 6}, {"out", "Out"}, {"to", 15}, {"in", "Start"}},
                                    json{{"from", 15}, {"out", "Out"}, {"to", 16}, {"in", "In"}},
                                    json{{"from", 15}, {"out", "TalentOut"}, {"to", 17}, {"in", "In"}}});
    // The extra nodes and connections must be complete by now, since the level's graph is made
    // from them.
    StartLevel();
    node = location->GetAllNodesOfType<HardLevelCutscene>()[0];
    // The base fixture's graph has three probes of its own, so index 3 is node 16 behind "Out" and
    // index 4 is node 17 behind "TalentOut".
    out = location->GetAllNodesOfType<FlowProbe>()[3];
    ASSERT_TRUE(DriveUntil([&] { return Hero() != nullptr && !Hero()->IsLanding; }, 3));
    RealSeconds(0.3);
  }
  // Starts the lobby through its second input, "BeginScene"; the level graph itself is connected
  // to "Start".
  void Enter() { node->FindFlowInput("BeginScene")->Invoke(engine::Flow::New()); }
  // Counts the whole enemy list, including an enemy that the test placed itself. AliveEnemies is
  // the one to ask about knockouts.
  int Dummies() const { return static_cast<int>(location->Enemies().size()); }

  HardLevelCutscene* node = nullptr;
  FlowProbe* out = nullptr;
};

TEST_F(Sparring, DummiesStandOnlyOnEmptySidesAndStayUnhurtWhileTheHeroShadowBoxes) {
  Begin(json::array({Dummy(0, 2), Dummy(1, 2), Dummy(2, 2)}));
  Enter();
  ASSERT_EQ(Dummies(), 2) << "the top container places nobody";
  for (const auto& e : location->Enemies()) EXPECT_TRUE(e->IsGod);
  EXPECT_TRUE(Hero()->IsGod);
  // Well past the waitFight of 1 s, so the node is now waiting for Play and the hero has been
  // boxing beside the dummies.
  RealSeconds(4);
  EXPECT_TRUE(node->IsWaitStart());
  EXPECT_EQ(AliveEnemies(), 2);
  EXPECT_EQ(out->calls, 0);
  // Dummies are no enemies of the script: the key and token lottery does not count them.
  EXPECT_EQ(location->enemyCounter, 2);
  EXPECT_EQ(location->spawnedCounter, 0);

  // Play in the middle of the shadow-boxing: the lobby took UI input, and the dummies go down.
  ASSERT_FALSE(inputAllowed.empty());
  EXPECT_TRUE(inputAllowed.back()) << "the Play button takes taps";
  runtime->Play();
  ASSERT_TRUE(DriveUntil([&] { return out->calls > 0; }, 20));
  EXPECT_EQ(AliveEnemies(), 0);
}

TEST_F(Sparring, ASideThatAlreadyHoldsAnEnemyGetsNoDummy) {
  Begin(json::array({Dummy(0, 2), Dummy(1, 2)}));
  const float x = Hero()->transform().position().x;
  // Stands 1.5 to the hero's left before the lobby opens, so that side is already taken when the
  // dummies are placed.
  location->CreateEnemy(static_cast<Zolt::Data::EnemyItemID>(0), engine::Vec3(x - 1.5f, 0, 0), -1, nullptr, false, "");
  Frames(2);
  Enter();
  ASSERT_EQ(Dummies(), 2);
  // New enemies go to the end of the list: index 0 is the one placed above and index 1 the
  // lobby's.
  EXPECT_GT(location->Enemies()[1]->Position().x, x) << "only the right-hand dummy was added";
}

TEST_F(Sparring, PlayDuringTheFirstWaitKnocksTheDummiesOutAndHandsTheHeroItsFight) {
  Begin(json::array({Dummy(0, 2), Dummy(1, 2)}), 1);
  Enter();
  // Switched off by hand so that the check at the end shows the node switching it on again.
  runtime->inputEnabled = false;
  // No time passes between Enter and Play, so the call falls into the first wait of 1 s.
  runtime->Play();
  ASSERT_TRUE(DriveUntil([&] { return out->calls > 0; }, 20));
  EXPECT_EQ(AliveEnemies(), 0);
  EXPECT_EQ(out->calls, 1);
  // The node was given a forceMultiply of 10 for the knockout; by the time it leaves, the hero
  // must be back at 1, or the real fight would keep the stronger blows.
  EXPECT_FLOAT_EQ(Hero()->ForceMultiply, 1);
  EXPECT_TRUE(runtime->inputEnabled);
  EXPECT_FALSE(runtime->IsMuteRuntimeSound);
  ASSERT_FALSE(inputAllowed.empty());
  EXPECT_TRUE(inputAllowed.back());
}

TEST_F(Sparring, WithoutDummiesPlayGoesOnAtOnceAndATalentLeavesThroughTalentOut) {
  Begin(json::array());
  Enter();
  runtime->Play();
  RealSeconds(1.2);
  EXPECT_EQ(out->calls, 1) << "no enemy to knock out";

  Enter();
  // Called directly instead of through a port. It stops the sparring and leaves within the call,
  // so the probe is checked without running a frame.
  node->TalentOut();
  EXPECT_EQ(location->GetAllNodesOfType<FlowProbe>()[4]->calls, 1);
  RealSeconds(3);
  // The one call comes from the first round above.
  EXPECT_EQ(out->calls, 1) << "the stopped sparring does not go on";
}

// Runs the talent cutscene on a level whose script idles. Nothing in the graph leads to the
// cutscene node, so it starts only when Run invokes it.
class TalentBlast : public LevelFlowTest {
 protected:
  void SetUp() override {
    LevelFlowTest::SetUp();
    levels[0]["waves"] =
        json::array({json{{"waveIndex", 0}, {"enemiesOnLevel", 0}, {"commands", json::array({WaitSeconds(1000)})}}});
    TalentWidgetHooks::PillarWanted.Add([this] { ++pillars; });
  }
  void TearDown() override {
    // The handler captures this fixture and the hook outlives it, so it has to go before the next
    // test.
    TalentWidgetHooks::PillarWanted.Clear();
    LevelFlowTest::TearDown();
  }
  void Begin() {
    extraNodes = json::array({json{{"id", 15},
                                   {"type", "Zolt.RuntimeFlow.TalentCutscene"},
                                   {"fields", {{"explosionRadius", 5}, {"forceMultiplier", 5}}}},
                              json{{"id", 16}, {"type", "LevelKit.FlowProbe"}},
                              json{{"id", 17}, {"type", "LevelKit.FlowProbe"}}});
    extraConnections = json::array({json{{"from", 15}, {"out", "CutsceneOut"}, {"to", 16}, {"in", "In"}},
                                    json{{"from", 15}, {"out", "HardLevelOut"}, {"to", 17}, {"in", "In"}}});
    StartLevel();
    ASSERT_TRUE(DriveUntil([&] { return Hero() != nullptr && !Hero()->IsLanding; }, 3));
    RealSeconds(0.3);
  }
  // Puts an enemy at an offset from the hero. It is invulnerable, so a death in these tests also
  // shows that the blast lifted that protection. Call it after Begin, which brings the hero.
  Enemy* Place(float dx, float y, float z) {
    const engine::Vec3 at = Hero()->transform().position() + engine::Vec3(dx, y, z);
    Enemy* e = location->CreateEnemy(static_cast<Zolt::Data::EnemyItemID>(0), at, -1, nullptr, false, "");
    e->FactorDeltaTime = 0;  // they stand where they were put
    e->IsGod = true;
    return e;
  }
  void Run() {
    // Raised as for a running upgrade, so that a test can see the cutscene lower it.
    TalentWidgetHooks::talentUpgradeInProgress = true;
    location->GetAllNodesOfType<Zolt::RuntimeFlow::TalentCutscene>()[0]->FindFlowInput("Start")->Invoke(
        engine::Flow::New());
  }
  // 0 is the probe behind "CutsceneOut" and 1 the one behind "HardLevelOut"; the first three
  // probes are the base graph's.
  FlowProbe* Out(int i) { return location->GetAllNodesOfType<FlowProbe>()[static_cast<size_t>(3 + i)]; }
  int pillars = 0;
};

TEST_F(TalentBlast, KillsEveryoneWithinTheHorizontalRadiusWhateverTheirHeightOrDepth) {
  Begin();
  // The explosionRadius is 5, so 4.98 lies just inside it and the 5.4 of the third enemy just
  // outside.
  Enemy* edge = Place(4.98f, 0, 0);
  Enemy* high = Place(-3, 2, 3);
  Enemy* far = Place(5.4f, 0, 0);
  Run();
  // Holds only if something was recorded and the last entry is false; the test for empty comes
  // first and guards back().
  EXPECT_FALSE(inputAllowed.empty() || inputAllowed.back()) << "UI input is blocked for the blast";
  RealSeconds(0.4);
  EXPECT_EQ(pillars, 0) << "the pillar waits its delay";
  // The pillar is due between 0.4 s and 0.6 s after the start, and by 1 s the blast has struck and
  // the node has left.
  RealSeconds(0.2);
  EXPECT_EQ(pillars, 1);
  RealSeconds(0.4);
  EXPECT_TRUE(edge->IsDead());
  EXPECT_TRUE(high->IsDead()) << "invulnerable before, the blast makes it vulnerable";
  EXPECT_FALSE(far->IsDead());
  EXPECT_EQ(Out(0)->calls, 1) << "CutsceneOut on a normal level";
  EXPECT_EQ(Out(1)->calls, 0);
  EXPECT_FALSE(TalentWidgetHooks::talentUpgradeInProgress);
  EXPECT_TRUE(inputAllowed.back());
}

TEST_F(TalentBlast, OnAHardLevelItLeavesThroughHardLevelOut) {
  // Has to come before Begin, which starts the level from this data.
  levels[0]["IsHard"] = true;
  Begin();
  Run();
  RealSeconds(1.2);
  EXPECT_EQ(Out(1)->calls, 1);
  EXPECT_EQ(Out(0)->calls, 0);
}

}  // namespace
}  // namespace levelkit
