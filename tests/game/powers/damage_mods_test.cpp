// The damage modifier powers: their level values as percent modifiers of the punch roll (by attack id for the combo
// and finisher powers), the critical chance, the finisher's knock-back factor, and the fury's bonus and glow that
// grow with the health the hero has lost.
#include "abilities_kit.hpp"
#include "powers/ability_damage_mods.hpp"

namespace {

using namespace powers_test;
using Zolt::Data::DamageItemID;
using Zolt::FX::FXType;

// Tests the powers in two ways. Loose assets go straight into the damage table's roll, which needs
// no fight, while the finisher and fury powers are given to the hero because they depend on the
// blow that lands or on the health left. The kit's punch rolls a fixed 40, so each expected value
// follows from the percents alone.
class DamageMods : public AbilitiesKit {
 protected:
  void SetUp() override {
    AbilitiesKit::SetUp();
    AddEffect(FXType::FuryUse);
    SpawnHero();
  }
  // Drops the critical flag, so a critical hit would show here only as a larger number.
  float Full(const std::vector<Ability*>& abilities, DamageItemID attack = DamageItemID::PUNCH_0) {
    bool crit = false;
    return Zolt::Data::DB::Instance()->damage()->GetFullDamage(attack, abilities, crit);
  }
  // The running number gives each asset its own path, so two powers of the same type in one list
  // stay separate. The level reaches only stackable abilities; for others it is ignored.
  Ability* Asset(const char* type, json fields, int level = 1) {
    auto* a = &Make("damage_mods/" + std::to_string(made_++), type, std::move(fields));
    if (auto* s = dynamic_cast<IStackableAbility*>(a)) s->SetLevel(level);
    return a;
  }
};

// The sum of two powers is told from their product by the numbers: 10 % and 20 % give 40 x 1.30 =
// 52, where multiplying would give 52.8.
TEST_F(DamageMods, LevelValuesBecomePercentsOfThePunchByAttack) {
  // Level 2 of {10, 25} picks 25, so 40 x 1.25 = 50. The critical power adds its 15 % even with no
  // chance of a critical hit: 46. Where an attack is listed twice, the first entry counts: 50
  // gives 60, while 90 would give 76. An attack that is not listed keeps the plain 40.
  struct Case {
    const char* type;
    json fields;
    int level;
    DamageItemID attack;
    float expected;  // the kit rolls 40; the kit's finishers are PUNCH_2 and PUNCH_5
  } cases[] = {
      {"AbilityDamage", {{"progression", {10, 25}}}, 2, DamageItemID::PUNCH_0, 50},
      {"AbilityDamage", {{"progression", {10, 25}}}, 1, DamageItemID::TOSS, 44},
      {"AbilityCritical", {{"progression", {{{"chance", 0}, {"multiplier", 15}}}}}, 1, DamageItemID::PUNCH_3, 46},
      {"AbilityComboDamage",
       {{"progression",
         json::array({json::array({{{"attack", 2}, {"modifier", 50}}, {{"attack", 2}, {"modifier", 90}}})})}},
       1,
       DamageItemID::PUNCH_2,
       60},
      {"AbilityComboDamage",
       {{"progression", json::array({json::array({{{"attack", 2}, {"modifier", 50}}})})}},
       1,
       DamageItemID::PUNCH_1,
       40},
      {"AbilityFinisherDamage", {{"progression", {25}}}, 1, DamageItemID::PUNCH_2, 50},
      {"AbilityFinisherDamage", {{"progression", {25}}}, 1, DamageItemID::PUNCH_5, 50},
      {"AbilityFinisherDamage", {{"progression", {25}}}, 1, DamageItemID::PUNCH_4, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " level " << c.level << " attack " << static_cast<int>(c.attack));
    EXPECT_NEAR(Full({Asset(c.type, c.fields, c.level)}, c.attack), c.expected, 1e-3f);
  }
  // Percents of one roll add up rather than multiply.
  EXPECT_NEAR(Full({Asset("AbilityDamage", {{"progression", {10}}}), Asset("AbilityDamage", {{"progression", {20}}})}),
              52, 1e-3f);
  // Powers that use the base roll get nothing from them.
  EXPECT_NEAR(Zolt::Data::DB::Instance()->damage()->GetBaseDamage(DamageItemID::PUNCH_0,
                                                                  {Asset("AbilityDamage", {{"progression", {50}}})}),
              40, 1e-3f);
}

TEST_F(DamageMods, AFullCriticalChanceMakesEveryPunchCritical) {
  // With a multiplier of 0 the power adds no percent of its own, so the 80 is the critical
  // doubling of 40 alone.
  Ability* critical = Asset("AbilityCritical", {{"progression", {{{"chance", 100}, {"multiplier", 0}}}}});
  for (int i = 0; i < 30; ++i) {
    // Cleared for each roll, so a true can only come from the call below.
    bool crit = false;
    EXPECT_NEAR(Zolt::Data::DB::Instance()->damage()->GetFullDamage(DamageItemID::PUNCH_0, {critical}, crit), 80,
                1e-3f);
    EXPECT_TRUE(crit);
  }
}

TEST_F(DamageMods, TheFinisherKnockBackFollowsTheAttackThatHits) {
  auto* finisher = Give<AbilityFinisherDamage>(
      "AbilityFinisherDamage", {{"progression", {25}}, {"deathForceMultiplier", 2.5}}, AbilityItemID::WARLORD);
  ASSERT_NE(finisher, nullptr);
  Enemy* enemy = SpawnEnemy(2.6f, 100000);
  std::vector<float> seen;
  std::vector<bool> finisherHit;
  for (int i = 0; i < 4; ++i) {
    Tap(1);
    Frames(1);
    // Read while the blow is under way; the force factor is read only after the hit, since it
    // follows the attack that lands.
    finisherHit.push_back(hero->IsCurrentAttackFinisher());
    UntilHit(enemy);
    seen.push_back(hero->ForceMultiply);
    UntilIdle();
  }
  // Must hold before the factors mean anything: the third blow is the finisher. The fourth then
  // shows the factor back at 1 rather than left at 2.5.
  ASSERT_EQ(finisherHit, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(seen, (std::vector<float>{1, 1, 2.5f, 1}));
}

TEST_F(DamageMods, FuryGrowsByStepsOfMissingHealthAndWithTheSuperpowerTalent) {
  // Two equal levels: a second add after the talent's reload gives the same value whether it stacks or not.
  const json fields = {{"progression", {3, 3}}, {"hpPercent", 5}};
  auto* fury = Give<AbilityFury>("AbilityFury", fields, AbilityItemID::VIP_WARLORD);
  ASSERT_NE(fury, nullptr);
  ::Health& health = hero->Health();
  // Starts from nothing missing, so the bonus must be 0 before any health is taken.
  health.SetToMaximum();
  EXPECT_FLOAT_EQ(fury->DamageMult(), 0);
  EXPECT_NEAR(Full(hero->Abilities()), 40, 1e-3f) << "no modifier at full health";
  // 12 % lies between the steps at 10 and 15, so float rounding cannot change their number. Two
  // steps of 3 give 6 %, and 40 x 1.06 = 42.4.
  health.SetCurrentValue(health.Value() * 0.88f);  // 12 % missing: two whole steps
  EXPECT_NEAR(fury->DamageMult(), 6, 1e-4f);
  EXPECT_NEAR(Full(hero->Abilities()), 42.4f, 1e-3f);

  // The talent's 50 % raises the fury's own bonus: 6 x 1.5 = 9. The fury is given again
  // afterwards, and the pointer is taken anew with it.
  GiveTalent("TalentSuperPowers", Zolt::Data::TalentItemID::DAMAGE, 50);
  fury = Give<AbilityFury>("AbilityFury", fields, AbilityItemID::VIP_WARLORD);
  ASSERT_NE(fury, nullptr);
  hero->Health().SetCurrentValue(hero->Health().Value() * 0.88f);
  EXPECT_NEAR(fury->DamageMult(), 9, 1e-4f);
}

TEST_F(DamageMods, TheFuryGlowShowsPastOneStepBrightensAndGoesBackToThePool) {
  auto* fury = Give<AbilityFury>(
      "AbilityFury",
      {{"progression", {3}}, {"hpPercent", 10}, {"alphaRange", {0.2, 1}}, {"minHPPercentForMaxAlpha", 10}},
      AbilityItemID::VIP_WARLORD);
  ::Health& health = hero->Health();
  const float max = health.Value();
  Frames(1);
  ASSERT_NE(fury->Glow(), nullptr);
  EXPECT_FALSE(fury->Glow()->gameObject().activeSelf()) << "a tenth missing is not past the first step";
  struct Case {
    float missing;  // share of the maximum
    bool shown;
    // The alpha runs over 0.2 to 1 between the two thresholds. At 0.5 missing it is halfway, (0.5
    // - 0.1) / 0.8 = 0.5, so 0.2 + 0.5 x 0.8 = 0.6; at 0.95 it is held at 1.
    float alpha;  // threshold 0.1, full strength at 0.9 missing
  } cases[] = {{0.1f, false, 0.2f}, {0.5f, true, 0.6f}, {0.9f, true, 1}, {0.95f, true, 1}};
  for (const Case& c : cases) {
    health.SetCurrentValue(max * (1 - c.missing));
    // The glow follows the health on the next frame, not at the moment the health is set.
    Frames(1);
    SCOPED_TRACE(c.missing);
    EXPECT_EQ(fury->Glow()->gameObject().activeSelf(), c.shown);
    EXPECT_NEAR(fury->Glow()->Particle()->main().startColor.color.a, c.alpha, 1e-3f);
  }
  // Taken before the removal, because the fury must not be asked for its glow afterwards.
  Zolt::FX::FXItem* glow = fury->Glow();
  hero->RemoveAbility(*fury);
  Frames(1);
  EXPECT_FALSE(glow->gameObject().activeInHierarchy());
  EXPECT_EQ(ActiveEffects(FXType::FuryUse), 0);
  // One free item means the glow was handed back for reuse, not just hidden or destroyed.
  EXPECT_EQ(Pool::Instance()->FreeCount(Zolt::FX::FXPool::Instance()->Find(FXType::FuryUse)->template_.Get()), 1);
}

}  // namespace
