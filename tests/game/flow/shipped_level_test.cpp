// The shipped project played as a player meets it: the loading screen, then "Menu", whose level graph, HUD and
// screens carry one level to its result and the next level after it.
#include <algorithm>

#include "../kit/shipped_level_fixture.hpp"
#include "combat/character.hpp"
#include "data/db.hpp"
#include "flow/loading_screen.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::UI::Composition;

// Whether `want` appears in `seen` in this order, other entries allowed between.
bool InOrder(const std::vector<Composition>& seen, const std::vector<Composition>& want) {
  auto it = seen.begin();
  for (Composition c : want) {
    it = std::find(it, seen.end(), c);
    if (it == seen.end()) return false;
    ++it;
  }
  return true;
}

int Waves(int level) {
  return static_cast<int>(Zolt::Data::DB::Instance()->progression()->GetLevel(level).waves.size());
}

class ShippedLevel : public ShippedLevelTest {
 protected:
  // From the boot to the settled result composition of the first level, tapping the enemies.
  void WinTheFirstLevel() {
    Boot();
    ASSERT_EQ(ActiveScene(), "Loading");
    RealSeconds(1);
    EXPECT_FALSE(Zolt::Loading::LoadingScreen::FadingEnd) << "the loading screen holds the level's start";
    EXPECT_EQ(Hero(), nullptr) << "no hero while the loading screen holds";
    ASSERT_TRUE(RunUntil([] { return Zolt::Loading::LoadingScreen::FadingEnd; }, 5));
    EXPECT_GE(engine::Time::realtimeAsDouble, 3.3 - 0.05) << "a hold of 3 s and a fade of 0.3 s";
    Step();
    EXPECT_EQ(ActiveScene(), "Menu");
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_WIN_RESULT; }, 240, true))
        << "taps " << taps << ", enemies alive " << AliveEnemies() << Problems();
  }
};

TEST_F(ShippedLevel, AFreshStoreWinsTheFirstLevelAndHoldsTheNext) {
  WinTheFirstLevel();
  EXPECT_EQ(scenes.front(), "Loading");
  EXPECT_EQ(scenes.back(), "Menu");
  EXPECT_TRUE(InOrder(compositions,
                      {Composition::GAME_HUD_MAIN, Composition::GAME_ONLY_MONEY_COUNTER, Composition::GAME_WIN_RESULT}))
      << "HUD, the money counter at a wave's end, then the win result";
  EXPECT_EQ(std::count(compositions.begin(), compositions.end(), Composition::GAME_DEFEAT_RESULT), 0);
  // The counter fills one slot per wave, one after another.
  std::vector<int> counted;
  for (int n = 0; n <= Waves(0); ++n) counted.push_back(n);
  EXPECT_EQ(wavesPassed, counted);
  EXPECT_EQ(CompletionLevel(), 1);
  EXPECT_NE(Saved("COMPLETION").find("\"level\":1"), std::string::npos) << Saved("COMPLETION");
  RealSeconds(5);
  EXPECT_EQ(CompletionLevel(), 1) << "the result holds the next level";
  EXPECT_EQ(Problems(), "") << "nothing on the level's way warns";
  EXPECT_NE(Saved("COMPLETION").find("\"level\":1"), std::string::npos) << Saved("COMPLETION");
}

TEST_F(ShippedLevel, TheFirstFightWaitsForItsFirstTapWithoutFaults) {
  Boot();
  // Enemies come from the right, then from the left; nobody taps.
  ASSERT_TRUE(RunUntil([] { return engine::Time::timeScale == 0; }, 30)) << "the tutorial freezes on the strike";
  RealSeconds(10);
  EXPECT_EQ(Problems(), "") << "one side is pointed at until its tap";
  ASSERT_NE(Hero(), nullptr);
  EXPECT_FALSE(Hero()->IsDead());
  EXPECT_EQ(CurrentComposition(), Composition::GAME_HUD_MAIN);
  // The first tap toward the striking enemy lets time run again.
  TapAt(ControlsPoint(1));
  RealSeconds(0.5);
  EXPECT_GT(engine::Time::timeScale, 0.f);
}

TEST_F(ShippedLevel, AHeroLeftAloneLosesALaterLevel) {
  Seed("COMPLETION", R"({"level":3,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
  Seed("FTUE_STATE", "99");
  // The back-dash lesson of this level's big thug would hold its swing for the tap nobody makes.
  Seed("FTUE_STAGES", R"({"firstTutorial":true,"backdash":true})");
  Boot();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10))
      << "outside the first session the level waits in the lobby";
  RealSeconds(1.5);
  EXPECT_EQ(AliveEnemies(), 0) << "nothing spawns before Play";
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_DEFEAT_RESULT; }, 180))
      << "alive enemies " << AliveEnemies() << Problems();
  EXPECT_TRUE(
      InOrder(compositions, {Composition::META_MAIN, Composition::GAME_HUD_MAIN, Composition::GAME_DEFEAT_RESULT}));
  EXPECT_EQ(std::count(compositions.begin(), compositions.end(), Composition::GAME_WIN_RESULT), 0);
  ASSERT_NE(Hero(), nullptr);
  EXPECT_TRUE(Hero()->IsDead());
  EXPECT_EQ(CompletionLevel(), 3) << "a lost level is played again";
}

TEST_F(ShippedLevel, TheNextLevelStartsFromTheLobbyAfterTheWin) {
  WinTheFirstLevel();
  // The win screen's way on without a video, once its counters have counted and its buttons came in; the menu
  // reloads with the next level.
  RealSeconds(3);
  ASSERT_TRUE(RunUntil([this] { return TapButton("NoThanks"); }, 20)) << "the win screen offers a way on";
  ASSERT_TRUE(RunUntil([this] { return std::count(loads.begin(), loads.end(), "Menu") == 2; }, 20)) << Problems();
  const size_t before = compositions.size();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10))
      << "after the first session the level waits in the lobby";
  EXPECT_EQ(AliveEnemies(), 0);
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_WIN_RESULT; }, 240, true))
      << "taps " << taps << ", enemies alive " << AliveEnemies() << Problems();
  const std::vector<Composition> second(compositions.begin() + static_cast<long>(before), compositions.end());
  EXPECT_TRUE(InOrder(second, {Composition::META_MAIN, Composition::GAME_HUD_MAIN, Composition::GAME_ONLY_MONEY_COUNTER,
                               Composition::GAME_WIN_RESULT}));
  EXPECT_EQ(CompletionLevel(), 2);
  EXPECT_EQ(Problems(), "") << "nothing on the way through the lobby warns";
}

}  // namespace
}  // namespace shippedlevel
