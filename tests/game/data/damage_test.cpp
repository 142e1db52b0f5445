// Damage rolls: critical chance, the ability and talent modifiers, and the superpower factor.
#include <cmath>

#include "data_fixture.hpp"
#include "engine/random/random.hpp"
#include "engine/serial/serial.hpp"
#include "powers/ability.hpp"

namespace {

using namespace data_test;
using namespace Zolt::Data;

// Test powers with fixed damage roles.
class FlatDamage : public Ability, public IAbilityDamage {
  ENGINE_TYPE(FlatDamage, Ability, "Zolt.Probe.FlatDamage")

 public:
  // mult is a percentage and add a flat amount: a mult of 50 turns 100 into 150, an add of 5 turns
  // it into 105.
  float mult = 0, add = 0;
  float DamageMult() const override { return mult; }
  float DamageAdd() const override { return add; }
};

// The same two roles on a Talent, needed because the base roll counts talents but not plain
// abilities.
class TalentDamage : public Talent, public IAbilityDamage {
  ENGINE_TYPE(TalentDamage, Talent, "Zolt.Probe.TalentDamage")

 public:
  float mult = 0, add = 0;
  float DamageMult() const override { return mult; }
  float DamageAdd() const override { return add; }
};

class PunchTwoBonus : public Ability, public IAbilityCombo {
  ENGINE_TYPE(PunchTwoBonus, Ability, "Zolt.Probe.PunchTwoBonus")

 public:
  float DamageMult(DamageItemID attack) const override { return attack == DamageItemID::PUNCH_2 ? 100.0f : 0.0f; }
  float DamageAdd(DamageItemID) const override { return 0; }
};

class DamageTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    // Rows 0 and 1 have ranges of a single value, so an unmodified roll is exactly 100 or 300 and
    // tells by itself whether it was critical. Row 2 has real ranges that do not overlap.
    AddAsset(
        "t/damage",
        Asset("Zolt.Data.TableDamage",
              {{"items",
                json::array(
                    {{{"itemId", 0}, {"damage", {100, 100}}, {"criticalDamage", {300, 300}}, {"criticalChance", 10}},
                     {{"itemId", 1}, {"damage", {100, 100}}, {"criticalDamage", {300, 300}}, {"criticalChance", 0}},
                     {{"itemId", 2}, {"damage", {10, 20}}, {"criticalDamage", {40, 50}}, {"criticalChance", 99}}})}}));
    table = Load<TableDamage>("t/damage");
  }
  // Critical rolls of 10000 punches.
  int Crits(DamageItemID attack, const TableDamage::Abilities& abilities) {
    int crits = 0;
    for (int i = 0; i < 10000; ++i) {
      bool crit = false;
      const float d = table->GetFullDamage(attack, abilities, crit);
      EXPECT_EQ(d, crit ? 300.0f : 100.0f);
      crits += crit;
    }
    return crits;
  }
  TableDamage* table = nullptr;
};

TEST_F(DamageTest, ACriticalChanceOfTenCritsOnTenOfNinetyNineDraws) {
  const int crits = Crits(DamageItemID::PUNCH_0, {});
  // 10 / 99 is about 0.101; over 10000 rolls the standard deviation is about 0.003, so the
  // tolerance spans roughly four of them.
  EXPECT_NEAR(crits / 10000.0, 10.0 / 99.0, 0.012);
}

TEST_F(DamageTest, CriticalAbilitiesAddTheChanceOfTheirLevel) {
  // PUNCH_1 has a chance of 0 of its own, so the criticals here come from the ability. Its level
  // picks the progression entry: the first gives 5, level 2 gives 25.
  AbilityCritical critical;
  critical.progression = {{5, 0}, {25, 0}};
  EXPECT_NEAR(Crits(DamageItemID::PUNCH_1, {&critical}) / 10000.0, 5.0 / 99.0, 0.01);
  critical.level = 2;
  EXPECT_NEAR(Crits(DamageItemID::PUNCH_1, {&critical}) / 10000.0, 25.0 / 99.0, 0.015);
  EXPECT_EQ(Crits(DamageItemID::PUNCH_1, {}), 0) << "a chance of 0 never crits";
}

TEST_F(DamageTest, AChanceOfNinetyNineAlwaysCritsWithinTheCriticalRange) {
  for (int i = 0; i < 500; ++i) {
    bool crit = false;
    const float d = table->GetFullDamage(DamageItemID::PUNCH_2, {}, crit);
    ASSERT_TRUE(crit);
    ASSERT_GE(d, 40);
    ASSERT_LE(d, 50);
  }
}

TEST_F(DamageTest, AbilitiesRaisePunchesButOnlyTalentsRaiseTheBaseRoll) {
  TalentDamage talent;
  talent.mult = 20;
  FlatDamage ability;
  ability.mult = 50;
  bool crit = true;
  // Percentages are summed before they are applied: 100 x (1 + 0.2 + 0.5) = 170, where multiplying
  // them in turn would give 180.
  EXPECT_FLOAT_EQ(table->GetFullDamage(DamageItemID::PUNCH_1, {&talent, &ability}, crit), 170);
  EXPECT_FALSE(crit);
  EXPECT_FLOAT_EQ(table->GetBaseDamage(DamageItemID::PUNCH_1, {&talent, &ability}), 120);
  // The base roll records both modifiers, although only the talent's 20 percent went into its
  // result.
  EXPECT_EQ(table->cachedAttack().Modifiers().size(), 2u);

  // Additives come before the percents: (100 + 5) x 1.5.
  talent.mult = 0;
  talent.add = 5;
  EXPECT_FLOAT_EQ(table->GetFullDamage(DamageItemID::PUNCH_1, {&talent, &ability}, crit), 157.5f);
  EXPECT_FLOAT_EQ(table->GetBaseDamage(DamageItemID::PUNCH_1, {&talent, &ability}), 105);
}

TEST_F(DamageTest, ZeroValuesAddNoModifierAndComboRolesSeeTheAttack) {
  FlatDamage nothing;
  PunchTwoBonus combo;
  // Only the recorded modifiers matter here, so the result is dropped. The combo role answers 0
  // for PUNCH_1 and is left out like the zero ability.
  table->GetBaseDamage(DamageItemID::PUNCH_1, {&nothing, &combo});
  EXPECT_TRUE(table->cachedAttack().Modifiers().empty());
  nothing.add = 1;
  table->GetBaseDamage(DamageItemID::PUNCH_2, {&nothing, &combo});
  EXPECT_EQ(table->cachedAttack().Modifiers().size(), 2u) << "one additive of 1 and the combo's percent";
  bool crit = false;
  const float punch2 = table->GetFullDamage(DamageItemID::PUNCH_2, {&combo}, crit);
  EXPECT_TRUE(crit);
  // A critical PUNCH_2 starts anywhere from 40 to 50, so the expected value is built from the raw
  // roll kept in cachedAttack.
  EXPECT_FLOAT_EQ(punch2, table->cachedAttack().RawValue() * 2) << "PUNCH_2 doubled by the combo role";
}

// A power whose level data divides by zero hands the roll NaN; a NaN damage never empties a health bar.
TEST_F(DamageTest, AModifierThatIsNotANumberIsLeftOutOfTheRollWithAnError) {
  FlatDamage broken;
  broken.SetName("broken");
  broken.mult = std::nanf("");
  broken.add = 5;
  TalentDamage talent;
  talent.add = std::nanf("");
  talent.mult = 10;
  engine::LogCapture log;
  bool crit = true;
  // Only the valid halves count: (100 + 5) x 1.1 = 115.5. The base roll below also leaves out the
  // ability's 5 and gives 110.
  EXPECT_FLOAT_EQ(table->GetFullDamage(DamageItemID::PUNCH_1, {&broken, &talent}, crit), 115.5f);
  EXPECT_FLOAT_EQ(table->GetBaseDamage(DamageItemID::PUNCH_1, {&broken, &talent}), 110);
  EXPECT_EQ(table->cachedAttack().Modifiers().size(), 2u);
  // Two NaN values, each reported once in both rolls.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 4);
  EXPECT_TRUE(log.ContainsSubstring("broken")) << testing::PrintToString(log.Texts());
}

TEST_F(DamageTest, SpecialDamageScalesTheBaseRollByTheSuperpowerTalent) {
  TalentSuperPowers super;
  // A percentage: 30 makes the factor 1.3, and with no such talent the factor stays at a neutral
  // 1.
  super.modifier = 30;
  EXPECT_FLOAT_EQ(TableDamage::GetSuperPowerMultiplier({}), 1);
  EXPECT_FLOAT_EQ(TableDamage::GetSuperPowerMultiplier({&super}), 1.3f);
  EXPECT_FLOAT_EQ(table->GetSpecialDamage(DamageItemID::PUNCH_1, {&super}), 130);
}

TEST_F(DamageTest, AnAttackWithoutARowIsAnError) {
  bool crit = false;
  // The table holds rows for items 0 to 2 only, and a lookup outside them throws instead of
  // quietly dealing 0 damage.
  EXPECT_THROW(table->GetFullDamage(DamageItemID::TOSS, {}, crit), KeyNotFound);
  EXPECT_THROW(table->GetBaseDamage(DamageItemID::PUNCH_NONE, {}), KeyNotFound);
}

}  // namespace
