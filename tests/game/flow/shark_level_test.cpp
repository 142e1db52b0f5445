// The shark-head boss's first level of the shipped progression, played from the lobby: won by a tapping hero, lost by
// one left alone, and the hero is never left locked once the boss has come up.
#include <algorithm>

#include "../kit/shipped_level_fixture.hpp"
#include "combat/character.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::UI::Composition;

constexpr int kSharkLevel = 15;  // index in the shipped progression

class ShippedSharkLevel : public ShippedLevelTest {
 protected:
  void StartLevel() {
    Seed("COMPLETION", "{\"level\":" + std::to_string(kSharkLevel) +
                           ",\"wave\":0,\"superPunchFill\":0.0,\"lastUnlockedLocation\":1}");
    Seed("FTUE_STATE", "99");
    Seed("FTUE_STAGES", R"({"firstTutorial":true,"laboratoryButton":true})");
    Boot();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10));
    RealSeconds(1.5);
    ASSERT_TRUE(TapButton("PlayWidget/Button"));
  }
};

TEST_F(ShippedSharkLevel, ATappingHeroWins) {
  StartLevel();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_WIN_RESULT; }, 400, true))
      << "taps " << taps << ", enemies alive " << AliveEnemies() << Problems();
  EXPECT_EQ(std::count(compositions.begin(), compositions.end(), Composition::GAME_DEFEAT_RESULT), 0);
  EXPECT_EQ(CompletionLevel(), kSharkLevel + 1);
}

TEST_F(ShippedSharkLevel, APassiveHeroLoses) {
  StartLevel();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_DEFEAT_RESULT; }, 300))
      << "alive enemies " << AliveEnemies() << Problems();
  ASSERT_NE(Hero(), nullptr);
  EXPECT_TRUE(Hero()->IsDead());
  EXPECT_EQ(CompletionLevel(), kSharkLevel);
}

}  // namespace
}  // namespace shippedlevel
