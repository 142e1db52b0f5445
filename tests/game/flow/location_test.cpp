// The location as the level's factory: the key and token lottery of new enemies, the enemy catalogue, the spawn
// point's cycling, the bonus location, and the runtime's level and location choice.
#include "flow/location.hpp"

#include "combat/character.hpp"
#include "combat/drop.hpp"
#include "data/level_format.hpp"
#include "enemies/enemy.hpp"
#include "engine/core/time.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/shader.hpp"
#include "engine/serial/serial.hpp"
#include "flow/runtime.hpp"
#include "flow/spawn_character.hpp"
#include "foundation/time_manager.hpp"
#include "level_fixture.hpp"
#include "save/inventory.hpp"
#include "services/exit_view.hpp"

namespace levelkit {
namespace {

using Zolt::Data::EnemyItemID;

// Rewards and enemiesOnLevel go into the level's data, while dummies and spawned say how many
// enemies the test creates itself. Both expectations must hold for each of the five seeds, not for
// one lucky draw.
struct LotteryCase {
  const char* name;
  int keys, tokens;      // the level's rewards
  int enemiesOnLevel;    // S
  int collectedEarlier;  // a saved count for this level, -1 for none
  int dummies;           // enemies created without a spawn command first
  // Created with a spawn command; may exceed enemiesOnLevel, as in MoreDropsThanEnemies with 3
  // against 1.
  int spawned;
  // Counted over the spawned enemies alone; the dummies are checked separately to carry nothing.
  int expectedDrops;
  bool lastCarries;  // the last spawned enemy carries a drop
};

class Lottery : public LevelFlowTest, public ::testing::WithParamInterface<LotteryCase> {};

// Replays the same case under five seeds on a single started level, creating the enemies directly
// instead of letting the level script do it.
TEST_P(Lottery, PlacesTheLevelsKeysAndTokensOverItsEnemies) {
  const LotteryCase& c = GetParam();
  levels[0]["endLevelKeysReward"] = c.keys;
  levels[0]["endLevelTokensReward"] = c.tokens;
  // The wave has a count but no commands, so the script spawns nothing and the only enemies are
  // those created below.
  levels[0]["waves"] = json::array({json{{"waveIndex", 0}, {"enemiesOnLevel", c.enemiesOnLevel}}});
  // With -1 no record is saved at all. Otherwise the pair says that level 0 has already given out
  // that many drops, and it must be saved before the level starts.
  if (c.collectedEarlier >= 0) {
    inventory().laboratoryStatus.Value().receivedDropOnLvls.push_back({0, c.collectedEarlier});
    inventory().laboratoryStatus.Save();
  }
  StartLevel();
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    engine::Random::InitState(seed);
    // The counters carry the lottery's progress. Without this reset the drops and enemies of one
    // seed would count against the next.
    location->droppedCount = 0;
    location->enemyCounter = 0;
    location->spawnedCounter = 0;
    for (int i = 0; i < c.dummies; ++i) {
      // The null command is what makes this a dummy to the lottery; the spawned enemies below pass
      // a command instead.
      Enemy* dummy = location->CreateEnemy(EnemyItemID::Fighter, engine::Vec3(20 + i, 0, 0), -1, nullptr, false, "");
      ASSERT_NE(dummy, nullptr);
      EXPECT_FALSE(dummy->IsDropKeys || dummy->IsDropTokens) << c.name;
    }
    Zolt::RuntimeFlow::NodeSpawnGroupEnemy command;
    int drops = 0;
    Enemy* last = nullptr;
    for (int i = 0; i < c.spawned; ++i) {
      last = location->CreateEnemy(EnemyItemID::Fighter, engine::Vec3(30 + i, 0, 0), -1, &command, false, "");
      ASSERT_NE(last, nullptr);
      if (last->IsDropKeys || last->IsDropTokens) ++drops;
      // A carrier must hold the kind of reward the level offers. With 0 keys and 3 tokens, each
      // carrier has IsDropTokens set and IsDropKeys clear.
      EXPECT_EQ(last->IsDropKeys, (last->IsDropKeys || last->IsDropTokens) && c.keys > 0) << c.name;
      EXPECT_EQ(last->IsDropTokens, (last->IsDropKeys || last->IsDropTokens) && c.tokens > 0) << c.name;
    }
    EXPECT_EQ(drops, c.expectedDrops) << c.name << " seed " << seed;
    if (last) {
      EXPECT_EQ(last->IsDropKeys || last->IsDropTokens, c.lastCarries) << c.name << " seed " << seed;
    }
    // The objects are destroyed while the list still refers to them, and then the list is emptied.
    // An entry may already have lost its enemy, hence the check.
    for (auto& e : location->Enemies())
      if (e.Get()) engine::Object::Destroy(&e->gameObject());
    location->Enemies().clear();
  }
}

// Negative rewards count as none. A saved count is taken off first: 3 keys with 2 collected leave
// 1 to place. The names become part of the test names, so they must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lottery,
    ::testing::Values(LotteryCase{"NoReward", 0, 0, 4, -1, 0, 4, 0, false},
                      LotteryCase{"NoneAuthored", -1, -1, 4, -1, 0, 4, 0, false},
                      LotteryCase{"AllCollectedEarlier", 2, 1, 4, 2, 0, 4, 0, false},
                      LotteryCase{"OneKeyOverFour", 1, 0, 4, -1, 0, 4, 1, false},
                      LotteryCase{"AsManyAsEnemies", 0, 3, 3, -1, 0, 3, 3, true},
                      LotteryCase{"PartlyCollectedStartsAtTheSavedCount", 3, 0, 3, 2, 0, 3, 1, false},
                      // Lobby dummies neither take a drop nor push the draw past the script's count.
                      LotteryCase{"DummiesFirst", 1, 0, 1, -1, 2, 1, 1, true},
                      // More drops than the script has enemies: every enemy carries one.
                      LotteryCase{"MoreDropsThanEnemies", 3, 0, 1, -1, 0, 3, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelFlowTest, CreateEnemyUsesTheCatalogueTheLaneAndThePlayfieldHeight) {
  StartLevel();
  EXPECT_EQ(location->EnemyContainers().size(), 4u);  // every row of the enemies table
  // Kind 15 has no row in the table, so creation returns null and must leave enemyCounter at 0.
  EXPECT_EQ(location->CreateEnemy(static_cast<EnemyItemID>(15), engine::Vec3(3, 0, 0), -1, nullptr, false, ""),
            nullptr);
  EXPECT_EQ(location->enemyCounter, 0);
  // Emptied first so that the check below sees just what these two creations add.
  inventory().openedEnemies.Value().clear();
  inventory().openedEnemies.Save();
  // Lane 2 is taken as given, while -1 names no lane and ends up as 0 here.
  Enemy* a = location->CreateEnemy(EnemyItemID::Fighter, engine::Vec3(3, 0, 0), 2, nullptr, false, "Boss Bob");
  Enemy* b = location->CreateEnemy(EnemyItemID::Fighter, engine::Vec3(8, 0, 0), -1, nullptr, false, "");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Layer, 2);
  EXPECT_EQ(b->Layer, 0);
  EXPECT_EQ(a->selfName, "Boss Bob");
  // An empty name keeps the template's own.
  EXPECT_EQ(b->selfName, location->EnemyContainers()[0].template_->GetComponent<Enemy>()->selfName);
  // Two Fighters leave one entry: a kind that is already listed is not added again.
  EXPECT_EQ(inventory().openedEnemies.Value(), std::vector<EnemyItemID>{EnemyItemID::Fighter});
  EXPECT_EQ(location->enemyCounter, 2);
  EXPECT_EQ(location->Enemies().size(), 2u);
}

TEST_F(LevelFlowTest, SpawnPositionsCycleWithTheSavedCounter) {
  // Replaces the single position 5 of the built-in row; its graph and world remain.
  locationRows = json::array({json{{"itemId", 0}, {"positionsCharacter", json::array({5, 10, 20})}}});
  // Three positions and a counter of 7 give index 7 % 3 = 1, which is position 10. The counter is
  // then saved as 2, already wrapped, not as 8.
  inventory().Point.SetValue(7);
  StartLevel();
  EXPECT_EQ(Zolt::RuntimeFlow::SpawnCharacter::NextSpawnPoint, 10);
  EXPECT_EQ(inventory().Point.Value(), 2);
}

TEST_F(LevelFlowTest, ASingleSpawnPositionLeavesTheCounterAlone) {
  // With one position there is nothing to cycle through, so 7 must survive as it is, neither
  // wrapped nor advanced.
  inventory().Point.SetValue(7);
  StartLevel();
  EXPECT_EQ(Zolt::RuntimeFlow::SpawnCharacter::NextSpawnPoint, 5);
  EXPECT_EQ(inventory().Point.Value(), 7);
}

TEST_F(LevelFlowTest, ALocationWithoutSpawnPositionsSpawnsAtZero) {
  locationRows = json::array({json{{"itemId", 0}, {"positionsCharacter", json::array()}}});
  inventory().Point.SetValue(3);
  // This value is static and outlives a level. Starting from 12 shows that the empty list really
  // writes 0 and does not just leave an old value standing.
  Zolt::RuntimeFlow::SpawnCharacter::NextSpawnPoint = 12;
  StartLevel();
  EXPECT_EQ(Zolt::RuntimeFlow::SpawnCharacter::NextSpawnPoint, 0);
  EXPECT_EQ(inventory().Point.Value(), 3);
  EXPECT_TRUE(log().ContainsSubstring("has no spawn position"));
  // Covers the launch delay of half a second in real time; the 0.5 s of game time below then
  // covers the landing.
  RealSeconds(0.55);
  ASSERT_NE(Hero(), nullptr);
  Seconds(0.5);
  EXPECT_NEAR(Hero()->transform().position().x, 0, 1e-3);
}

TEST_F(LevelFlowTest, ABonusLevelPlaysTheBonusContainersLocationWithoutCelebrating) {
  levels[0]["type"] = 1;
  // Deliberately different from the bonus container's 5, so the test shows which of the two the
  // runtime follows.
  levels[0]["location"] = 0;
  levels[0]["bonusContainer"] = {{"location", 5}};
  // The row names no graph or world, so StartLevel fills in those of row 0. The 2 s of celebration
  // are there to be ignored.
  locationRows = json::array({json{{"itemId", 5},
                                   {"positionsCharacter", json::array({7})},
                                   {"celebrationVfxTime", 2},
                                   {"fog", {0.5, 0.25, 0, 1}},
                                   {"forStart", 3},
                                   {"fogEnd", 30}}});
  StartLevel();
  EXPECT_EQ(runtime->currentLocationID, Zolt::Data::LocationItemID::BONUS_LOCATION_0);
  EXPECT_TRUE(location->isBonus);
  EXPECT_EQ(Zolt::RuntimeFlow::SpawnCharacter::NextSpawnPoint, 7);
  EXPECT_TRUE(engine::RenderSettings::fog);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogStartDistance, 3);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogEndDistance, 30);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogColor.g, 0.25f);
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_R), 1);
  RealSeconds(0.55);
  Seconds(0.5);
  // Roughly half a second after the hero's launch the waves are already set, which a hold of 2 s
  // would have prevented.
  EXPECT_FALSE(wavesSet.empty());  // no celebration hold
  // Playing a bonus location must not move the saved progress.
  EXPECT_EQ(inventory().completion.Value().lastUnlockedLocation, Zolt::Data::LocationItemID::LOCATION_1);
}

TEST_F(LevelFlowTest, ANewLocationIsCelebratedOnceAndRemembered) {
  levels[0]["location"] = 1;
  locationRows = json::array({json{{"itemId", 1},
                                   {"positionsCharacter", json::array({5})},
                                   {"celebrationVfxTime", 1.5},
                                   {"leftCelebrationVfx", {{"vfxType", 36}}}}});
  StartLevel();
  RealSeconds(0.55);
  ASSERT_NE(Hero(), nullptr);
  // The landing takes 0.35 s, so at 0.4 s the new location is already saved while the celebration
  // still holds the script.
  Seconds(0.4);
  EXPECT_EQ(inventory().completion.Value().lastUnlockedLocation, Zolt::Data::LocationItemID::LOCATION_2);
  EXPECT_TRUE(wavesSet.empty());
  // 0.4 + 1.5 = 1.9 s is just past the landing plus the hold, 0.35 + 1.5 = 1.85 s.
  Seconds(1.5);
  EXPECT_FALSE(wavesSet.empty());
}

TEST_F(LevelFlowTest, TheSpawnResetsTheBoostersAndClosesTheInputGate) {
  // Raised to 2 and saved beforehand, so the zeros below can only come from the spawn.
  for (auto& b : inventory().boosterStatus.Value().boosters) b.level = 2;
  inventory().boosterStatus.Save();
  StartLevel();
  RealSeconds(0.55);
  Seconds(0.4);
  for (const auto& b : inventory().boosterStatus.Value().boosters) EXPECT_EQ(b.level, 0);
  EXPECT_FALSE(runtime->inputEnabled);
  EXPECT_TRUE(runtime->IsMuteRuntimeSound);
}

// A missing template is logged and leaves BoosterBox null, but the graph must still run on and
// spawn the hero.
TEST_F(LevelFlowTest, AHardLevelWithoutABoxTemplateGoesOnWithoutABox) {
  levels[0]["IsHard"] = true;
  StartLevel();
  EXPECT_TRUE(location->isHard);
  EXPECT_EQ(location->BoosterBox(), nullptr);
  EXPECT_TRUE(log().ContainsSubstring("no booster box template"));
  RealSeconds(0.55);
  EXPECT_NE(Hero(), nullptr);
}

TEST_F(LevelFlowTest, PlayRunsTheGraphsPlayNodeAndReportsALevelStartPastTheFirstLevel) {
  // Starts the level twice in one test, so each pass has to take its own runtime down at the end.
  for (int level : {0, 3}) {
    completionLevel = level;
    StartLevel();
    // Drops what the start logged, so the check below sees only the messages of Play.
    log().Clear();
    runtime->Play();
    EXPECT_TRUE(runtime->hasLevelStarted);
    EXPECT_EQ(played->calls, 1);
    // Completion level 3 is reported as 4; at completion level 0 this message must be absent.
    EXPECT_EQ(log().Contains("--OnLevelStart 4"), level == 3) << level;
    // The same order as in SetUp. Without it the next StartLevel would spawn a second runtime
    // beside this one.
    engine::Object::Destroy(&runtime->gameObject());
    Runtime::ResetInstance();
    Frames(1);
  }
}

TEST_F(LevelFlowTest, KillCountersAndEarnedCoinsRaiseOnlyOnChange) {
  StartLevel();
  int waveChanges = 0, coinChanges = 0;
  runtime->KilledEnemiesAtWaveChanged.Add([&] { ++waveChanges; });
  runtime->OnCoinsChanged.Add([&](int) { ++coinChanges; });
  // The counter already stands at 0, so this call stays silent and the change to 2 raises the one
  // event.
  runtime->SetKilledEnemiesAtWave(0);
  runtime->SetKilledEnemiesAtWave(2);
  EXPECT_EQ(waveChanges, 1);
  drop().sessionEscrow = 15;
  runtime->SetEarnedCoins(40);
  EXPECT_EQ(runtime->EarnedCoins(), 15);  // never above the session escrow
  // The 40 above was stored as 15, so setting 15 changes nothing and the count of events stays at
  // 1.
  runtime->SetEarnedCoins(15);
  EXPECT_EQ(coinChanges, 1);
}

}  // namespace
}  // namespace levelkit

namespace levelkit {
namespace {

TEST_F(LevelFlowTest, TheRuntimeLeavesTheTimeScaleAloneWhileTheExitPanelShows) {
  StartLevel();
  TimeManager::Instance()->SetTimeScale("test", 0.5f);
  ExitView::isShowing = true;
  // Set by hand against the 0.5 asked of the TimeManager: if the runtime wrote the scale during
  // these frames, the 1 would be lost.
  engine::Time::timeScale = 1;
  Frames(2);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
  // The flag is static, so it must be cleared here for later tests as well; the next frames then
  // bring 0.5 back.
  ExitView::isShowing = false;
  Frames(2);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.5f);
  EXPECT_FLOAT_EQ(runtime->TimeScale, 0.5f);
}

TEST_F(LevelFlowTest, FadeColorsTintsTheSceneAndRestoreColorsTakesItBack) {
  StartLevel();
  // Halfway through the linear second, red is 1 + (0.5 - 1) * 0.5 = 0.75 and green 0.5. The
  // tolerance of 0.03 allows for the frame step.
  runtime->FadeColors(engine::Vec3(0.5f, 0, 1), 1, engine::Curve::Linear(0, 0, 1, 1));
  Seconds(0.5);
  EXPECT_NEAR(engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_R), 0.75f, 0.03f);
  EXPECT_NEAR(engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_G), 0.5f, 0.03f);
  // 1.1 s in total is past the end of the fade, so the target is expected exactly.
  Seconds(0.6);
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_R), 0.5f);
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_G), 0);
  runtime->RestoreColors(0.5f, engine::Curve::Linear(0, 0, 1, 1));
  Seconds(0.6);
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_G), 1);
  // Long on purpose: after 0.2 s of 5 the fade is still running when the restore cuts in.
  runtime->FadeColors(engine::Vec3(0.2f), 5, engine::Curve::Linear(0, 0, 1, 1));
  Seconds(0.2);
  // A negative duration restores at once: the check follows without a frame in between.
  runtime->RestoreColors(-1, engine::Curve());
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_B), 1);
  Seconds(0.5);  // the fade it replaced does not come back
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_B), 1);
}

TEST_F(LevelFlowTest, ReloadStartsTheLevelsGraphAgain) {
  StartLevel();
  RealSeconds(0.55);
  ASSERT_NE(Hero(), nullptr);
  // No frame runs before the checks, so the second false must be recorded during the Reload call
  // itself.
  runtime->Reload();
  EXPECT_EQ(inputAllowed, (std::vector<bool>{false, false}));  // the launch ran again
  EXPECT_TRUE(runtime->isRunning());
}

}  // namespace
}  // namespace levelkit
