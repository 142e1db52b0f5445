// A level played through its graph: the launch, the hero's landing, the waves of the level script with their spawn,
// waits and end-of-wave steps, and the level's end, driven frame by frame with taps on the hero.
#include <cmath>

#include "combat/character.hpp"
#include "combat/drop.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/core/time.hpp"
#include "engine/serial/serial.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/spawn_character.hpp"
#include "foundation/time_manager.hpp"
#include "level_fixture.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/talents.hpp"
#include "save/inventory.hpp"

namespace levelkit {
namespace {

using Zolt::UI::Composition;

TEST_F(LevelFlowTest, LaunchFiresAfterHalfASecondOfRealTimeAlsoAtTimeScaleZero) {
  TimeManager::Instance()->SetTimeScale("test", 0);
  StartLevel();
  EXPECT_EQ(inputAllowed, std::vector<bool>{false});  // the launch closes the UI's input first
  RealSeconds(0.45);
  EXPECT_EQ(Hero(), nullptr);
  RealSeconds(0.1);
  ASSERT_NE(Hero(), nullptr);
  // Frozen time holds the landing: the hero hangs at the left edge, high above the ground.
  EXPECT_GT(Hero()->transform().position().y, 10);
}

TEST_F(LevelFlowTest, TwoWavesPlayToTheEndOfTheLevel) {
  StartLevel();
  RealSeconds(0.55);
  Character* hero = Hero();
  ASSERT_NE(hero, nullptr);
  // The hero swoops down onto the spawn point in 0.35 s.
  Seconds(0.4);
  EXPECT_NEAR(hero->transform().position().x, 5, 1e-3);
  EXPECT_NEAR(hero->transform().position().y, 0, 1e-3);
  EXPECT_TRUE(hero->IsLanding);
  EXPECT_FALSE(runtime->inputEnabled);
  EXPECT_EQ(wavesSet, std::vector<int>{2});

  // The first wave comes from both screen edges, two units beyond them.
  ASSERT_TRUE(DriveUntil([&] { return location->Enemies().size() == 2; }, 2));
  EXPECT_EQ(runtime->CurrentWave, 0);
  EXPECT_EQ(drop().currentWaveEscrow, 10);
  EXPECT_TRUE(location->IsWaveActive());
  EXPECT_TRUE(hero->_superPunchMeter->interactable);
  const float right = location->Space().FromSpace(engine::Vec2(2, 0), Zolt::RuntimeFlow::ScreenSpaceAnchor::Right).x;
  const float left = location->Space().FromSpace(engine::Vec2(2, 0), Zolt::RuntimeFlow::ScreenSpaceAnchor::Left).x;
  EXPECT_NEAR(location->Enemies()[0]->Position().x, right, 0.5);
  EXPECT_NEAR(location->Enemies()[1]->Position().x, left, 0.5);
  EXPECT_GT(right, 5);
  EXPECT_LT(left, 5);

  // The kill wait notices the cleared wave within a second, and the wave ends at once.
  ASSERT_TRUE(DriveUntil([&] { return AliveEnemies() == 0; }));
  const double cleared = engine::Time::unscaledTime;
  EXPECT_EQ(runtime->CurrentEnemies, 0);
  EXPECT_EQ(runtime->KilledEnemiesAtWave(), 2);
  ASSERT_TRUE(DriveUntil([&] { return indicator.size() >= 2; }, 2));
  EXPECT_LE(engine::Time::unscaledTime - cleared, 1.05);
  EXPECT_FALSE(location->IsWaveActive());
  EXPECT_FALSE(hero->_superPunchMeter->interactable);
  EXPECT_TRUE(hero->IsGod);
  // A middle wave: its coins are collected at once, and input opens after the bonus delay and the break.
  EXPECT_EQ(drop().sessionEscrow, 10);
  ASSERT_TRUE(DriveUntil([&] { return inputAllowed.size() >= 2; }, 5));
  EXPECT_GE(engine::Time::unscaledTime - cleared, 1 + 2 - 0.05);
  EXPECT_TRUE(runtime->inputEnabled);
  EXPECT_TRUE(compositions.empty());

  // The second wave: the meter runs again, and so does the level to its end.
  ASSERT_TRUE(DriveUntil([&] { return location->Enemies().size() == 4; }, 2));
  EXPECT_EQ(runtime->CurrentWave, 1);
  EXPECT_EQ(drop().currentWaveEscrow, 20);
  EXPECT_TRUE(hero->_superPunchMeter->interactable);
  EXPECT_FALSE(hero->IsGod);
  ASSERT_TRUE(DriveUntil([&] { return AliveEnemies() == 0; }));
  EXPECT_EQ(runtime->KilledEnemiesAtLevel(), 4);
  ASSERT_TRUE(DriveUntil([&] { return !compositions.empty(); }, 2));
  EXPECT_EQ(compositions, std::vector<Composition>{Composition::GAME_ONLY_MONEY_COUNTER});
  EXPECT_EQ(drop().sessionEscrow, 30);
  EXPECT_EQ(comboResets, 1);
  EXPECT_EQ(end->calls, 0);  // the hero dances and poses first
  ASSERT_TRUE(DriveUntil([&] { return end->calls > 0; }, 20));
  EXPECT_EQ(end->calls, 1);
  EXPECT_EQ(ability->calls, 0);
  EXPECT_EQ(widgetWaveHidden, 1);
  EXPECT_TRUE(hero->UserInputIgnore);
  EXPECT_TRUE(hero->Abilities().empty());
  EXPECT_EQ(indicator, (std::vector<bool>{true, false, true, false}));
}

TEST_F(LevelFlowTest, WaveCoinsFollowGamePlusAndTheIncomeTalent) {
  gamePlus = {{"waveCoinsReward", {{"multiplier", 2}, {"step", 0.5}}}};
  completionLevel = 2;  // one level: game plus 2
  StartLevel();
  EXPECT_EQ(runtime->GamePlus(), 2);
  EXPECT_EQ(runtime->LevelData, &Zolt::Data::DB::Instance()->progression()->levels[0]);
  RealSeconds(0.55);
  ASSERT_NE(Hero(), nullptr);
  auto* income = engine().Assets().Load<TalentIncome>("flowkit/income");
  if (!income) {
    AddAsset("flowkit/income", kit::Asset("TalentIncome", json::object()));
    income = engine().Assets().Load<TalentIncome>("flowkit/income");
  }
  ASSERT_NE(income, nullptr);
  Hero()->AddAbility(*income, Zolt::Data::AbilityItemID::NONE, false, 0);
  ASSERT_NE(Hero()->HasAbility<TalentIncome>(), nullptr);
  Hero()->HasAbility<TalentIncome>()->modifier = 15;
  ASSERT_TRUE(DriveUntil([&] { return location->Enemies().size() == 2; }, 2));
  // 10 coins × (2 + 0.5 × 1) = 25, then 15 % more rounded down: 28.
  EXPECT_EQ(drop().currentWaveEscrow, 28);
}

TEST_F(LevelFlowTest, ABossWaveSpendsTwoRoundTripsAndIsAnnouncedDefeatedOnlyInTheMiddle) {
  roundTrip = 1.5f;
  levels[0]["waves"] = json::array({Wave(0, {{0, 1, 2}}, 10, true), Wave(1, {{0, 0, 2}}, 10, true)});
  StartLevel();
  ASSERT_TRUE(DriveUntil([&] { return !wavesSet.empty(); }, 2));
  const float started = engine::Time::time;
  ASSERT_TRUE(DriveUntil([&] { return !location->Enemies().empty(); }, 5));
  EXPECT_GE(engine::Time::time - started, 3 - 0.05);
  EXPECT_LE(engine::Time::time - started, 3 + 0.1);
  EXPECT_EQ(bosses, std::vector<int>{2});
  ASSERT_TRUE(DriveUntil([&] { return end->calls > 0; }, 40));
  EXPECT_EQ(bosses, (std::vector<int>{2, 2}));
  EXPECT_EQ(waveTexts, std::vector<std::string>{"BOSS DEFEATED"});
}

TEST_F(LevelFlowTest, APausedGraphHoldsTheCommandsAtTheirPausePoints) {
  levels[0]["waves"] = json::array({json{
      {"waveIndex", 0},
      {"enemiesOnLevel", 1},
      {"waveReward", 10},
      {"commands", json::array({BeginWave(), WaitSeconds(0.5f), SpawnGroup({{0, 1, 2}}), WaitKillAll(), EndWave()})}}});
  StartLevel();
  // Paused while the hero lands: the script starts all the same, since the graph's pause stops neither host.
  ASSERT_TRUE(DriveUntil([&] { return Hero() != nullptr; }, 2));
  runtime->Pause();
  ASSERT_TRUE(DriveUntil([&] { return !wavesSet.empty(); }, 2));
  Seconds(3);
  // The begin-wave command stands at its pause check: the wave is not active and nothing spawns.
  EXPECT_EQ(runtime->CurrentWave, 0);
  EXPECT_FALSE(location->IsWaveActive());
  EXPECT_TRUE(location->Enemies().empty());
  runtime->Resume();
  Frames(2);
  EXPECT_TRUE(location->IsWaveActive());
  // The wait of 0.5 s passes, then pausing again does not hold the spawn once it runs.
  Seconds(0.45);
  EXPECT_TRUE(location->Enemies().empty());
  Seconds(0.1);
  EXPECT_EQ(location->Enemies().size(), 1u);
  runtime->Pause();
  ASSERT_TRUE(DriveUntil([&] { return AliveEnemies() == 0; }));
  Seconds(3);
  // The kill wait holds while paused: the wave does not end.
  EXPECT_TRUE(location->IsWaveActive());
  runtime->Resume();
  ASSERT_TRUE(DriveUntil([&] { return end->calls > 0; }, 20));
}

TEST_F(LevelFlowTest, AnAbilityLevelEndsThroughAbilityWithoutTheDance) {
  levels[0]["type"] = 2;
  levels[0]["waves"] = json::array({Wave(0, {{0, 1, 2}}, 10)});
  StartLevel();
  ASSERT_TRUE(DriveUntil([&] { return !location->Enemies().empty(); }, 3));
  ASSERT_TRUE(DriveUntil([&] { return ability->calls > 0; }, 10));
  EXPECT_EQ(end->calls, 0);
  EXPECT_EQ(compositions, std::vector<Composition>{Composition::GAME_ONLY_MONEY_COUNTER});
  EXPECT_EQ(widgetWaveHidden, 1);
}

TEST_F(LevelFlowTest, AHudThatIsNotReadyHoldsTheScript) {
  answerWidgetWave = true;
  widgetWaveActive = false;
  StartLevel();
  RealSeconds(2);
  EXPECT_TRUE(wavesSet.empty());
  widgetWaveActive = true;
  Frames(2);
  EXPECT_EQ(wavesSet, std::vector<int>{2});
}

TEST_F(LevelFlowTest, SpawnEntriesWithoutATemplateOrRowAreLeftOutOfTheWaveCount) {
  // Kind 1 has a row without a template, kind 15 no row at all.
  levels[0]["waves"] = json::array({Wave(0, {{0, 1, 2}, {1, 0, 2}, {15, 0, 3}}, 10)});
  StartLevel();
  ASSERT_TRUE(DriveUntil([&] { return !location->Enemies().empty(); }, 3));
  Frames(3);
  EXPECT_EQ(location->Enemies().size(), 1u);
  EXPECT_EQ(runtime->CurrentEnemies, 1);
  EXPECT_TRUE(log().ContainsSubstring("Archer"));
  EXPECT_TRUE(log().ContainsSubstring("spawn entry 2"));
  // The one enemy's death ends the wave and the level.
  ASSERT_TRUE(DriveUntil([&] { return AliveEnemies() == 0; }));
  EXPECT_EQ(runtime->CurrentEnemies, 0);
  ASSERT_TRUE(DriveUntil([&] { return end->calls > 0; }, 20));
}

}  // namespace
}  // namespace levelkit

namespace levelkit {
namespace {

class ComboAtWaveBegin : public LevelFlowTest, public ::testing::WithParamInterface<int> {};

TEST_P(ComboAtWaveBegin, ShowsTheComboDisplayFromFiveHitsOn) {
  StartLevel();
  ASSERT_TRUE(DriveUntil([&] { return Hero() != nullptr; }, 2));
  Hero()->LoadSave();
  ASSERT_NE(Hero()->ComboCounter(), nullptr);
  Hero()->ComboCounter()->currentHitsCount = GetParam();
  ASSERT_TRUE(DriveUntil([&] { return !indicator.empty(); }, 3));
  const bool shown = !combo.empty() && combo.front();
  EXPECT_EQ(shown, GetParam() >= 5);
}

INSTANTIATE_TEST_SUITE_P(Hits, ComboAtWaveBegin, ::testing::Values(4, 5));

TEST_F(LevelFlowTest, ASpawnGivesItsDropsToItsOwnEnemiesAndStrengthensHardOnes) {
  fighterRow = {{"hardEnemyParameters", json::array({json{{"type", 0}, {"value", 2}}})}};
  json group = SpawnGroup({{0, 1, 2, true}}, {{"dropHeart", true}, {"bossID", 0}});
  levels[0]["waves"] = json::array({json{{"waveIndex", 0},
                                         {"enemiesOnLevel", 1},
                                         {"waveReward", 10},
                                         {"commands", json::array({BeginWave(), group, WaitKillAll(), EndWave()})}}});
  StartLevel();
  ASSERT_TRUE(DriveUntil([&] { return !location->Enemies().empty(); }, 3));
  Enemy* enemy = location->Enemies().front().Get();
  ASSERT_NE(enemy, nullptr);
  EXPECT_TRUE(enemy->IsHasHeart);  // a group of one always gives it the heart
  EXPECT_FALSE(enemy->IsHasBerserk);
  EXPECT_TRUE(enemy->isGoldMoney);
  EXPECT_TRUE(enemy->IsHard);
  // The thug's 40 health doubled by its hard-enemy factor, and still full.
  EXPECT_FLOAT_EQ(enemy->Health().Value(), 80);
  EXPECT_FLOAT_EQ(enemy->Health().CurrentValue(), 80);
}

}  // namespace
}  // namespace levelkit
