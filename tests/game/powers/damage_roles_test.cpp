// The damage and defence roles: how a power's answers become modifiers of the hero's rolls (full damage for
// punches, base damage for powers), and how defence hooks chain on a hit the hero takes.
#include "powers_kit.hpp"

namespace {

using namespace powers_test;
using Zolt::Data::DamageItemID;

// Builds small probe powers and talents with chosen numbers, then compares what the damage table
// or a real hit yields with sums worked out by hand. The roll tests hand a power list straight to
// the table; one test lets the hero hold the power and tap, so the same sum is read from an
// enemy's lost health. The derived defence fixture turns this round: the hooks sit on the hero,
// and the hero's own lost health is the result. Both fixtures number their assets with one
// counter, so a test can make several powers without reusing a path.
class DamageRoles : public PowersKit {
 protected:
  void SetUp() override {
    PowersKit::SetUp();
    SpawnHero();
  }
  Zolt::Data::TableDamage& table() { return *Zolt::Data::DB::Instance()->damage(); }
  Ability* Probe(float mult, float add, float comboMult = 0) {
    return &Make("powers/probe" + std::to_string(made_++), "Test.ProbeDamage",
                 {{"mult", mult}, {"add", add}, {"comboMult", comboMult}});
  }
  Talent* TalentWith(const char* type, float modifier) {
    auto* t = &Make<Talent>("powers/talent" + std::to_string(made_++), type);
    t->modifier = modifier;
    return t;
  }
  // The crit flag only fills the argument; whatever the table leaves in it is dropped, so callers
  // compare damage alone.
  float Full(const std::vector<Ability*>& abilities, DamageItemID attack = DamageItemID::PUNCH_0) {
    bool crit = false;
    return table().GetFullDamage(attack, abilities, crit);
  }
  int made_ = 0;
};

TEST_F(DamageRoles, AnswersBecomeModifiersOfThePunchRoll) {
  struct Case {
    float mult, add, comboMult;
    DamageItemID attack;
    float expected;  // the kit rolls 40
  } cases[] = {
      {0, 0, 0, DamageItemID::PUNCH_0, 40},          {1, 0, 0, DamageItemID::PUNCH_0, 40.4f},
      {0, 5, 0, DamageItemID::PUNCH_0, 45},          {10, 5, 0, DamageItemID::PUNCH_0, 49.5f},
      {0, 0, 50, DamageItemID::PUNCH_2, 60},         {0, 0, 50, DamageItemID::PUNCH_0, 40},
      {0.0000001f, 0, 0, DamageItemID::PUNCH_0, 40},
  };
  // Additions come before the percent: 10 and 5 give (40 + 5) x 1.1 = 49.5, where the other order
  // would give 49. The combo percent raises PUNCH_2 to 40 x 1.5 = 60 and leaves PUNCH_0 at 40.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mult << " " << c.add << " " << c.comboMult);
    EXPECT_NEAR(Full({Probe(c.mult, c.add, c.comboMult)}, c.attack), c.expected, 1e-3f);
  }
  // Two powers: additions first, then each percent of that sum.
  EXPECT_NEAR(Full({Probe(10, 0), Probe(0, 10)}), 55, 1e-3f);
}

TEST_F(DamageRoles, AbilitiesRaisePunchesOnlyWhileTalentsRaisePowersToo) {
  Ability* ability = Probe(50, 0);
  EXPECT_NEAR(Full({ability}), 60, 1e-3f);
  EXPECT_NEAR(table().GetBaseDamage(DamageItemID::PUNCH_0, {ability}), 40, 1e-3f);

  Talent* talent = TalentWith("Test.ProbeTalentDamage", 50);
  EXPECT_NEAR(Full({talent}), 60, 1e-3f);
  EXPECT_NEAR(table().GetBaseDamage(DamageItemID::PUNCH_0, {talent}), 60, 1e-3f);

  Talent* power = TalentWith("TalentPower", 5);
  // Both count in the full roll, (40 + 5) x 1.5 = 67.5; the base roll below leaves the ability's
  // percent out and stops at 45.
  EXPECT_NEAR(Full({power, ability}), 67.5f, 1e-3f);
  EXPECT_NEAR(table().GetBaseDamage(DamageItemID::PUNCH_0, {power, ability}), 45, 1e-3f);

  Talent* super = TalentWith("TalentSuperPowers", 50);
  EXPECT_NEAR(table().GetSpecialDamage(DamageItemID::PUNCH_0, {power, super}), 67.5f, 1e-3f);
  EXPECT_NEAR(table().GetSpecialDamage(DamageItemID::PUNCH_0, {power}), 45, 1e-3f);
}

TEST_F(DamageRoles, TheHerosPunchRollsWithItsHeldPowers) {
  hero->AddAbility(*Probe(0, 20), AbilityItemID::VAMPIRE, true, -1);
  // The large health keeps the enemy alive, so its loss shows the whole 40 + 20.
  Enemy* enemy = SpawnEnemy(2.6f, 1000);
  const float before = enemy->_health.CurrentValue();
  Tap(1);
  UntilIdle();
  EXPECT_NEAR(before - enemy->_health.CurrentValue(), 60, 1e-3f);
}

// ---------------------------------------------------------------- defence

class Defence : public DamageRoles {
 protected:
  Ability& Hook(json fields) {
    return Make("powers/def" + std::to_string(made_++), "Test.ProbeDefence", std::move(fields));
  }
  // Health is refilled before each hit, so one call's loss does not carry into the next.
  float Lost(float hit) {
    hero->Health().SetToMaximum();
    const float before = hero->Health().CurrentValue();
    hero->AddDamage(hit, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
    return before - hero->Health().CurrentValue();
  }
};

TEST_F(Defence, ATalentShieldCutsEachHitByItsPercent) {
  ASSERT_NE(GiveTalent("TalentShield", Zolt::Data::TalentItemID::HEALTH, 20), nullptr);
  EXPECT_NEAR(Lost(50), 40, 1e-3f);
}

TEST_F(Defence, AResetDropsEarlierPercentsButKeepsWhatTheyDid) {
  hero->AddAbility(Hook({{"percent", 50}}), AbilityItemID::VAMPIRE, true, -1);
  // If the percents were simply summed the hero would lose 20, so 22.5 proves that the reset
  // starts a new base.
  hero->AddAbility(Hook({{"reset", true}, {"minus", 0}}), AbilityItemID::DOT_ACID, true, -1);
  hero->AddAbility(Hook({{"percent", 10}}), AbilityItemID::DOT_FIRE, true, -1);
  // 50 halved to 25, reset to a raw 25, then 10 % of that: not 50 x (1 - 0.6).
  EXPECT_NEAR(Lost(50), 22.5f, 1e-3f);
}

TEST_F(Defence, TalentsActFirstSoAnAbsorberTakesFromTheReducedHit) {
  // An absorbing power added after the talent subtracts what it can from the reduced hit.
  ASSERT_NE(GiveTalent("TalentShield", Zolt::Data::TalentItemID::HEALTH, 20), nullptr);
  // 50 less 20 % is 40, and 40 - 30 leaves 10. Absorbing first would leave (50 - 30) x 0.8 = 16.
  hero->AddAbility(Hook({{"reset", true}, {"minus", 30}}), AbilityItemID::ABSORBING_SHIELD, true, -1);
  EXPECT_NEAR(Lost(50), 10, 1e-3f);
}

}  // namespace
