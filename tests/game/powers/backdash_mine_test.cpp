// Back-dash mines: only a back-dash rolls and drops, a won roll grants a batch dropped one per back-dash, a new roll
// waits until the whole batch has gone off; a mine goes off when an enemy comes strictly nearer than its trigger
// radius or its fuse of game time runs out, and hurts every lane enemy strictly within its blast; the mines still
// lying go with the copy.
#include "abilities_kit.hpp"
#include "powers/ability_backdash_mine.hpp"

namespace {

using namespace powers_test;
using Zolt::FX::FXType;

class BackdashMines : public AbilitiesKit {
 protected:
  void SetUp() override {
    AbilitiesKit::SetUp();
    AddEffect(FXType::GrenadeThugExplosion);
    SpawnHero();
    Template<AbilityBackdashMineMine>("mine", "AbilityBackdashMineMine", {{"radiusTrigger", 1}, {"radiusDamage", 2}});
  }
  AbilityBackdashMine* Mines(float chance, float multiplier = 100) {
    return Give<AbilityBackdashMine>("AbilityBackdashMine",
                                     {{"progression", {{{"chance", chance}, {"multiplier", multiplier}}}},
                                      {"_countMines", 4},
                                      {"_timerExplosion", 3},
                                      {"_mineTemplate", AssetRef("abilities_kit/templates/mine")}},
                                     AbilityItemID::ICE_BREAKER);
  }
  std::vector<AbilityBackdashMineMine*> Lying() const {
    std::vector<AbilityBackdashMineMine*> out;
    for (auto* m : engine::Object::FindObjectsOfType<AbilityBackdashMineMine>())
      if (m->gameObject().activeInHierarchy() && !m->_isExplode) out.push_back(m);
    return out;
  }
};

TEST_F(BackdashMines, OnlyABackDashRollsAndAFullChanceGrantsABatchOfFour) {
  AbilityBackdashMine* mines = Mines(100);
  // Taps toward the face, or turning the hero, drop nothing.
  mines->ActionAbility(hero->DirectionLook(), *hero);
  EXPECT_EQ(mines->_currentCountMines, 0);
  EXPECT_TRUE(mines->_mines.empty());
  // Four back-dashes drop the batch one by one; a fifth drops nothing while the four lie.
  for (int i = 1; i <= 5; ++i) {
    mines->ActionAbility(-hero->DirectionLook(), *hero);
    EXPECT_EQ(static_cast<int>(mines->_mines.size()), std::min(i, 4)) << i;
  }
  EXPECT_EQ(mines->_currentCountMines, 0);
  // Once they have all gone off, the next back-dash rolls again.
  Seconds(3.2);
  EXPECT_TRUE(Lying().empty());
  mines->ActionAbility(-hero->DirectionLook(), *hero);
  EXPECT_EQ(mines->_mines.size(), 1u);
  EXPECT_EQ(mines->_currentCountMines, 3);
}

TEST_F(BackdashMines, AZeroChanceNeverGrantsABatch) {
  AbilityBackdashMine* mines = Mines(0);
  for (int i = 0; i < 50; ++i) mines->ActionAbility(-hero->DirectionLook(), *hero);
  EXPECT_TRUE(mines->_mines.empty());
}

TEST_F(BackdashMines, ABackDashOfTheHeroDropsAMineWithTheSpecialDamageShare) {
  AbilityBackdashMine* mines = Mines(100, 50);
  Enemy* ahead = SpawnEnemy(12, 1000);
  BackDash(ahead);
  ASSERT_EQ(mines->_mines.size(), 1u);
  AbilityBackdashMineMine* mine = mines->_mines.front().Get();
  EXPECT_FLOAT_EQ(mine->damage, 20);  // 40 x 50 %
  EXPECT_FLOAT_EQ(mine->timer, 3);
  EXPECT_NEAR(mine->transform().position().x, 0, 0.3f) << "at the hero's feet";
}

TEST_F(BackdashMines, AFuseOfGameTimeStretchesWithSlowMotion) {
  AbilityBackdashMine* mines = Mines(100);
  mines->ActionAbility(-hero->DirectionLook(), *hero);
  ASSERT_EQ(Lying().size(), 1u);
  Seconds(2.9);
  EXPECT_EQ(Lying().size(), 1u);
  Seconds(0.2);
  EXPECT_TRUE(Lying().empty());
  EXPECT_EQ(ActiveEffects(FXType::GrenadeThugExplosion), 1);

  runtime->SuperTimeScale = 0.5f;
  mines->ActionAbility(-hero->DirectionLook(), *hero);
  Seconds(5.8);
  EXPECT_EQ(Lying().size(), 1u) << "half speed: 3 s of game time take 6 s";
  Seconds(0.4);
  EXPECT_TRUE(Lying().empty());
  runtime->SuperTimeScale = 1;
}

TEST_F(BackdashMines, TheTriggerAndTheBlastAreStrictAndTheBlastReachesEveryoneWithinIt) {
  AbilityBackdashMine* mines = Mines(100);
  hero->transform().SetPosition(engine::Vec3(-30, 0, 0));
  mines->ActionAbility(-hero->DirectionLook(), *hero);
  AbilityBackdashMineMine* mine = mines->_mines.front().Get();
  mine->transform().SetPosition(engine::Vec3(0, 0, 0));
  hero->transform().SetPosition(engine::Vec3(-3, 0, 0));
  // Enemies of radius 0.5 on the hero's right: distances 1 (trigger edge), 1.4, 1.4 and 2 (blast edge).
  const float blast = mine->damage;
  ASSERT_FLOAT_EQ(blast, 40);
  Enemy* atTrigger = SpawnEnemy(1.5f, 100, 0, 0);
  Frames(3);
  ASSERT_EQ(Lying().size(), 1u) << "exactly at the trigger radius sets nothing off";
  Enemy* a = SpawnEnemy(1.9f, 10, 0, 1);
  Enemy* b = SpawnEnemy(1.9f, 10, 0, 1);
  Enemy* atBlast = SpawnEnemy(2.5f, 30, 0, 2);
  atTrigger->transform().SetPosition(engine::Vec3(1.4f, 0, 0));
  Frames(2);
  EXPECT_TRUE(Lying().empty());
  EXPECT_NEAR(atTrigger->Health().CurrentValue(), 100 - blast, 1e-3f);
  EXPECT_TRUE(a->IsDead());
  EXPECT_TRUE(b->IsDead()) << "the blast reaches a neighbour after the first of them died";
  EXPECT_FLOAT_EQ(atBlast->Health().CurrentValue(), 30);
}

TEST_F(BackdashMines, MinesStillLyingGoWithTheCopy) {
  AbilityBackdashMine* mines = Mines(100);
  mines->ActionAbility(-hero->DirectionLook(), *hero);
  mines->ActionAbility(-hero->DirectionLook(), *hero);
  ASSERT_EQ(Lying().size(), 2u);
  hero->RemoveAbility(*mines);
  Frames(1);
  EXPECT_TRUE(Lying().empty());
  EXPECT_EQ(ActiveEffects(FXType::GrenadeThugExplosion), 0) << "removed, not set off";
}

}  // namespace
