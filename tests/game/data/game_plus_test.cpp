// Game-plus scaling: reward multipliers per cycle, enemy stat multipliers per location, talents past their table.
#include "data_fixture.hpp"
#include "engine/serial/serial.hpp"

namespace {

using namespace data_test;
using namespace Zolt::Data;

class GamePlusTest : public DataFixture {
 protected:
  // Builds three talents that differ in one respect each: HEALTH is stepped with full tables,
  // DAMAGE is stepped with a short price list, and ATTACK_SPEED is linear with a cap. The enemy
  // table has a single row, for one location, enemy and stat.
  void SetUp() override {
    DataFixture::SetUp();
    json values = json::array(), prices = json::array();
    // The tests pass the last entries, 55 and 1000, as the base that game plus scales further.
    for (int i = 0; i < 10; ++i) {
      values.push_back({{"value", 10 + i * 5}});  // last value 55
      prices.push_back(100 * (i + 1));            // last price 1000
    }
    // Ten values but two prices: the cost's game-plus count follows the length of the price list,
    // so it starts much earlier than the count for the value.
    json shortPrices = json::array({10, 20});
    AddAsset("t/talents",
             Asset("Zolt.Data.TableTalents",
                   {{"items", json::array({{{"itemId", 0}, {"progression", values}, {"upgradePrices", prices}},
                                           {{"itemId", 1}, {"progression", values}, {"upgradePrices", shortPrices}},
                                           {{"itemId", 2}, {"progression", values}, {"upgradePrices", prices}}})}}));
    AddAsset(
        "t/game_plus",
        Asset("Zolt.Data.TableGamePlus",
              {{"items",
                json::array({{{"id", 1},
                              {"enemyModificator",
                               json::array({{{"enemy", 0},
                                             {"parametrModificators",
                                              json::array({{{"parametr", 0}, {"value", 1.5}, {"step", 0.5}}})}}})}}})},
               {"talents",
                json::array({{{"id", 0},
                              {"typeProgression", 0},
                              {"cost", {{"multiplier", 1}, {"step", 0.2}}},
                              {"steped", {{"multiplier", 1}, {"step", 0.2}}}},
                             {{"id", 1}, {"typeProgression", 0}, {"cost", {{"multiplier", 1}, {"step", 0.25}}}},
                             {{"id", 2}, {"typeProgression", 1}, {"maxAdditiveLevel", 5}, {"maxValue", 20}}})}}));
    talents = Load<TableTalents>("t/talents");
    gp = Load<TableGamePlus>("t/game_plus");
  }
  TableTalents* talents = nullptr;
  TableGamePlus* gp = nullptr;
};

TEST_F(GamePlusTest, RewardsGrowByTheirStepPerCycle) {
  // An untouched record multiplies by 1 and steps by 0.2. The first cycle is unscaled: cycle 3
  // gives 100 * (1 + 0.2 * 2) = 140.
  const TableGamePlus::MultiplierAndStep defaults;
  EXPECT_FLOAT_EQ(defaults.CalculateValue(100, 1), 100);
  EXPECT_FLOAT_EQ(defaults.CalculateValue(100, 2), 120);
  EXPECT_FLOAT_EQ(defaults.CalculateValue(100, 3), 140);
}

TEST_F(GamePlusTest, EnemyMultipliersPerLocationEnemyAndStat) {
  // Starts at a value no lookup yields here, so the checks below prove that the call wrote its
  // output. Cycle 3 gives 1.5 + 0.5 * 2 = 2.5.
  float v = -1;
  EXPECT_TRUE(gp->GetEnemyModify(LocationItemID::LOCATION_2, EnemyItemID::Fighter, ParametrType::Health, 1, v));
  EXPECT_FLOAT_EQ(v, 1.5f);
  EXPECT_TRUE(gp->GetEnemyModify(LocationItemID::LOCATION_2, EnemyItemID::Fighter, ParametrType::Health, 3, v));
  EXPECT_FLOAT_EQ(v, 2.5f);
  // A miss overwrites the 2.5 of the previous call with 0. A caller that multiplies without
  // looking at the returned bool would get zero stats.
  EXPECT_FALSE(gp->GetEnemyModify(LocationItemID::LOCATION_1, EnemyItemID::Fighter, ParametrType::Health, 3, v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(gp->GetEnemyModify(LocationItemID::LOCATION_2, EnemyItemID::Archer, ParametrType::Health, 3, v));
  EXPECT_FALSE(gp->GetEnemyModify(LocationItemID::LOCATION_2, EnemyItemID::Fighter, ParametrType::Damage, 3, v));
}

// The game-plus count is level - table length + 1, so level 9 of 10 gives 0 and level 10 gives 1.
// On a false return the output still receives the base that was passed in, so it can be used
// either way.
TEST_F(GamePlusTest, TalentsInsideTheirTableAreLeftToTheTable) {
  float value = 0;
  int cost = 0;
  EXPECT_FALSE(gp->GetTalentValue(TalentItemID::HEALTH, 55, 10, 9, value, *talents)) << "level 9 of 10: gp 0";
  EXPECT_EQ(value, 55);
  EXPECT_FALSE(gp->GetTalentCost(TalentItemID::HEALTH, 1000, 9, cost, *talents));
  EXPECT_EQ(cost, 1000);
  EXPECT_TRUE(gp->GetTalentValue(TalentItemID::HEALTH, 55, 10, 10, value, *talents)) << "level 10: gp 1";
}

TEST_F(GamePlusTest, SteppedTalentValuesAndCosts) {
  float value = 0;
  int cost = 0;
  // Level 12 of a table of 10 is count 3: 55 * (1 + 0.2 * 2) = 77.
  const std::pair<int, float> values[] = {{10, 55}, {12, 77}};  // gp 1: x1, gp 3: x1.4
  for (const auto& [level, expected] : values) {
    ASSERT_TRUE(gp->GetTalentValue(TalentItemID::HEALTH, 55, 10, level, value, *talents));
    EXPECT_FLOAT_EQ(value, expected) << level;
  }
  ASSERT_TRUE(gp->GetTalentCost(TalentItemID::HEALTH, 1000, 10, cost, *talents));
  EXPECT_EQ(cost, 1000);
  // One level past the first game-plus cost: count 2 gives 1000 * 1.2 = 1200.
  ASSERT_TRUE(gp->GetTalentCost(TalentItemID::HEALTH, 1000, 11, cost, *talents));
  EXPECT_EQ(cost, 1200);
  EXPECT_EQ(gp->GetTalentMaxLevel(TalentItemID::HEALTH, 10), INT_MAX) << "stepped talents have no cap";
}

TEST_F(GamePlusTest, CostsRoundHalvesToEven) {
  // DAMAGE has only two prices, so its game-plus levels start at saved level 2.
  int cost = 0;
  // Level 3 with two prices is count 3 - 2 + 1 = 2, so the raw cost is 10 * 1.25 = 12.5. Together
  // with 17.5 below, this tells half-to-even apart from rounding halves up (13 and 18) and from
  // cutting off (12 and 17).
  ASSERT_TRUE(gp->GetTalentCost(TalentItemID::DAMAGE, 10, 3, cost, *talents));
  EXPECT_EQ(cost, 12) << "gp 2: 12.5 rounds to the even 12";
  ASSERT_TRUE(gp->GetTalentCost(TalentItemID::DAMAGE, 10, 5, cost, *talents));
  EXPECT_EQ(cost, 18) << "gp 4: 17.5 rounds to the even 18";
}

TEST_F(GamePlusTest, LinearTalentsClimbToTheirMaximumOverTheExtraLevels) {
  float value = 0;
  // The climb from 10 to 20 is spread over five extra levels, 2 for each: count 3 gives 10 + 3 * 2
  // = 16. Past count 5 the value stays at 20.
  const std::pair<int, float> cases[] = {{10, 12}, {12, 16}, {14, 20}, {20, 20}};  // gp 1, 3, 5, past the last
  for (const auto& [level, expected] : cases) {
    ASSERT_TRUE(gp->GetTalentValue(TalentItemID::ATTACK_SPEED, 10, 10, level, value, *talents));
    EXPECT_FLOAT_EQ(value, expected) << level;
  }
  // The cap is the table's 10 levels plus the row's maxAdditiveLevel of 5.
  EXPECT_EQ(gp->GetTalentMaxLevel(TalentItemID::ATTACK_SPEED, 10), 15);
}

TEST_F(GamePlusTest, ATalentWithoutAGamePlusRowKeepsItsTable) {
  // With no rows at all, the cap is the table length passed in, and even level 15, well past the
  // table, is refused with the base handed back.
  AddAsset("t/empty_game_plus", Asset("Zolt.Data.TableGamePlus", json::object()));
  auto* none = Load<TableGamePlus>("t/empty_game_plus");
  float value = 0;
  EXPECT_EQ(none->GetTalentMaxLevel(TalentItemID::HEALTH, 10), 10);
  EXPECT_FALSE(none->GetTalentValue(TalentItemID::HEALTH, 55, 10, 15, value, *talents));
  EXPECT_EQ(value, 55);
}

TEST(GamePlusAuthoring, CostGeneratorRoundsUp) {
  TableGamePlus::Talent t;
  t.cost = {1, 0.25f};
  // The same 12.5 that GetTalentCost rounds to 12 becomes 13 here, so the two cost paths are not
  // interchangeable on fractions.
  EXPECT_EQ(t.CalculateCost(10, 2), 13);
  EXPECT_FLOAT_EQ(TableGamePlus::CalculateProgression(1, 0.5f, 3), 2);
}

}  // namespace
