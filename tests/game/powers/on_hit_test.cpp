// The on-hit powers on the hero's punches: vampirism heals per enemy hit and raises every punch, the deadly strike
// kills by a chance that depends on the kind of enemy, acid and fire put their status effects on the enemy with
// their damage per tick, and an enemy immune to an effect gets none.
#include "abilities_kit.hpp"
#include "enemies/ai.hpp"
#include "powers/ability_dot_acid.hpp"
#include "powers/ability_on_hit.hpp"

namespace {

using namespace powers_test;
using Zolt::Data::EnemyItemID;
using Zolt::FX::FXType;
using Zolt::RuntimeFlow::AffectorAcid;
using Zolt::RuntimeFlow::AffectorFire;

// Each test gives the spawned hero one or two powers built from JSON, lands punches through the
// normal attack flow, and compares enemy health, attached affectors and live effects with worked
// numbers. Affector stores a template and returns the reference that goes into a power's _affector
// field, so it has to run before that power is made. A plain punch takes 40 from an enemy, and the
// expected values below are derived from that figure.
class OnHit : public AbilitiesKit {
 protected:
  void SetUp() override {
    AbilitiesKit::SetUp();
    AddEffect(FXType::DeadlyStrike);
    SpawnHero();
  }
  json Affector(const std::string& name, const char* type, json fields = json::object()) {
    Template<Zolt::RuntimeFlow::Affector>(name, type, std::move(fields));
    return AssetRef("abilities_kit/templates/" + name);
  }
  // Waits for the hit and then for the hero to be idle, so that the next punch starts from rest.
  // Time passes between the hit and the return, so an effect put on by the hit has already run a
  // little.
  void Punch(Enemy* enemy) {
    Tap(1);
    Frames(1);
    UntilHit(enemy);
    UntilIdle();
  }
};

TEST_F(OnHit, TheDeadlyStrikeChanceGoesByTheKindOfEnemy) {
  // Three different values show which one was picked. The third, 50, is expected for no key below,
  // not even for the two bosses.
  const ChancePerEnemyType chances{5, 2, 50};
  struct Case {
    EnemyItemID key;
    float chance;
  } cases[] = {{EnemyItemID::Fighter, 5},         {EnemyItemID::BigFighter, 2},  {EnemyItemID::GrenadeThrower1, 2},
               {EnemyItemID::GrenadeThrower3, 2}, {EnemyItemID::RocketThug1, 2}, {EnemyItemID::RocketThug3, 2},
               {EnemyItemID::CrusherThug, 2},     {EnemyItemID::ArmoredThug, 5}, {EnemyItemID::BossBanditLeader, 5},
               {EnemyItemID::BossSharkHead, 5},   {EnemyItemID::ShieldBandit, 5}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ChanceForEnemy(chances, c.key), c.chance) << static_cast<int>(c.key);
}

TEST_F(OnHit, ADeadlyStrikeKillsBeforeThePunchAndOnlyAtItsChance) {
  // Chances of 100 and 0 take the luck out of the roll. The id is borrowed, as the shipped deadly
  // strike has no row of its own.
  Give<AbilityDeadlyStrike>("AbilityDeadlyStrike",
                            {{"progression", {{{"regular", 100}, {"armored", 0}, {"boss", 100}}}}},
                            AbilityItemID::STATIC_CHARGE);
  // Far more health than the punches of this test can take, so a death can only come from the
  // strike.
  Enemy* armored = SpawnEnemy(2.6f, 100000);
  armored->Key = EnemyItemID::CrusherThug;
  for (int i = 0; i < 6; ++i) Punch(armored);
  EXPECT_FALSE(armored->IsDead());
  EXPECT_EQ(ActiveEffects(FXType::DeadlyStrike), 0);

  // Changing the key of a living enemy is enough, because the chance is looked up at the hit.
  armored->Key = EnemyItemID::BossSharkHead;  // bosses take the regular chance
  Punch(armored);
  EXPECT_TRUE(armored->IsDead());
  EXPECT_EQ(ActiveEffects(FXType::DeadlyStrike), 1);
}

TEST_F(OnHit, VampirismHealsPerEnemyHitAndRaisesEveryPunch) {
  Give<AbilityVampirism>("AbilityVampirism", {{"progression", {10}}, {"damagePercent", 30}}, AbilityItemID::VAMPIRE);
  ::Health& health = hero->Health();
  const float max = health.Value();
  // Starting at half leaves room for both heals: 0.5 + 2 x 0.1 gives 0.7 of the maximum, so the
  // cap does not hide one.
  health.SetCurrentValue(max / 2);
  Enemy* near = SpawnEnemy(2.6f, 1000, 0, 0);
  Enemy* other = SpawnEnemy(2.6f, 1000, 0, 1);
  Punch(near);
  EXPECT_NEAR(health.CurrentValue(), max / 2 + 2 * max * 0.1f, 1e-3f) << "one heal for each enemy the punch hit";
  // 40 raised by 30 % is 52, for both enemies.
  EXPECT_NEAR(near->Health().CurrentValue(), 1000 - 52, 1e-3f);
  EXPECT_NEAR(other->Health().CurrentValue(), 1000 - 52, 1e-3f);
}

TEST_F(OnHit, AcidTicksTheBaseRollTimesItsLevelAndEachHitRestartsIt) {
  Give<AbilityDotAcid>("AbilityDotAcid",
                       {{"progression", {0.5}},
                        {"duration", 3},
                        {"delay", 0.3},
                        {"_affector", Affector("acid", "Zolt.RuntimeFlow.AffectorAcid")}},
                       AbilityItemID::DOT_ACID);
  Enemy* enemy = SpawnEnemy(2.6f, 10000);
  Punch(enemy);
  auto* acid = enemy->HasAffector<AffectorAcid>();
  ASSERT_NE(acid, nullptr);
  EXPECT_FLOAT_EQ(acid->damage, 20);  // 40 x 0.5
  // At most about 1.5 s of the 3 s are left after this. The limit of 2.5 s lies between that and a
  // fresh start, with room for the time the hero needs to become idle.
  Seconds(1.5);
  EXPECT_LT(acid->TimeLeft(), 2.5f);
  Punch(enemy);
  // The same object means that the second hit renewed the acid instead of adding another beside
  // it.
  EXPECT_EQ(enemy->HasAffector<AffectorAcid>(), acid);
  EXPECT_GT(acid->TimeLeft(), 2.5f) << "the new hit restarted the acid's time";
  // Read after the punch, since the punch also takes 40 and would be mistaken for the two ticks.
  const float before = enemy->Health().CurrentValue();
  Seconds(0.65);
  EXPECT_NEAR(before - enemy->Health().CurrentValue(), 40, 1e-3f) << "two ticks of 20, 0.3 s apart";
}

TEST_F(OnHit, FireBurnsAtItsChanceWithItsShareOfTheSpecialDamage) {
  const json fire = Affector("fire", "Zolt.RuntimeFlow.AffectorFire");
  Enemy* enemy = SpawnEnemy(2.6f, 1000000);
  struct Case {
    float chance;
    bool burns;
  } cases[] = {{0, false}, {100, true}};
  for (const Case& c : cases) {
    // Without this the second case would add to the power held from the first one instead of
    // starting afresh. On the first pass there is nothing to remove.
    hero->RemoveAbility<AbilityDotFire>();
    Give<AbilityDotFire>("AbilityDotFire",
                         {{"progression", {{{"chance", c.chance}, {"multiplier", 50}}}}, {"_affector", fire}},
                         AbilityItemID::DOT_FIRE);
    for (int i = 0; i < 8; ++i) {
      Punch(enemy);
      auto* burning = enemy->HasAffector<AffectorFire>();
      EXPECT_EQ(burning != nullptr, c.burns) << c.chance;
      if (!burning) continue;
      EXPECT_FLOAT_EQ(burning->Damage(), 20);  // 40 x 50 %
      // A burn left on the enemy would satisfy the next check even if the next punch had lit
      // nothing.
      enemy->RemoveAffector(*burning);
    }
  }
}

TEST_F(OnHit, AnEnemyImmuneToAnEffectGetsNoneOfIt) {
  Give<AbilityDotAcid>("AbilityDotAcid",
                       {{"progression", {1}}, {"_affector", Affector("acid", "Zolt.RuntimeFlow.AffectorAcid")}},
                       AbilityItemID::DOT_ACID);
  Give<AbilityDotFire>("AbilityDotFire",
                       {{"progression", {{{"chance", 100}, {"multiplier", 50}}}},
                        {"_affector", Affector("fire", "Zolt.RuntimeFlow.AffectorFire")}},
                       AbilityItemID::DOT_FIRE);
  Enemy* enemy = SpawnEnemy(2.6f, 10000);
  // The names are the type strings the affector templates were made with. With fire at a chance of
  // 100, a missing burn is due to immunity and not to luck.
  enemy->AI()->invulnerabilityTypes = {"Zolt.RuntimeFlow.AffectorAcid", "Zolt.RuntimeFlow.AffectorFire"};
  Punch(enemy);
  EXPECT_TRUE(enemy->Affectors().empty());
  EXPECT_NEAR(enemy->Health().CurrentValue(), 10000 - 40, 1e-3f) << "the punch itself still lands";
}

}  // namespace
