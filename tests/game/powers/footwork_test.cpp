// Footwork: a back-dash arms the power (its effect once, the fists a moment later), a forward tap that can reach an
// enemy is the charged attack, the first enemy hit after the back-dash carries the fireball, and the fists go back
// to the pool with the copy.
#include "abilities_kit.hpp"
#include "powers/ability_footwork.hpp"

namespace {

using namespace powers_test;
using Zolt::FX::FXType;

class Footwork : public AbilitiesKit {
 protected:
  AbilityFootwork* footwork = nullptr;

  void SetUp() override {
    AbilitiesKit::SetUp();
    for (FXType t : {FXType::FootworkHands, FXType::FootworkFireball, FXType::FootworkBackDash, FXType::FootworkDash})
      AddEffect(t);
    SpawnHero();
    auto setting = [](int fxClass, FXType type) {
      return json{{"fxClass", fxClass}, {"fXType", static_cast<int>(type)}, {"playTime", 1}, {"spawnRoot", 1}};
    };
    footwork = Give<AbilityFootwork>(
        "AbilityFootwork",
        {{"progression", {50}},
         {"fXSettings", json::array({setting(7, FXType::FootworkBackDash), setting(6, FXType::FootworkDash)})}},
        AbilityItemID::PELMORA_PUNCH);
  }
};

TEST_F(Footwork, ABackDashThenAForwardTapWithAnEnemyInReachIsTheChargedAttack) {
  Enemy* enemy = SpawnEnemy(3, 100000);  // within the dash reach of 6 after the back-dash of 3
  BackDash(enemy);
  EXPECT_TRUE(footwork->dash);
  EXPECT_EQ(ActiveEffects(FXType::FootworkBackDash), 1);
  EXPECT_FLOAT_EQ(footwork->DamageMult(), 0) << "the back-dash itself is not charged";
  UntilIdle();
  Seconds(0.3);
  EXPECT_EQ(ActiveEffects(FXType::FootworkHands), 2) << "the fists burn after the back-dash";
  hero->Target = nullptr;
  Tap(1);
  Frames(1);
  EXPECT_TRUE(footwork->isAttack);
  EXPECT_FLOAT_EQ(footwork->DamageMult(), 50);
  EXPECT_EQ(ActiveEffects(FXType::FootworkDash), 1);
  const float before = enemy->Health().CurrentValue();
  UntilHit(enemy);
  EXPECT_NEAR(before - enemy->Health().CurrentValue(), 60, 1e-3f);
  EXPECT_FALSE(footwork->dash);
  EXPECT_EQ(ActiveEffects(FXType::FootworkFireball), 1);
  UntilIdle();
  // Without a back-dash before it, the next forward punch is plain.
  Tap(1);
  Frames(1);
  EXPECT_FALSE(footwork->isAttack);
  EXPECT_FLOAT_EQ(footwork->DamageMult(), 0);
}

TEST_F(Footwork, AForwardTapWithNobodyInReachIsNotCharged) {
  Enemy* enemy = SpawnEnemy(5, 100000);
  BackDash(enemy);
  UntilIdle();
  enemy->transform().SetPosition(engine::Vec3(-40, 0, 0));  // far behind: nothing ahead to reach
  hero->Target = nullptr;
  Tap(1);
  Frames(1);
  EXPECT_FALSE(footwork->isAttack);
  EXPECT_FLOAT_EQ(footwork->DamageMult(), 0);
  EXPECT_TRUE(footwork->dash) << "still armed: no enemy was hit";
}

TEST_F(Footwork, ASecondBackDashWhileArmedPlaysNothingMore) {
  Enemy* enemy = SpawnEnemy(5, 100000);
  BackDash(enemy);
  UntilIdle();
  BackDash(enemy);
  UntilIdle();
  EXPECT_EQ(ActiveEffects(FXType::FootworkBackDash), 1);
}

TEST_F(Footwork, AForwardTapSoonAfterTheBackDashKeepsTheFistsDark) {
  Enemy* enemy = SpawnEnemy(3, 100000);
  BackDash(enemy);
  // The hero is still in the back-dash: its next tap waits, so the ability is driven as the hero would drive it.
  ASSERT_TRUE(footwork->isBackDash);
  ASSERT_EQ(hero->DirectionLook(), engine::Vec2Int(1, 0));
  ASSERT_NE(hero->CurrentPunchAttack(), nullptr);
  ASSERT_TRUE(hero->CurrentPunchAttack()->IsPossible(engine::Vec2Int(1, 0), *hero, hero->location()));
  footwork->ActionAbility(engine::Vec2Int(1, 0), *hero);
  ASSERT_TRUE(footwork->isAttack);
  Seconds(0.5);
  EXPECT_EQ(ActiveEffects(FXType::FootworkHands), 0);
}

TEST_F(Footwork, TheFireballFollowsTheFirstEnemyHitForTwoSeconds) {
  Enemy* enemy = SpawnEnemy(5, 100000);
  BackDash(enemy);
  UntilIdle();
  footwork->Influnce(*hero, *enemy, 0);
  ASSERT_EQ(ActiveEffects(FXType::FootworkFireball), 1);
  Frames(1);
  enemy->transform().SetPosition(engine::Vec3(7, 0, 0));
  Frames(2);
  Zolt::FX::FXItem* fireball = nullptr;
  for (auto* item : engine::Object::FindObjectsOfType<Zolt::FX::FXItem>())
    if (item->gameObject().activeInHierarchy() && item->gameObject().Name().rfind("FootworkFireball", 0) == 0)
      fireball = item;
  ASSERT_NE(fireball, nullptr);
  EXPECT_NEAR(fireball->transform().position().x, 7, 1e-3f);
  footwork->Influnce(*hero, *enemy, 0);
  EXPECT_EQ(ActiveEffects(FXType::FootworkFireball), 1) << "only the first hit after the back-dash is marked";
  Seconds(2.1);
  EXPECT_EQ(ActiveEffects(FXType::FootworkFireball), 0);
}

TEST_F(Footwork, RemovedWithTheLevelItReturnsItsFists) {
  Enemy* enemy = SpawnEnemy(5, 100000);
  BackDash(enemy);
  UntilIdle();
  Seconds(0.3);
  ASSERT_EQ(ActiveEffects(FXType::FootworkHands), 2);
  hero->RemoveAbility(*footwork);
  Frames(1);
  EXPECT_EQ(ActiveEffects(FXType::FootworkHands), 0);
  EXPECT_EQ(Pool::Instance()->FreeCount(Zolt::FX::FXPool::Instance()->Find(FXType::FootworkHands)->template_.Get()), 2);
}

}  // namespace
