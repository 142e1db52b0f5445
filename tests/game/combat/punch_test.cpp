// The punch's choice of move on a tap and the moment its blow lands.
#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "enemies/red_area_controller.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/fx_pool.hpp"

namespace {

using kit::CombatKit;

class Punch : public CombatKit {
 protected:
  PunchAttack* CurrentPunch() { return hero->CurrentPunchAttack(); }
  // A warning circle of that radius centred at x.
  void AddWarning(float x, float radius) {
    engine::GameObject* go = SpawnObject("Warning");
    go->transform().SetPosition(engine::Vec3(x, 0, 0));
    go->transform().SetLocalScale(engine::Vec3(radius * 2, 1, 1));
    go->AddComponent<WarningCircleTracker>();
  }
};

struct MoveCase {
  const char* name;
  float enemyX;      // NAN: no enemy
  bool targetAhead;  // the hero remembers the enemy as its target
  int tap;
  float warningX;  // NAN: no warning circle
  AttackState expected;
};

class PunchMoves : public Punch, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PunchMoves, TheTapChoosesTheMove) {
  const MoveCase& c = GetParam();
  SpawnHero();
  Enemy* e = std::isnan(c.enemyX) ? nullptr : SpawnEnemy(c.enemyX, 10000);
  if (e && c.targetAhead) hero->Target = e;
  if (!std::isnan(c.warningX)) AddWarning(c.warningX, 2);
  Frames(1);
  Tap(c.tap);
  Frames(1);
  EXPECT_EQ(CurrentPunch()->State(), c.expected) << c.name;
}

// Hero at 0 facing right, radius 0.6, fight distance 1.5; enemies of radius 0.5; dash reach 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, PunchMoves,
    ::testing::Values(
        MoveCase{"enemy exactly at fight distance punches in place", 2.6f, false, 1, NAN, AttackState::Attack},
        MoveCase{"enemy in reach but farther dashes", 5.0f, false, 1, NAN, AttackState::AttackDash},
        MoveCase{"nothing at all steps forward", NAN, false, 1, NAN, AttackState::Move},
        MoveCase{"enemy out of reach ahead steps towards it", 12.0f, true, 1, NAN, AttackState::Move},
        MoveCase{"tapping away from a faced living target backs off", 12.0f, true, -1, NAN, AttackState::BackOff},
        MoveCase{"inside a warning circle any tap without a target backs off", NAN, false, 1, 1.0f,
                 AttackState::BackOff},
        MoveCase{"exactly on the circle's edge is no danger", NAN, false, 1, 2.0f, AttackState::Move}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(Punch, AnInPlacePunchLandsOnceAfterItsDamageOffset) {
  SpawnHero();
  Enemy* e = SpawnEnemy(2.6f, 1000);
  Tap(1);
  Frames(1);
  auto* p = CurrentPunch();
  ASSERT_EQ(p->State(), AttackState::Attack);
  // punch_0: 0.35 s, hit once the normalised time passes 0.5.
  int frames = 0;
  while (e->Health().CurrentValue() == 1000 && frames < 60) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(e->Health().CurrentValue(), 960);
  EXPECT_GE(frames, 9);
  EXPECT_LE(frames, 12);
  UntilIdle();
  EXPECT_EQ(e->Health().CurrentValue(), 960);
}

TEST_F(Punch, ADashClosesTheGapThenPunches) {
  SpawnHero();
  Enemy* e = SpawnEnemy(5.0f, 1000);
  Tap(1);
  Frames(1);
  ASSERT_EQ(CurrentPunch()->State(), AttackState::AttackDash);
  EXPECT_FLOAT_EQ(CurrentPunch()->ChargeDistance(), 5.0f - 1.1f - 1.5f);
  for (int i = 0; i < 60 && CurrentPunch()->State() == AttackState::AttackDash; ++i) Frames(1);
  ASSERT_EQ(CurrentPunch()->State(), AttackState::EndAttackDash);
  // The dash stops half a unit short of the stand-off point.
  const float gap = e->Position().x - hero->Position().x - e->Radius() - hero->FightDistance();
  EXPECT_LE(gap, 0.5f);
  EXPECT_GT(gap, 0.5f - 14.0f / 60.0f);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 0);  // the blow after a dash is posed frame by frame
  UntilIdle();
  EXPECT_EQ(e->Health().CurrentValue(), 960);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 1);
}

TEST_F(Punch, AStepMovesItsDistanceTowardTheTap) {
  SpawnHero();
  Tap(-1);
  UntilIdle();
  EXPECT_NEAR(hero->Position().x, -2.0f, 1e-4f);  // punch_0 steps 2
  EXPECT_EQ(hero->DirectionLook(), engine::Vec2Int(-1, 0));
}

TEST_F(Punch, ABackDashMovesAlongTheTapWhileTheHeroKeepsItsFace) {
  SpawnHero();
  Enemy* e = SpawnEnemy(12.0f, 10000);
  hero->Target = e;
  Tap(-1);
  UntilIdle();
  EXPECT_NEAR(hero->Position().x, -3.0f, 1e-4f);
  EXPECT_EQ(hero->DirectionLook(), engine::Vec2Int(1, 0));
}

TEST_F(Punch, OnlyTheFirstEnemyOfALaneIsATarget) {
  SpawnHero();
  Enemy* near = SpawnEnemy(2.6f, 1000);
  Enemy* behind = SpawnEnemy(3.0f, 1000);
  Tap(1);
  UntilIdle();
  EXPECT_EQ(near->Health().CurrentValue(), 960);
  EXPECT_EQ(behind->Health().CurrentValue(), 1000);
}

TEST_F(Punch, TargetsOfSeveralLanesAreAllHitNearestFirst) {
  SpawnHero();
  Enemy* far = SpawnEnemy(2.9f, 1000, 0, 0);
  Enemy* near = SpawnEnemy(2.6f, 1000, 0, 1);
  Tap(1);
  Frames(1);
  ASSERT_EQ(CurrentPunch()->Targets().size(), 2u);
  EXPECT_EQ(CurrentPunch()->Targets()[0].Get(), near);
  UntilIdle();
  EXPECT_EQ(near->Health().CurrentValue(), 960);
  EXPECT_EQ(far->Health().CurrentValue(), 960);
}

TEST_F(Punch, ADashStopsAtTheBorderOfATallObjectAndPunchesThere) {
  AddTallObject(11, 3, 2, 2);  // top from 9 to 13, ground on both sides
  SpawnHero(2);
  Enemy* e = SpawnEnemy(8.8f, 1000);  // still on the ground, just short of the border
  Tap(1);
  Frames(1);
  ASSERT_EQ(CurrentPunch()->State(), AttackState::AttackDash);
  for (int i = 0; i < 60 && CurrentPunch()->State() == AttackState::AttackDash; ++i) Frames(1);
  // Three units of look-ahead reach the top at x = 6, before the stand-off point at 6.3.
  EXPECT_GE(hero->Position().x, 6.0f);
  EXPECT_LT(hero->Position().x, 6.0f + 14.0f / 60.0f);
  UntilIdle();
  EXPECT_EQ(e->Health().CurrentValue(), 960);
}

TEST_F(Punch, OnABonusLevelTheHitEffectComesFromTheBonusTable) {
  SpawnHero();
  Zolt::Data::LevelScript bonus;
  bonus.type = Zolt::Data::LevelType::Bonus;
  runtime->LevelData = &bonus;
  hero->ReloadCombos();  // Prepare picks the hit effects of the level
  SpawnEnemy(2.6f, 1000);
  Tap(1);
  UntilIdle();
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::PunchBonus0), 1);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::Punch0), 0);
  runtime->LevelData = nullptr;
}

TEST_F(Punch, DiscardInTheMiddleLeavesThePunchIdleAndTheNextTapStartsCleanly) {
  SpawnHero();
  Enemy* e = SpawnEnemy(5.0f, 1000);
  Tap(1);
  Frames(3);
  hero->ClearActions();
  EXPECT_FALSE(CurrentPunch()->InProcess());
  Tap(1);
  UntilIdle();
  EXPECT_EQ(e->Health().CurrentValue(), 960);
}

// Attack assets keep the run state of the hero that used them last; a new hero inherits none of it, whichever chain
// it plays.
TEST_F(Punch, ANewHeroInheritsNoRunStateFromAnyChain) {
  SpawnHero();  // the opening chain closes on the first idle frame: the hero plays the second chain
  Tap(1);
  Frames(3);
  ASSERT_EQ(CurrentPunch()->State(), AttackState::Move);
  engine::Object::Destroy(&hero->gameObject());
  Frames(1);
  SpawnHero(20);
  for (const auto& chain : hero->Combos())
    for (Attack* a : chain) EXPECT_FALSE(a->InProcess()) << a->Name();
  EXPECT_FLOAT_EQ(hero->Position().x, 20) << "the old hero's step went on with the new one";
  hero->ClearActions();  // discards the current punch without touching the old hero's body
  Tap(1);
  UntilIdle();
  EXPECT_GT(hero->Position().x, 20);
}

TEST_F(Punch, IsPossibleAsksForALivingEnemyInReachOnThatSide) {
  SpawnHero();
  SpawnEnemy(5.0f, 1000);
  auto* p = CurrentPunch();
  EXPECT_TRUE(p->IsPossible({1, 0}, *hero, location));
  EXPECT_FALSE(p->IsPossible({-1, 0}, *hero, location));
}

}  // namespace
