// The lobby node on a real level: the hero waits in its menu idle until Play, then gets its powers and the input and
// goes on through "Out" still invulnerable; a talent upgrade leaves through "TalentOut" and comes back to wait again.
#include "flow/cutscene.hpp"

#include "combat/character.hpp"
#include "engine/core/time.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "level_fixture.hpp"
#include "save/inventory.hpp"

namespace levelkit {
namespace {

using Zolt::RuntimeFlow::Cutscene;

class Lobby : public LevelFlowTest {
 protected:
  // Only describes the added nodes; StartLevel() in Begin() builds the level from them. Node 15 is
  // the lobby, and 16, 17 and 18 count the calls that leave through each of its exits.
  void SetUp() override {
    LevelFlowTest::SetUp();
    extraNodes =
        json::array({json{{"id", 15}, {"type", "Zolt.RuntimeFlow.Cutscene"}, {"fields", {{"waitFight", 1}}}},
                     json{{"id", 16}, {"type", "LevelKit.FlowProbe"}}, json{{"id", 17}, {"type", "LevelKit.FlowProbe"}},
                     json{{"id", 18}, {"type", "LevelKit.FlowProbe"}}});
  }
  // Reads hard while wiring the entry port, so a test has to set it before calling this. It
  // returns once the hero has landed, plus half a second for the lobby to settle into waiting.
  void Begin() {
    extraConnections =
        json::array({json{{"from", 2}, {"out", "Out"}, {"to", 15}, {"in", hard ? "BeginHardScene" : "BeginScene"}},
                     json{{"from", 6}, {"out", "Out"}, {"to", 15}, {"in", "Start"}},
                     json{{"from", 15}, {"out", "Out"}, {"to", 16}, {"in", "In"}},
                     json{{"from", 15}, {"out", "TalentOut"}, {"to", 17}, {"in", "In"}},
                     json{{"from", 15}, {"out", "HardOut"}, {"to", 18}, {"in", "In"}}});
    StartLevel();
    auto probes = location->GetAllNodesOfType<FlowProbe>();
    // The added probes start at index 3, after three that the base level already has, and follow
    // the order of their ids: 16, 17, 18.
    out = probes[3];
    talentOut = probes[4];
    hardOut = probes[5];
    node = location->GetAllNodesOfType<Cutscene>()[0];
    ASSERT_TRUE(DriveUntil([&] { return Hero() != nullptr && !Hero()->IsLanding; }, 3));
    RealSeconds(0.5);
  }
  bool hard = false;
  FlowProbe *out = nullptr, *talentOut = nullptr, *hardOut = nullptr;
  Cutscene* node = nullptr;
};

TEST_F(Lobby, TheHeroWaitsForPlayThenGoesOnInvulnerableWithTheInputOpen) {
  Begin();
  // Long enough to show that the lobby does not leave by itself without Play.
  RealSeconds(3);
  EXPECT_TRUE(node->IsWaitStart());
  EXPECT_EQ(out->calls, 0);
  EXPECT_TRUE(Hero()->IsGod);
  runtime->Play();
  ASSERT_TRUE(DriveUntil([&] { return out->calls > 0; }, 3));
  EXPECT_EQ(out->calls, 1);
  EXPECT_TRUE(runtime->inputEnabled);
  EXPECT_FALSE(runtime->IsMuteRuntimeSound);
  EXPECT_TRUE(Hero()->IsGod) << "the first wave makes the hero vulnerable, not the lobby";
  EXPECT_EQ(talentOut->calls + hardOut->calls, 0);
}

TEST_F(Lobby, ATalentLeavesTheLobbyAndItsReturnWaitsForPlayAgain) {
  Begin();
  // Called on the node directly, and the exit fires within the call, so no frames are driven
  // before the count is read. Play afterwards has to leave "Out" untouched.
  node->TalentOut();
  EXPECT_EQ(talentOut->calls, 1);
  runtime->Play();
  RealSeconds(2);
  EXPECT_EQ(out->calls, 0) << "the stopped lobby does not go on";
}

TEST_F(Lobby, TheHardLobbyLeavesThroughHardOutAfterPlay) {
  hard = true;
  Begin();
  RealSeconds(1.5);
  // Zero before Play shows that the hard scene waits too, so the later call is Play's doing.
  EXPECT_EQ(hardOut->calls, 0);
  runtime->Play();
  ASSERT_TRUE(DriveUntil([&] { return hardOut->calls > 0; }, 2));
  EXPECT_EQ(out->calls, 0);
  // The hard pose must be dropped on leaving. A hero without an animator passes as well.
  EXPECT_FALSE(Hero()->animator() && Hero()->animator()->GetBool("IsHard"));
}

}  // namespace
}  // namespace levelkit
