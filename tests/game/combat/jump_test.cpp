// Jumps onto and off tall objects: when a tap jumps instead of punching, the invulnerable flight along the spot's
// path, the early return of control and the catch of one enemy in mid-air.
#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "flow/world.hpp"
#include "fx/fx_pool.hpp"

namespace {

using kit::CombatKit;

// Tall object at x = 10, top [7, 13) at height 3; the hero's left zone is (3, 8.5), its right one (11.5, 17).
class Jumps : public CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    tall = AddTallObject(10, 3, 3, 3);
  }
  PunchAttack* punch() { return hero->CurrentPunchAttack(); }
  bool TapDecides(float heroX, int side) {
    hero->transform().SetPosition(engine::Vec3(heroX, hero->OnGround ? 0.0f : 3.0f, 0));
    return punch()->CheckVerticalGameplay(engine::Vec2Int(side, 0), *hero, location);
  }
  TallObject* tall = nullptr;
};

struct Decision {
  const char* name;
  bool onGround;
  float x;
  int tap;
  bool jumps;
};

class JumpDecisions : public Jumps, public ::testing::WithParamInterface<Decision> {};

TEST_P(JumpDecisions, ATapJumpsOnlyFromAZoneTowardTheRightSide) {
  const Decision& d = GetParam();
  SpawnHero(0);
  hero->OnGround = d.onGround;
  EXPECT_EQ(TapDecides(d.x, d.tap), d.jumps) << d.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, JumpDecisions,
                         ::testing::Values(Decision{"ground, in the left zone, toward it", true, 4, 1, true},
                                           Decision{"ground, in the left zone, away from it", true, 4, -1, false},
                                           Decision{"ground, outside the zone", true, 1, 1, false},
                                           Decision{"ground, the point ahead leaves the zone", true, 8, 1, false},
                                           Decision{"ground, in the right zone, toward it", true, 16, -1, true},
                                           Decision{"top, near the left edge, away from the middle", false, 8, -1,
                                                    true},
                                           Decision{"top, near the left edge, toward the middle", false, 8, 1, false},
                                           Decision{"top, in the middle", false, 10, -1, false}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(Jumps, AnEnemyAtHandOnTheTappedSideIsPunchedInstead) {
  SpawnHero(4);
  SpawnEnemy(6, 1000);
  Tap(1);
  Frames(1);
  EXPECT_EQ(punch()->State(), AttackState::Attack);
}

TEST_F(Jumps, AJumpUpIsInvulnerableAndGivesTapsBackBeforeItEnds) {
  SpawnHero(4);
  Tap(1);
  Frames(1);
  ASSERT_EQ(punch()->State(), AttackState::FlyUp);
  PunchAttack* jumping = punch();
  EXPECT_TRUE(hero->IsGod);
  EXPECT_FALSE(hero->OnGround);
  hero->AddDamage(50, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), 300);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::JumpInFlying), 1);
  // Control comes back at 0.75 of the 1 s jump; the attack then reports done.
  Seconds(0.7);
  EXPECT_TRUE(jumping->InProcess());
  Seconds(0.1);
  EXPECT_FALSE(jumping->InProcess());
  EXPECT_TRUE(hero->IsGod);  // still flying to the end of the path
  Seconds(0.3);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_NEAR(hero->Position().x, 7.5f, 0.05f);
  EXPECT_NEAR(hero->Position().y, 3.0f, 0.05f);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::JumpLanding), 1);
  // Up there the lanes are those of the top.
  EXPECT_TRUE(hero->Layers().empty());
}

TEST_F(Jumps, OnTopTappingAwayFromTheMiddleJumpsDown) {
  SpawnHero(4);
  Tap(1);
  Seconds(1.2);
  ASSERT_FALSE(hero->OnGround);
  Tap(-1);
  Frames(1);
  EXPECT_EQ(punch()->State(), AttackState::FlyDown);
  Seconds(1.2);
  EXPECT_TRUE(hero->OnGround);
  EXPECT_NEAR(hero->Position().x, 4.0f, 0.05f);
  EXPECT_NEAR(hero->Position().y, 0.0f, 0.05f);
}

class JumpCatches : public Jumps {
 protected:
  void Tune(kit::KitOptions& o) override { o.superpower = Zolt::Data::SuperpowerItemID::TORNADO; }
  // An enemy in the air along the tall object's left enemy spot, facing the given side.
  // It stands on the side it faces away from, so rejoining a lane at the jump's release keeps its facing.
  kit::StandInBrain* Flyer(int facing) {
    flyer = SpawnEnemy(facing > 0 ? -30.0f : 30.0f, 1000);
    flyer->RemoveFromCharacterLayer();
    flyer->Direction = engine::Vec3(static_cast<float>(facing), 0, 0);
    auto* brain = static_cast<kit::StandInBrain*>(flyer->AI());
    brain->SetFlight(1, 1);
    tall->leftSpotEnemy.enemyFly = flyer;
    return brain;
  }
  Enemy* flyer = nullptr;
};

TEST_F(JumpCatches, AnEnemyFlyingTheSameWayIsNeverCaught) {
  SpawnHero(4);
  kit::StandInBrain* brain = Flyer(1);
  Tap(1);
  Frames(1);
  ASSERT_EQ(punch()->State(), AttackState::FlyUp);
  Seconds(1.2);
  EXPECT_EQ(brain->cancels, 0);
  EXPECT_FLOAT_EQ(flyer->Health().CurrentValue(), 1000);
}

TEST_F(JumpCatches, AnEnemyFlyingTheOtherWayIsCaughtOnceAndTheBlowFeedsTheMeter) {
  SpawnHero(4);
  hero->_superPunchMeter->UnFreeze();
  kit::StandInBrain* brain = Flyer(-1);
  Tap(1);
  Seconds(1.2);
  EXPECT_EQ(brain->cancels, 1);
  EXPECT_FLOAT_EQ(flyer->Health().CurrentValue(), 960);
  // The hero was invulnerable during the jump, yet the caught blow fills the meter.
  EXPECT_FLOAT_EQ(hero->_superPunchMeter->nextFill, 0.1f);
}

TEST_F(JumpCatches, AnEnemyThatJoinsTheLaneAheadMidJumpIsKnockedOntoTheTop) {
  SpawnHero(4);
  Tap(1);
  Frames(2);
  ASSERT_EQ(punch()->State(), AttackState::FlyUp);
  Enemy* late = SpawnEnemy(6.5f, 1000);
  auto* brain = static_cast<kit::StandInBrain*>(late->AI());
  Seconds(1.2);
  EXPECT_EQ(brain->cancels, 1);
  EXPECT_EQ(brain->activeTall.Get(), tall);
  EXPECT_EQ(brain->activeSpot, &tall->leftSpotEnemy);
  EXPECT_FLOAT_EQ(late->Health().CurrentValue(), 960);
}

}  // namespace
