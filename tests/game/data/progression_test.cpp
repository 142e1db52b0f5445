// The level list wraps around the completion level; each full pass is one game-plus cycle.
#include <memory>

#include "data_fixture.hpp"
#include "engine/serial/serial.hpp"

namespace {

using namespace data_test;
using namespace Zolt::Data;

// Gives each level its own list position as levelIndex, so a test can tell from the returned
// record which entry GetLevel picked.
void FillLevels(TableProgression& p, int n) {
  for (int i = 0; i < n; ++i) {
    LevelScript l;
    l.levelIndex = i;
    p.levels.push_back(l);
  }
}

TEST(ProgressionTest, CompletionLevelsWrapAroundTheListAndCountCycles) {
  TableProgression forty, twenty;
  FillLevels(forty, 40);
  FillLevels(twenty, 20);
  struct Case {
    const TableProgression* table;
    int completion, index, cycle;
  };
  // Index and cycle are remainder and quotient by the list length: 85 of 40 gives index 5 in cycle
  // 2. Below zero the index stays at 0, while the cycle follows C++ division, which cuts towards
  // zero: -1 / 40 is 0 and -41 / 40 is -1.
  const Case cases[] = {
      {&forty, 0, 0, 0},  {&forty, 39, 39, 0}, {&forty, 40, 0, 1},   {&forty, 41, 1, 1}, {&forty, 43, 3, 1},
      {&forty, 85, 5, 2}, {&twenty, 25, 5, 1}, {&twenty, 19, 19, 0}, {&forty, -1, 0, 0}, {&forty, -41, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table->GetLevel(c.completion).levelIndex, c.index) << c.completion;
    EXPECT_EQ(c.table->GamePlusCycle(c.completion), c.cycle) << c.completion;
  }
}

// The cycle has a harmless answer without levels and must not divide by the list length of 0. A
// level has none, so GetLevel throws.
TEST(ProgressionTest, AnEmptyProgressionHasNoLevelButCycleZero) {
  const TableProgression empty;
  EXPECT_EQ(empty.GamePlusCycle(25), 0);
  EXPECT_THROW(empty.GetLevel(0), std::runtime_error);
}

// Indices and rewards start at -1 so that a field nobody filled in differs from a real 0. The
// enemy count starts at a plain 0.
TEST(ProgressionTest, NewRecordsCarryTheirNoneValues) {
  const WaveScript w;
  EXPECT_EQ(w.boss, EnemyItemID::None);
  EXPECT_EQ(w.waveIndex, -1);
  EXPECT_EQ(w.waveReward, -1);
  EXPECT_EQ(w.enemiesOnLevel, 0);
  const LevelScript l;
  EXPECT_EQ(l.location, -1);
  EXPECT_EQ(l.levelIndex, -1);
  EXPECT_EQ(l.endLevelReward, -1);
  EXPECT_EQ(l.endLevelKeysReward, -1);
  EXPECT_EQ(l.endLevelTokensReward, -1);
  EXPECT_EQ(l.type, LevelType::Normal);
  EXPECT_FALSE(l.abilityContainer);
  const Zolt::RuntimeFlow::NodeWaitSeconds wait;
  EXPECT_EQ(wait.waitSeconds, -1);
  EXPECT_EQ(wait.Command(), WaveCommand::WaitSeconds);
  const Zolt::RuntimeFlow::NodeSpawnGroupEnemy spawn;
  EXPECT_EQ(spawn.bossID, EnemyItemID::None);
}

// Supplies the engine with the game's types registered, which loading commands by their $type and
// instantiating the asset rely on.
class ProgressionAssetTest : public DataFixture {};

// A level made in code: two waves of a begin, a spawn and an end command each.
LevelScript TwoWaveLevel() {
  LevelScript level;
  for (int i = 0; i < 2; ++i) {
    WaveScript wave;
    wave.waveIndex = i;
    wave.commands.emplace_back(std::make_unique<Zolt::RuntimeFlow::NodeBeginWave>());
    wave.commands.emplace_back(std::make_unique<Zolt::RuntimeFlow::NodeSpawnGroupEnemy>());
    wave.commands.emplace_back(std::make_unique<Zolt::RuntimeFlow::NodeEndWave>());
    level.waves.push_back(std::move(wave));
  }
  // Set only after the last push_back, because a growing vector moves its waves.
  for (WaveScript& w : level.waves) w.level = &level;  // what Relink does after an edit of the list
  return level;
}

// Checks both kinds of back pointer, wave to level and command to wave, by address. A failed
// ASSERT leaves only this helper and the calling test goes on, so the text in how says which copy
// was wrong.
void ExpectOwnParts(const LevelScript& level, const std::string& how) {
  ASSERT_EQ(level.waves.size(), 2u) << how;
  for (const WaveScript& w : level.waves) {
    EXPECT_EQ(w.level, &level) << how;
    ASSERT_EQ(w.commands.size(), 3u) << how;
    for (const auto& c : w.commands) EXPECT_EQ(c->Owner(), &w) << how;
  }
}

// Without re-pointing, a copy's commands would report the original's wave, which dangles once the original goes.
TEST_F(ProgressionAssetTest, CopiedAndMovedLevelsAndWavesPointTheirPartsAtThemselves) {
  // Held on the heap so that it can be destroyed before the checks: the copies then have to stand
  // without it.
  auto original = std::make_unique<LevelScript>(TwoWaveLevel());
  ExpectOwnParts(*original, "made");
  LevelScript copy(*original);
  LevelScript assigned;
  assigned = *original;
  // The move comes after both copies, since it takes the original's contents away.
  LevelScript moved(std::move(*original));
  original.reset();
  ExpectOwnParts(copy, "copied");
  ExpectOwnParts(assigned, "copy-assigned");
  ExpectOwnParts(moved, "moved");
  LevelScript moveAssigned;
  moveAssigned = std::move(moved);
  ExpectOwnParts(moveAssigned, "move-assigned");

  // A list that grows moves its levels.
  TableProgression p;
  // Nothing is reserved, so nine insertions force the vector to reallocate and move levels that
  // already hold waves and commands.
  for (int i = 0; i < 9; ++i) p.levels.push_back(copy);
  for (const LevelScript& level : p.levels) ExpectOwnParts(level, "in a grown list");

  // A wave copied alone owns its commands and still belongs to the level it came from.
  WaveScript wave = copy.waves[1];
  // The level pointer is the one back pointer a lone wave copy keeps. It still refers to the
  // source's level, so such a wave must not outlive that level if the pointer is used.
  EXPECT_EQ(wave.level, &copy);
  for (const auto& c : wave.commands) EXPECT_EQ(c->Owner(), &wave);
  // The end command also reaches its wave through wave(), which has to agree with Owner().
  EXPECT_EQ(static_cast<Zolt::RuntimeFlow::NodeEndWave*>(wave.commands[2].get())->wave(), &wave);
}

TEST_F(ProgressionAssetTest, ALoadedOrCopiedProgressionPointsWavesAndCommandsAtTheirOwners) {
  // The three lists run in parallel, one entry per enemy. Only the last enemy is marked hard,
  // which shows that the flags are read per entry.
  json spawn = {{"$type", "Zolt.RuntimeFlow.NodeSpawnGroupEnemy"},
                {"enemies", json::array({{{"enemy", 3}}, {{"enemy", 3}}, {{"enemy", 3}, {"hard", true}}})},
                {"directions", {0, 1, 2}},
                {"offsets", {1, 3, 4.5}}};
  json wave = {{"waveIndex", 0},
               {"commands", json::array({{{"$type", "Zolt.RuntimeFlow.NodeBeginWave"}},
                                         spawn,
                                         {{"$type", "Zolt.RuntimeFlow.NodeEndWave"}}})}};
  // The same wave text is used twice, so the two waves differ only in identity: a command pointing
  // at the wrong one is caught by address alone.
  AddAsset("t/progression",
           Asset("Zolt.Data.TableProgression",
                 {{"levels", json::array({{{"levelIndex", 0}, {"waves", json::array({wave, wave})}}})}}));
  auto* p = Load<TableProgression>("t/progression");
  ASSERT_EQ(p->levels.size(), 1u);
  const TableProgression* copy = engine::Object::Instantiate(*p);
  ASSERT_NE(copy, p);
  // Loaded asset and copy pass through the same checks. In the copy every pointer must lead into
  // the copy itself, not back into the loaded asset.
  for (const TableProgression* table : {static_cast<const TableProgression*>(p), copy}) {
    const LevelScript& level = table->levels[0];
    ASSERT_EQ(level.waves.size(), 2u);
    for (const WaveScript& w : level.waves) {
      EXPECT_EQ(w.level, &level);
      ASSERT_EQ(w.commands.size(), 3u);
      for (const auto& c : w.commands) EXPECT_EQ(c->Owner(), &w);
      // The cast succeeds only if reading chose the concrete class named by $type.
      auto* group = dynamic_cast<Zolt::RuntimeFlow::NodeSpawnGroupEnemy*>(w.commands[1].get());
      ASSERT_NE(group, nullptr);
      EXPECT_EQ(group->Command(), WaveCommand::Spawn);
      EXPECT_EQ(group->enemies.size(), 3u);
      EXPECT_EQ(group->directions.size(), 3u);
      EXPECT_EQ(group->offsets.size(), 3u);
      EXPECT_TRUE(group->enemies[2].hard);
      EXPECT_EQ(static_cast<Zolt::RuntimeFlow::NodeEndWave*>(w.commands[2].get())->wave(), &w);
    }
  }
}

}  // namespace
