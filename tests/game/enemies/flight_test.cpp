// An enemy's side of the tornado: lifted out of its lane along its orbit, dropped, hurt once on landing and, when it
// survives, back on its feet in a lane; also when it comes down on a tall object.
#include <cmath>
#include <memory>

#include "combat/ragdoll.hpp"
#include "enemy_kit.hpp"
#include "engine/physics/rigidbody.hpp"
#include "powers/ability_tornado.hpp"
#include "powers/flying_body_trajectory.hpp"

namespace {

using enemykit::EnemyKit;
using engine::Vec3;

class Flight : public EnemyKit {
 protected:
  std::unique_ptr<AbilityTornado> tornado = std::make_unique<AbilityTornado>();
  Enemy* enemy = nullptr;

  void Lift(float x, float health, float damage, Vec3 center, float orbitHeight = 2, float orbitRadius = 2) {
    SpawnHero();
    tornado->_character = hero;
    AbilityTornado::damage = damage;
    enemy = SpawnKind(enemykit::kThug, x);
    enemy->Health().Change(health);
    enemy->Health().SetToMaximum();
    FlyingBodyTrajectory orbit;
    orbit.height = orbitHeight;
    orbit.radius = orbitRadius;
    orbit.orbitalSpeed = 120;
    orbit.selfRotationSpeed = 90;
    enemy->Fly(*tornado, center, 0.5f, orbit);
  }
  Ragdoll::Bone& Pelvis() { return *enemy->Ragdoll()->GetBone(BoneType::Pelvis); }
  bool BackInALane() const { return enemy->EnemyLayer && enemy->IsAllowAttack() && !enemy->InFlight(); }
};

TEST_F(Flight, ALiftedEnemyLeavesItsLaneAndCirclesTheCentre) {
  Lift(2, 100, 10, Vec3(0, 0, 0));
  EXPECT_FALSE(enemy->AI()->enabled());
  EXPECT_TRUE(enemy->Ragdoll()->ActiveRagdoll());
  EXPECT_EQ(enemy->EnemyLayer, nullptr);
  EXPECT_FALSE(enemy->IsAllowAttack());
  EXPECT_FALSE(Pelvis().Rigidbody()->useGravity);
  Frames(120);
  const Vec3 p = Pelvis().Position();
  EXPECT_NEAR(p.y, 2, 0.5f);
  EXPECT_NEAR(std::hypot(p.x, p.z), 2 * 0.7f, 0.4f);
  EXPECT_TRUE(enemy->InFlight());
  EXPECT_FALSE(enemy->IsDead());
}

struct DropRow {
  const char* name;
  float health;
  bool survives;
};

class FlightDrop : public Flight, public ::testing::WithParamInterface<DropRow> {};

TEST_P(FlightDrop, TheLandingHitAndWhatFollows) {
  const DropRow& row = GetParam();
  Lift(2, row.health, 30, Vec3(0, 0, 0));
  Frames(90);
  enemy->DropBody();
  ASSERT_TRUE(Until([&] { return !enemy->FlyingRoutine.IsRunning(); }, 200));
  const Vec3 v = enemy->flyVelocity;
  if (row.survives) {
    // Released when its orbit turns along depth, with that depth taken away and a push upward.
    EXPECT_EQ(v.z, 0);
    EXPECT_FLOAT_EQ(v.y, 0.5f);
  } else {
    EXPECT_GT(std::fabs(v.z), 0.3f);
    EXPECT_NE(v.y, 0.5f);
  }
  EXPECT_NEAR(Pelvis().Rigidbody()->velocity().z, v.z, 0.2f);
  ASSERT_TRUE(Until([&] { return enemy->IsDead() || enemy->Health().CurrentValue() < row.health; }, 400));
  EXPECT_NEAR(enemy->Health().CurrentValue(), std::max(0.0f, row.health - 30), 1e-3f);
  EXPECT_EQ(enemy->IsDead(), !row.survives);
  Frames(60);
  EXPECT_FALSE(BackInALane()) << "it rests for 3 s first";
  ASSERT_TRUE(Until([&] { return !enemy->InFlight(); }, 300));
  EXPECT_TRUE(enemy->AI()->enabled());
  if (row.survives) {
    EXPECT_TRUE(BackInALane());
    EXPECT_FALSE(enemy->Ragdoll()->ActiveRagdoll());
    EXPECT_EQ(enemy->AI()->AIState(), AI::State::FindTarget);
    EXPECT_FLOAT_EQ(enemy->Position().y, 0);
    EXPECT_EQ(enemy->Direction.x, enemy->Position().x > 0 ? -1 : 1);
    // The brain fights again.
    EXPECT_TRUE(Until([&] { return enemy->AI()->AIState() != AI::State::FindTarget; }, 120));
  } else {
    EXPECT_EQ(enemy->EnemyLayer, nullptr);
    Frames(30);
    EXPECT_TRUE(enemy->IsDead());
  }
}

// A lifted safe can knock a body about in the whirl and fling it far; it must not come back to a lane hundreds of
// units away, where walking back would hold the level up for minutes.
TEST_F(Flight, ABodyFlungFarRejoinsALaneWithinReachOfTheHero) {
  Lift(2, 100, 10, Vec3(0, 0, 0));
  Frames(90);
  enemy->DropBody();
  engine::Rigidbody* rb = Pelvis().Rigidbody();
  rb->SetPosition(Vec3(-500, rb->position().y, rb->position().z));
  ASSERT_TRUE(Until([&] { return BackInALane(); }, 900));
  EXPECT_LE(std::fabs(enemy->Position().x - hero->Position().x), 30.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlightDrop,
                         ::testing::Values(DropRow{"Survivor", 100, true}, DropRow{"KilledByTheLanding", 20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Flight, ABodyThatComesToRestOnATallObjectEndsItsFallAndJoinsALaneUpThere) {
  ASSERT_NE(AddTallObject(8, 3, 3), nullptr);
  Lift(8, 100, 30, Vec3(8, 3, 0), 1.5f, 1);
  Frames(90);
  enemy->DropBody();
  ASSERT_TRUE(Until([&] { return !enemy->FlyingRoutine.IsRunning(); }, 200));
  // It comes to rest on the roof, well above the height at which a body on the ground counts as landed.
  engine::Rigidbody* pelvis = Pelvis().Rigidbody();
  pelvis->SetKinematic(true);
  pelvis->SetPosition(Vec3(8.5f, 3.25f, 0));
  ASSERT_TRUE(Until([&] { return enemy->Health().CurrentValue() < 100; }, 600)) << "the fall never ends";
  ASSERT_TRUE(Until([&] { return !enemy->InFlight(); }, 900));
  EXPECT_NEAR(enemy->Health().CurrentValue(), 70, 1e-3f);
  ASSERT_TRUE(BackInALane());
  ASSERT_NE(enemy->ActiveDomain, nullptr);
  EXPECT_FALSE(enemy->OnGround);
  EXPECT_FLOAT_EQ(enemy->Position().y, 3);
  EXPECT_NEAR(enemy->Position().x, 8.5f, 1e-3f);
}

TEST_F(Flight, AReturnFromAnEarlierKnockDownDoesNotPullTheBodyOutOfTheTornado) {
  SpawnHero();
  enemy = SpawnKind(enemykit::kThug, 2);
  enemy->TransitionToRagdoll(Vec3(0));
  enemy->TransitionToAnimation(0.3f);
  tornado->_character = hero;
  FlyingBodyTrajectory orbit;
  orbit.height = 2;
  orbit.radius = 2;
  orbit.orbitalSpeed = 120;
  enemy->Fly(*tornado, Vec3(0), 0.5f, orbit);
  Frames(60);
  EXPECT_TRUE(enemy->InFlight());
  EXPECT_TRUE(enemy->Ragdoll()->ActiveRagdoll());
  EXPECT_EQ(enemy->EnemyLayer, nullptr);
  EXPECT_FALSE(enemy->AI()->enabled());
}

}  // namespace
