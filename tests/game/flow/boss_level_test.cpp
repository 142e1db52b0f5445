// The shipped boss levels, played from the lobby as a player meets them: the bandits' leader's level is won by a
// tapping hero and lost by one left alone.
#include <algorithm>

#include "../kit/shipped_level_fixture.hpp"
#include "combat/character.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::UI::Composition;

struct BossLevel {
  const char* name;
  int level;  // index in the shipped progression
};

class ShippedBossLevel : public ShippedLevelTest, public ::testing::WithParamInterface<BossLevel> {
 protected:
  void StartLevel() {
    Seed("COMPLETION", "{\"level\":" + std::to_string(GetParam().level) +
                           ",\"wave\":0,\"superPunchFill\":0.0,\"lastUnlockedLocation\":0}");
    Seed("FTUE_STATE", "99");
    Seed("FTUE_STAGES", R"({"firstTutorial":true,"laboratoryButton":true})");
    // claimed, so that the first tap on the play button plays instead of collecting a quest reward
    Seed(
        "questRewards",
        R"(["quest_the_1st_meeting_reward","quest_falling_star_reward","quest_grenade_thrower_reward","quest_bandits_vault_reward","quest_king_of_thieves_reward"])");
    Boot();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10));
    RealSeconds(1.5);
    ASSERT_TRUE(TapButton("PlayWidget/Button"));
  }
};

TEST_P(ShippedBossLevel, ATappingHeroWins) {
  StartLevel();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_WIN_RESULT; }, 400, true))
      << "taps " << taps << ", enemies alive " << AliveEnemies() << Problems();
  EXPECT_EQ(std::count(compositions.begin(), compositions.end(), Composition::GAME_DEFEAT_RESULT), 0);
  EXPECT_EQ(CompletionLevel(), GetParam().level + 1);
}

TEST_P(ShippedBossLevel, APassiveHeroLoses) {
  StartLevel();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_DEFEAT_RESULT; }, 300))
      << "alive enemies " << AliveEnemies() << Problems();
  ASSERT_NE(Hero(), nullptr);
  EXPECT_TRUE(Hero()->IsDead());
  EXPECT_EQ(CompletionLevel(), GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedBossLevel, ::testing::Values(BossLevel{"BanditsLeader", 7}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shippedlevel
