// The first-session branch and the first-fight tutorial on a real level: the first session goes straight on through
// "FTUE" with the input open; on levels 0 and 1 the tutorial slows time while a tutorial enemy winds up, freezes it
// when the enemy strikes, and gives time back over half a second of real time when the player taps that side.
#include "flow/ftue.hpp"

#include "combat/character.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/core/find.hpp"
#include "engine/core/time.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/sequence_hud.hpp"
#include "foundation/time_manager.hpp"
#include "level_fixture.hpp"
#include "save/inventory.hpp"

namespace levelkit {
namespace {

using Zolt::RuntimeFlow::SequenceHud;
using FTUEState = InventoryRecords::FTUEState;

class FirstSession : public LevelFlowTest {
 protected:
  void SetUp() override {
    LevelFlowTest::SetUp();
    extraNodes =
        json::array({json{{"id", 11}, {"type", "Zolt.RuntimeFlow.FTUE"}, {"fields", {{"wait", 0.5}}}},
                     json{{"id", 12}, {"type", "LevelKit.FlowProbe"}}, json{{"id", 13}, {"type", "LevelKit.FlowProbe"}},
                     json{{"id", 14}, {"type", "LevelKit.FlowProbe"}}});
    extraConnections = json::array({json{{"from", 2}, {"out", "Out"}, {"to", 11}, {"in", "In"}},
                                    json{{"from", 11}, {"out", "FTUE"}, {"to", 12}, {"in", "In"}},
                                    json{{"from", 11}, {"out", "Normal"}, {"to", 13}, {"in", "In"}},
                                    json{{"from", 11}, {"out", "Hard"}, {"to", 14}, {"in", "In"}}});
    SequenceHud::ControlsHighlight.Add(
        [this](const SequenceHud::Highlight& h) { highlights.push_back(h.direction.x); });
    SequenceHud::ControlsButtonsOff.Add([this] { ++buttonsOff; });
  }
  void TearDown() override {
    SequenceHud::ControlsHighlight.Clear();
    SequenceHud::ControlsButtonsOff.Clear();
    LevelFlowTest::TearDown();
  }
  void Begin(FTUEState state, int level) {
    inventory().ftueState = state;
    inventory().ftueState.Save();
    inventory().ftueStages.Value().firstTutorial = false;
    inventory().ftueStages.Save();
    completionLevel = level;
    while (static_cast<int>(levels.size()) <= level) {
      json copy = levels[0];
      copy["levelIndex"] = static_cast<int>(levels.size());
      levels.push_back(copy);
    }
    StartLevel();
    probes = location->GetAllNodesOfType<FlowProbe>();
  }
  // A later session goes on through "Normal" after 0.2 s of game time.
  void ExpectNormal(bool tutorial) {
    const double started = engine::Time::time;
    ASSERT_TRUE(DriveUntil([&] { return Out(1)->calls > 0; }, 5));
    EXPECT_GE(engine::Time::time - started, 0.2 - 1e-3);
    EXPECT_EQ(Out(0)->calls, 0);
    EXPECT_EQ(Tutorial() != nullptr, tutorial);
    EXPECT_EQ(buttonsOff, 0);
  }
  FlowProbe* Out(int i) { return probes[3 + i]; }  // FTUE, Normal, Hard
  engine::GameObject* Tutorial() { return engine::GameObject::Find("[FTUE]"); }
  float TutorialScale() { return TimeManager::Instance()->GetTimeScale(Zolt::FTUEGame::kOwner); }

  std::vector<FlowProbe*> probes;
  std::vector<int> highlights;
  int buttonsOff = 0;
};

TEST_F(FirstSession, TheFirstSessionGoesOnThroughFtueWithTheInputOpen) {
  Begin(FTUEState::FIRST_SESSION, 0);
  ASSERT_TRUE(DriveUntil([&] { return Out(0)->calls > 0; }, 5));
  EXPECT_EQ(Out(1)->calls + Out(2)->calls, 0);
  EXPECT_TRUE(runtime->inputEnabled);
  EXPECT_FALSE(runtime->IsMuteRuntimeSound);
  EXPECT_EQ(inputAllowed.back(), true);
  ASSERT_NE(Tutorial(), nullptr);
  EXPECT_EQ(buttonsOff, 1);
}

TEST_F(FirstSession, ALaterSessionOnLevelOneGoesOnNormallyWithTheTutorial) {
  Begin(FTUEState::NONE, 1);
  ExpectNormal(true);
}

TEST_F(FirstSession, ALaterSessionOnLevelTwoHasNoTutorial) {
  Begin(FTUEState::NONE, 2);
  ExpectNormal(false);
}

TEST_F(FirstSession, AStrikingTutorialEnemyFreezesTheGameUntilItsSideIsTapped) {
  Begin(FTUEState::FIRST_SESSION, 0);
  ASSERT_TRUE(DriveUntil([&] { return location->IsWaveActive() && location->Enemies().size() == 2; }, 5));
  auto* game = Tutorial()->GetComponent<Zolt::FTUEGame>();
  ASSERT_NE(game, nullptr);
  // No taps: the enemies walk up, wind up and strike.
  bool slowed = false;
  const double start = engine::Time::unscaledTime;
  while (TutorialScale() > 0 && engine::Time::unscaledTime - start < 40) {
    Frames(1);
    const float s = TutorialScale();
    if (s < 1 && s >= 0.2f - 1e-4f) slowed = true;
  }
  ASSERT_FLOAT_EQ(TutorialScale(), 0);
  EXPECT_TRUE(slowed) << "time eases toward 0.2 during the wind-up first";
  Enemy* striker = nullptr;
  int side = 0;
  for (auto [enemy, dir] : {std::pair{game->leftEnemy.Get(), -1}, std::pair{game->rightEnemy.Get(), 1}})
    if (enemy && enemy->AI()->AIState() == AI::State::Attack) {
      striker = enemy;
      side = dir;
    }
  ASSERT_NE(striker, nullptr);
  // The controls point at one side at a time: the other side's hint waits for that side's tap.
  ASSERT_FALSE(highlights.empty());
  EXPECT_EQ(std::count(highlights.begin(), highlights.end(), highlights.front()), static_cast<long>(highlights.size()));
  const float heroHealth = Hero()->_health.CurrentValue();
  RealSeconds(2);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0);
  EXPECT_FLOAT_EQ(Hero()->_health.CurrentValue(), heroHealth) << "the strike hangs in the air";

  SequenceHud::ControlsTapped.Invoke(engine::Vec2Int(side, 0));
  RealSeconds(0.25);
  EXPECT_NEAR(TutorialScale(), 0.5f, 0.06f);
  // The other side's enemy still holds the shared time until its side is tapped too.
  SequenceHud::ControlsTapped.Invoke(engine::Vec2Int(-side, 0));
  RealSeconds(0.6);
  EXPECT_FLOAT_EQ(TutorialScale(), 1);
  RealSeconds(2);
  EXPECT_FLOAT_EQ(TutorialScale(), 1);
}

}  // namespace
}  // namespace levelkit
