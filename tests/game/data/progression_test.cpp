// The level list wraps around the completion level; each full pass is one game-plus cycle.
#include "data_fixture.hpp"

namespace {

using namespace data_test;
using namespace Zolt::Data;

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
  const Case cases[] = {
      {&forty, 0, 0, 0},   {&forty, 39, 39, 0}, {&forty, 40, 0, 1},   {&forty, 41, 1, 1},
      {&forty, 43, 3, 1},  {&forty, 85, 5, 2},  {&twenty, 25, 5, 1},  {&twenty, 19, 19, 0},
      {&forty, -1, 0, 0},  {&forty, -41, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table->GetLevel(c.completion).levelIndex, c.index) << c.completion;
    EXPECT_EQ(c.table->GamePlusCycle(c.completion), c.cycle) << c.completion;
  }
}

TEST(ProgressionTest, AnEmptyProgressionHasNoLevelButCycleZero) {
  const TableProgression empty;
  EXPECT_EQ(empty.GamePlusCycle(25), 0);
  EXPECT_THROW(empty.GetLevel(0), std::runtime_error);
}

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

class ProgressionAssetTest : public DataFixture {};

TEST_F(ProgressionAssetTest, ALoadedOrCopiedProgressionPointsWavesAndCommandsAtTheirOwners) {
  json spawn = {{"$type", "Zolt.RuntimeFlow.NodeSpawnGroupEnemy"},
                {"enemies", json::array({{{"enemy", 3}}, {{"enemy", 3}}, {{"enemy", 3}, {"hard", true}}})},
                {"directions", {0, 1, 2}},
                {"offsets", {1, 3, 4.5}}};
  json wave = {{"waveIndex", 0},
               {"commands", json::array({{{"$type", "Zolt.RuntimeFlow.NodeBeginWave"}}, spawn,
                                         {{"$type", "Zolt.RuntimeFlow.NodeEndWave"}}})}};
  AddAsset("t/progression", Asset("Zolt.Data.TableProgression",
                                  {{"levels", json::array({{{"levelIndex", 0}, {"waves", json::array({wave, wave})}}})}}));
  auto* p = Load<TableProgression>("t/progression");
  ASSERT_EQ(p->levels.size(), 1u);
  const TableProgression* copy = engine::Object::Instantiate(*p);
  ASSERT_NE(copy, p);
  for (const TableProgression* table : {static_cast<const TableProgression*>(p), copy}) {
    const LevelScript& level = table->levels[0];
    ASSERT_EQ(level.waves.size(), 2u);
    for (const WaveScript& w : level.waves) {
      EXPECT_EQ(w.level, &level);
      ASSERT_EQ(w.commands.size(), 3u);
      for (const auto& c : w.commands) EXPECT_EQ(c->Owner(), &w);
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
