// Weapon and berserk punches, the weapon model's dissolve, facing, the heroic pose's jump out of view, the dance,
// the waits before the fly-away and the menu hero's idle routine.
#include <cmath>
#include <set>

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_combo_counter.hpp"
#include "ui/currency_counters.hpp"
#include "ui/ui_manager.hpp"

namespace {

using kit::CombatKit;

class WeaponPunches : public CombatKit {
 protected:
  // Level 1 gives the hero a weapon model, which the dissolve tests need; the NoWeaponModel
  // fixture covers the case without one.
  void Tune(kit::KitOptions& o) override { o.weaponsLevel = 1; }
  void SetUp() override {
    CombatKit::SetUp();
    SpawnHero();
  }
};

TEST_F(WeaponPunches, PickupsOfOneKindAddUpAndTheCounterShowsThem) {
  hero->AddWeapon(5);
  hero->AddWeapon(3);
  EXPECT_EQ(hero->DropPunchCount(), 8);
  auto* counter = dynamic_cast<UpBarCounter*>(hero->bigCounter());
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->Value(), 8);
  // Setting the count to 0 ends the weapon: its destroy effect plays and the counter is hidden.
  hero->SetDropPunchCount(0);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::DestroyWeapon1), 1);
  EXPECT_FALSE(counter->Visible());
}

TEST_F(WeaponPunches, ABerserkPickupReplacesTheWeapon) {
  hero->AddWeapon(6);
  hero->AddBerserk(4);
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::Berserk);
  // The count is 4, not 6 + 4: punches of another kind replace the old ones and do not add up with
  // them.
  EXPECT_EQ(hero->DropPunchCount(), 4);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::DestroyWeapon1), 1);
}

TEST_F(WeaponPunches, NoWeaponOnceTheArcadeSequenceStarted) {
  runtime->isArcadeStart = true;
  hero->AddWeapon(5);
  EXPECT_EQ(hero->DropPunchCount(), 0);
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::None);
  hero->AddBerserk(2);  // berserk has no such check
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::Berserk);
}

TEST_F(WeaponPunches, AnAppearStopsARunningDissolveAndGoesBackFromWhereItWas) {
  // Begins from the shown state, so the dissolve that follows has its whole way to go.
  hero->AppearWeapon();
  EXPECT_FALSE(hero->WeaponIsDissolve);
  hero->DissolveWeapon();
  EXPECT_TRUE(hero->WeaponIsDissolve);
  Seconds(0.15);
  const float reached = hero->_dissolve;
  // The wide range only makes sure that the dissolve is partly done, so the turn back starts from
  // somewhere in the middle.
  EXPECT_GT(reached, 0.2f);
  EXPECT_LT(reached, 0.9f);
  hero->AppearWeapon();
  hero->AppearWeapon();  // already shown: nothing
  Frames(1);
  // Had the appear started again from fully dissolved, the value after one frame would be above
  // the one reached.
  EXPECT_LT(hero->_dissolve, reached);
  Seconds(0.4);
  // 0 is the fully shown model.
  EXPECT_FLOAT_EQ(hero->_dissolve, 0);
}

TEST_F(WeaponPunches, TheWeaponStatesShowTheModelAndThePlainIdleDissolvesIt) {
  hero->AddWeapon(3);
  Seconds(0.6);  // the cross-fade into "Battlestaff Idle" runs its course
  EXPECT_FALSE(hero->WeaponIsDissolve);
  // Puts an enemy within reach, so the tap leads to a punch state.
  SpawnEnemy(2.6f, 1000);
  Tap(1);
  Seconds(0.2);  // a punch state carries the "Weapon" tag: the weapon stays out
  EXPECT_FALSE(hero->WeaponIsDissolve);
  // With no punches left the hero returns to the plain idle, and entering that state is what
  // dissolves the model.
  hero->SetDropPunchCount(0);
  Seconds(0.6);
  EXPECT_TRUE(hero->WeaponIsDissolve);
}

class NoWeaponModel : public CombatKit {};

TEST_F(NoWeaponModel, BelowLevelOneThereIsNoModelToShowOrDissolve) {
  SpawnHero();
  hero->AddWeapon(2);  // the debug option allows weapon punches at level 0
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::Weapon);
  hero->AppearWeapon();
  // Appearing has nothing to show, so the flag stays true although AppearWeapon was called.
  EXPECT_TRUE(hero->WeaponIsDissolve);
  for (const auto& w : hero->_weapons) EXPECT_FALSE(w->activeSelf());
}

class Presentation : public CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    SpawnHero(12);
  }
};

TEST_F(Presentation, LookingTheWayAlreadyFacedStartsNoTurn) {
  // The test means something only if the hero already faces right.
  ASSERT_EQ(hero->DirectionLook(), engine::Vec2Int(1, 0));
  hero->Look(engine::Vec2Int(1, 0));
  EXPECT_FALSE(engine::tw::IsTweening(&hero->transform()));
  hero->Look(engine::Vec2Int(-1, 0));
  EXPECT_TRUE(engine::tw::IsTweening(&hero->transform()));
  // Gives the turn time to finish; the forward vector is only near -1 on x once it has.
  Seconds(0.2);
  EXPECT_NEAR(hero->transform().forward().x, -1, 1e-3f);
}

TEST_F(Presentation, TheHeroicPoseJumpsTwoUnitsBeyondTheRightEdge) {
  Frames(10);  // the camera settles on the hero
  engine::Camera* cam = eye->Camera();
  ASSERT_NE(cam, nullptr);
  // The ray goes through the right edge of the view. Where it meets the plane z = 0 is the world x
  // of that edge at the hero's depth.
  const engine::Ray edge = cam->ViewportPointToRay(engine::Vec3(1, 0, 0));
  float enter = 0;
  ASSERT_TRUE(engine::Plane(engine::Vec3(0, 0, -1), engine::Vec3(0)).Raycast(edge, enter));
  const float rightEdge = edge.GetPoint(enter).x;
  // Gives the hero a punch state to lose, as None would otherwise prove nothing.
  hero->AddBerserk(3);
  // The routine runs up to its first wait inside StartRoutine, so the changes below are checked
  // without a frame passing.
  hero->StartRoutine(hero->ToHeroPose(true));
  EXPECT_TRUE(hero->animator()->GetBool("HeroPose"));
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::None);
  EXPECT_TRUE(hero->UserInputIgnore);
  hero->SetPunchState(CharacterStatePunches::Weapon);  // refused during the pose
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::None);
  Seconds(1.5);
  EXPECT_NEAR(hero->Position().x, rightEdge + 2, 0.05f);
  EXPECT_NEAR(hero->Position().y, 12, 0.05f);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::HeroJump), 1);
}

TEST_F(Presentation, TheDanceSpeedFitsItsRepeatsIntoTheDanceTime) {
  hero->danceAnimationData = {{"Dance Disco", "Dance Disco", 2}};  // a 1.2 s clip
  hero->StartRoutine(hero->PlayDanceAtTheLevelEnd());
  EXPECT_TRUE(runtime->isEndLevel);
  Seconds(1.1);
  // Two repeats of 1.2 seconds are 2.4 seconds of clip; at speed 0.8 they fill 3 seconds.
  EXPECT_FLOAT_EQ(hero->animator()->GetFloat("DanceSpeed"), 0.8f);
  // The emotion comes later than the dance: absent at 1.1 seconds, there at 2.1 and gone again at
  // 4.6.
  EXPECT_EQ(hero->Emotion(), nullptr);
  Seconds(1.0);
  EXPECT_NE(hero->Emotion(), nullptr);
  Seconds(2.5);
  EXPECT_EQ(hero->Emotion(), nullptr);
}

TEST_F(Presentation, TheFlyAwayWaitsForBusyPowersAndForARevive) {
  Ability* power = hero->ComboCounter();
  ASSERT_NE(power, nullptr);
  power->Busy = true;
  engine::RoutineHandle wait = hero->StartRoutine(hero->WaitUntilCanFlyAway());
  Seconds(2);  // past the one-second fly delay
  EXPECT_TRUE(wait.IsRunning());
  // The hero is marked dead before the power stops being busy, so there is no moment at which
  // nothing holds the wait.
  hero->_isDead = true;
  power->Busy = false;
  Frames(3);
  EXPECT_TRUE(wait.IsRunning());
  hero->Revive();
  Frames(2);
  EXPECT_FALSE(wait.IsRunning());
}

TEST_F(Presentation, WithoutTheDelayTheWaitEndsAtOnceWhenNothingHoldsIt) {
  engine::RoutineHandle wait = hero->StartRoutine(hero->WaitUntilCanFlyAwayNoDelay());
  // The routine has already ended when StartRoutine returns; not even one frame is spent.
  EXPECT_FALSE(wait.IsRunning());
}

TEST_F(Presentation, TheMenuIdlePlaysTheIdleOneToThreeTimesBetweenRareIdles) {
  auto* shared = Zolt::Data::DB::Instance()->sharedGameData();
  ASSERT_NE(shared, nullptr);
  // The upper bound is left out: 4 allows one, two or three repeats, as the set at the end
  // confirms.
  shared->maxIdle0RepeatTimes = 4;
  shared->idle0AnimName = "PlayArcade";                // 2 s in the menu controller
  shared->rareIdleAnimNames = {"UpKick", "Uppercut"};  // 1.4 s and 1.2 s
  const double rareLength[] = {1.4, 1.2};
  engine::Animator* anim = hero->animator();
  anim->SetController(hero->characterMainMenuAnimator.Get());
  anim->SetInteger("RareIdleIndex", 0);
  hero->StartIdleAnimation();

  // Each rare idle is seen by its index; the time since the previous one ended is the plain idle's share.
  std::set<long> repeats;
  std::set<int> indices;
  double plainFrom = engine::Time::timeAsDouble;
  for (int frame = 0; frame < 60 * 100; ++frame) {
    Frames(1);
    const int idx = anim->GetInteger("RareIdleIndex");
    if (idx == 0) continue;
    // Put back to 0 by the test, so that the next rare idle shows up as a fresh change, even when
    // it has the same index.
    anim->SetInteger("RareIdleIndex", 0);
    ASSERT_TRUE(idx == 1 || idx == 2) << idx;
    // The time since the plain idle began, divided by its 2 second clip, gives the number of
    // repeats: 4 seconds are 2.
    const double plain = (engine::Time::timeAsDouble - plainFrom) / 2.0;
    EXPECT_NEAR(plain, std::round(plain), 0.05) << "the plain idle ends between two of its clip lengths";
    repeats.insert(std::lround(plain));
    indices.insert(idx);
    // The plain idle resumes only after the rare clip, so its start is moved on by that clip's
    // length: 1.4 seconds for index 1, 1.2 for index 2.
    plainFrom = engine::Time::timeAsDouble + rareLength[idx - 1];
  }
  EXPECT_EQ(repeats, (std::set<long>{1, 2, 3}));
  EXPECT_EQ(indices, (std::set<int>{1, 2}));

  hero->StopIdleAnimation();
  // Longer than the longest possible gap, three plain idles of 2 seconds and a rare clip of 1.4,
  // so a routine still running would have shown itself.
  Seconds(12);
  EXPECT_EQ(anim->GetInteger("RareIdleIndex"), 0) << "a stopped routine plays no more rare idles";
}

}  // namespace
