// The three melee brains: one table of how BanditAI and PunkAI depart from ThugAI, then the thug's own extras.
#include <optional>

#include "enemy_kit.hpp"

namespace {

using enemykit::EnemyKit;
using enemykit::Kind;
using engine::Vec2;
using engine::Vec3;

// Each flag is an expected answer that the tests compare with what they observe, so a kind fails
// when it gains a behaviour as well as when it loses one. A new brain needs all nine answers.
struct MeleeRow {
  Kind kind;
  bool rangeOnHeroSideOnly;
  bool arrivesWhileFrozen;
  bool rangeFollowsDuringWindUp;
  bool rangeWithoutWindUp;
  bool attackRunsWhileFrozen;
  bool rangeKeptAfterMiss;
  bool firstPauseSlowedByItsOwnTime;
  bool rangeKeptThroughRagdoll;
  bool windUpShowsMarkAndSound;
};

// The values are matched to the fields by position. Two swapped columns still compile, so keep
// this order in step with MeleeRow.
const MeleeRow kRows[] = {
    //                 side  frozen follow noWind runs  miss  own  ragdoll mark
    {enemykit::kThug, true, false, true, false, false, false, true, false, true},
    {enemykit::kBandit, false, true, false, false, false, true, false, false, false},
    {enemykit::kPunk, false, true, false, true, true, true, false, true, false},
};

class Melee : public EnemyKit, public ::testing::WithParamInterface<MeleeRow> {
 protected:
  Enemy* enemy = nullptr;
  MeleeAI* brain = nullptr;

  // A hero at 0 and an enemy of the row's kind right beside it, without the first-attack pause unless asked.
  void Start(bool firstPause = false, float windUp = -1) {
    SpawnHero();
    // The raised maximum, filled up at once, keeps the hero alive through the blows, so a death
    // cannot cut a test short.
    hero->Health().Change(1e6f);
    hero->Health().SetToMaximum();
    enemy = SpawnKind(GetParam().kind, 2.7f);
    brain = static_cast<MeleeAI*>(enemy->AI());
    if (!firstPause) enemy->FirstDelayAttack().Change(0);
    // A negative windUp keeps the duration from the template, while 0 is a real value that means
    // no wind-up.
    if (windUp >= 0) brain->_durationCharger = windUp;
  }
  bool Reach(AI::State s, int max = 600) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
  std::optional<Vec2> Range() const { return brain->TossForbiddenRange(); }
};

TEST_P(Melee, NoThrowRangeAtTheStartOfTheWindUp) {
  Start();
  ASSERT_TRUE(Reach(AI::State::Charge));
  const float x = enemy->Position().x;
  const float d = brain->_distanceAttack;
  // The range is optional, so it is asserted before it is read. With the enemy at 2.7 and an
  // attack distance of 1, the thug would give 1.7 to 2.7 and the other two 1.7 to 3.7.
  ASSERT_TRUE(Range());
  // The hero stands left of the enemy.
  const Vec2 expected = GetParam().rangeOnHeroSideOnly ? Vec2(x - d, x) : Vec2(x - d, x + d);
  EXPECT_NEAR(Range()->x, expected.x, 1e-4);
  EXPECT_NEAR(Range()->y, expected.y, 1e-4);
}

TEST_P(Melee, ArrivalWhileMovementIsFrozen) {
  Start();
  // Movement is frozen before the first frame, so leaving Move within the 30 frames shows that the
  // brain checks for arrival without needing to walk.
  enemy->FreezeMove = true;
  Frames(30);
  EXPECT_EQ(brain->AIState() != AI::State::Move, GetParam().arrivesWhileFrozen);
}

TEST_P(Melee, TheRangeDuringALongWindUp) {
  Start(false, 5);
  ASSERT_TRUE(Reach(AI::State::Charge));
  const Vec2 first = *Range();
  // Shifting the enemy by 1 moves the upper end of a following range by 1 and leaves a fixed one
  // alone. The 0.5 below separates the two cases.
  enemy->transform().SetPosition(enemy->Position() + Vec3(1, 0, 0));
  Frames(2);
  ASSERT_TRUE(Range());
  EXPECT_EQ(Range()->y > first.y + 0.5f, GetParam().rangeFollowsDuringWindUp);
}

TEST_P(Melee, TheRangeWhenThereIsNoWindUp) {
  Start(false, 0);
  // The test waits for Attack because a zero wind-up may never show a Charge state to wait for.
  ASSERT_TRUE(Reach(AI::State::Attack));
  EXPECT_EQ(Range().has_value(), GetParam().rangeWithoutWindUp);
}

TEST_P(Melee, AnAttackUnderFreezeAttack) {
  Start();
  ASSERT_TRUE(Reach(AI::State::Attack));
  enemy->FreezeAttack = true;
  const float health = hero->Health().CurrentValue();
  // Three attack lengths are enough for a running attack to reach Cooldown, while a held one keeps
  // its timer at 0. In both cases the frozen blow must deal no damage.
  Seconds(brain->_durationAttack * 3);
  EXPECT_EQ(brain->AIState() == AI::State::Cooldown, GetParam().attackRunsWhileFrozen);
  if (!GetParam().attackRunsWhileFrozen) {
    EXPECT_FLOAT_EQ(brain->Timer(), 0);
  }
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health);
}

TEST_P(Melee, AHitThatMisses) {
  Start(false, 0.3f);
  ASSERT_TRUE(Reach(AI::State::Charge));
  // The hero leaves during the wind-up, so the attack still runs to its end but finds nobody in
  // reach.
  hero->transform().SetPosition(Vec3(-6, 0, 0));
  const float health = hero->Health().CurrentValue();
  ASSERT_TRUE(Reach(AI::State::Cooldown));
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health);
  EXPECT_EQ(Range().has_value(), GetParam().rangeKeptAfterMiss);
  // The thug's hit sound plays even though the blow misses.
  EXPECT_EQ(Played("man_hammer_hit"), GetParam().windUpShowsMarkAndSound ? 1 : 0);
}

TEST_P(Melee, AHitThatLandsDealsTheDamageStatAndClearsTheRange) {
  Start();
  const float health = hero->Health().CurrentValue();
  ASSERT_TRUE(Reach(AI::State::Cooldown));
  // The loss must equal the damage stat exactly once, which also rules out a second blow before
  // Cooldown. After a hit all three kinds drop the range, unlike after a miss.
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health - enemy->Damage().Value());
  EXPECT_FALSE(Range());
}

TEST_P(Melee, TheFirstAttackPauseOfAStunnedEnemy) {
  Start(true);
  ASSERT_TRUE(Reach(AI::State::FirstAttack));
  // This stops the enemy's own clock. Only a pause counted on that clock, the thug's, is still
  // running half a second after its normal end.
  enemy->FactorDeltaTime = 0;
  Seconds(enemy->FirstDelayAttack().Value() + 0.5);
  EXPECT_EQ(brain->AIState() == AI::State::FirstAttack, GetParam().firstPauseSlowedByItsOwnTime);
}

TEST_P(Melee, TheFirstAttackPauseComesOnceEvenAfterAReset) {
  Start(true);
  ASSERT_TRUE(Reach(AI::State::FirstAttack));
  ASSERT_TRUE(Reach(AI::State::Charge));
  brain->ResetState();
  Frames(1);
  // Stopping at whichever state comes first lets the next check tell them apart. Waiting for
  // Charge alone would also pass if the pause ran a second time.
  ASSERT_TRUE(
      Until([&] { return brain->AIState() == AI::State::Charge || brain->AIState() == AI::State::FirstAttack; }));
  EXPECT_EQ(brain->AIState(), AI::State::Charge);
}

TEST_P(Melee, ARagdollDuringTheWindUp) {
  Start(false, 5);
  ASSERT_TRUE(Reach(AI::State::Charge));
  enemy->TransitionToRagdoll(Vec3(0));
  // No frame passes after the knock-down, so a brain that drops its range has to do so inside the
  // transition itself.
  EXPECT_EQ(Range().has_value(), GetParam().rangeKeptThroughRagdoll);
}

TEST_P(Melee, DeathDuringTheWindUpClearsTheRangeAndTheMark) {
  Start(false, 5);
  ASSERT_TRUE(Reach(AI::State::Charge));
  enemy->AddDamage(1e6f, hero, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  EXPECT_FALSE(Range());
  EXPECT_TRUE(RedAreaController::Areas().empty());
}

TEST_P(Melee, TheWindUpMarkAndSound) {
  Start(false, 5);
  ASSERT_TRUE(Reach(AI::State::Charge));
  const bool shown = GetParam().windUpShowsMarkAndSound;
  EXPECT_EQ(Played("man_hammer_up"), shown ? 1 : 0);
  EXPECT_EQ(RedAreaController::Areas().size(), shown ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Brains, Melee, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.kind.name); });

// ---------------------------------------------------------------- the thug's own

class Thug : public EnemyKit {
 protected:
  Enemy* enemy = nullptr;
  ThugAI* brain = nullptr;
  void Start() {
    SpawnHero();
    hero->Health().Change(1e6f);
    hero->Health().SetToMaximum();
    enemy = SpawnKind(enemykit::kThug, 2.7f);
    enemy->FirstDelayAttack().Change(0);
    brain = static_cast<ThugAI*>(enemy->AI());
  }
};

TEST_F(Thug, HoldsAtTheEndOfItsWindUpWhileTheTutorialAsks) {
  Start();
  // The flag is set before the wind-up starts. The brain then stays in Charge with its normalized
  // time at 1 or more and its animator stopped, and clearing the flag must bring the attack and
  // the normal speed back within two frames.
  brain->waitForAttack = true;
  ASSERT_TRUE(Until([&] { return brain->AIState() == AI::State::Charge; }));
  Seconds(brain->_durationCharger * 3);
  EXPECT_EQ(brain->AIState(), AI::State::Charge);
  EXPECT_FLOAT_EQ(enemy->Animator()->speed, 0);
  EXPECT_GE(brain->NormalizedTime(), 1);
  brain->waitForAttack = false;
  Frames(2);
  EXPECT_EQ(brain->AIState(), AI::State::Attack);
  EXPECT_FLOAT_EQ(enemy->Animator()->speed, 1);
}

TEST_F(Thug, ReportsTheEndOfEveryHit) {
  Start();
  int ends = 0;
  // The handler counts into a local variable by reference, so it must not be called after this
  // test returns.
  brain->OnAttackEnd.Add([&] { ++ends; });
  ASSERT_TRUE(Until([&] { return brain->AIState() == AI::State::Cooldown; }));
  EXPECT_EQ(ends, 1);
}

}  // namespace
