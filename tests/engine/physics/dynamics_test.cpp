// Body dynamics: drag, angular cap, force modes, mass, gravity switch, kinematic switch and movement, centre of mass.
#include <cmath>

#include "physics_fixture.hpp"

namespace physics_test {
namespace {

class DynamicsTest : public PhysicsTest {
 protected:
  // Physics only moves when a test calls Simulate, so each expected value can be worked out from
  // an exact count of steps.
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
  }
  // Ball adds a Rigidbody by default, which is why Body finds one here. With gravity off, velocity
  // changes come only from what the test itself applies.
  Rigidbody* FloatingBall(Vec3 pos = {0, 10, 0}) {
    Rigidbody* rb = Body(Ball("Ball", pos, 0.5f));
    rb->useGravity = false;
    return rb;
  }
};

class DragTest : public DynamicsTest, public ::testing::WithParamInterface<float> {};

TEST_P(DragTest, EachStepDividesTheVelocityByOnePlusDragTimesStep) {
  const float drag = GetParam();
  Rigidbody* rb = FloatingBall({0, 10, 0});
  rb->drag = drag;
  rb->SetVelocity({4, 0, -2});
  // One scalar model serves both axes: v is the share of the starting velocity that is left and x
  // is the distance per unit of starting speed. The real values are 4 and -2 times these.
  float v = 1, x = 0;
  for (int step = 1; step <= 25; ++step) {
    Physics::Simulate(kDt);
    // With drag 2 the divisor is 1.04, so x velocity goes 4, 3.846, 3.698 and so on. It is a
    // division, not a multiplication by 1 - drag * kDt, so it cannot turn negative at high drag.
    v = v / (1 + drag * kDt);
    x += v * kDt;  // positions move with the damped velocity of the step
    // The tolerance shrinks with v to stay relative. At drag 10 only about 1% of the speed is left
    // after 25 steps, and a fixed tolerance would hardly test it.
    ASSERT_NEAR(rb->velocity().x, 4 * v, 4e-5f * v) << "step " << step;
    ASSERT_NEAR(rb->velocity().z, -2 * v, 2e-5f * v) << "step " << step;
  }
  EXPECT_NEAR(rb->position().x, 4 * x, 1e-4f);
  EXPECT_NEAR(rb->position().z, -2 * x, 1e-4f);
}

// Drag 0 divides by 1 and must leave the velocity alone; drag 10 divides by 1.2 on each step.
INSTANTIATE_TEST_SUITE_P(Drags, DragTest, ::testing::Values(0.0f, 0.5f, 2.0f, 10.0f));

TEST_F(DynamicsTest, DragAlsoDampsTheVelocityGainedFromGravityInTheSameStep) {
  Rigidbody* rb = Body(Ball("Ball", {0, 100, 0}, 0.5f));
  rb->drag = 1;
  Physics::Simulate(kDt);
  // Gravity is added first and the sum is then damped: -0.1962 / 1.02 = -0.1924. Damping before
  // adding gravity would leave -0.1962, well outside the tolerance.
  EXPECT_NEAR(rb->velocity().y, -9.81f * kDt / (1 + kDt), 1e-5f);
}

TEST_F(DynamicsTest, AngularDragAndTheAngularCapApplyEveryStep) {
  Rigidbody* rb = FloatingBall();
  // Without angular drag, the drop from 50 to 7 can only come from the cap.
  rb->angularDrag = 0;
  rb->maxAngularVelocity = 7;
  rb->SetAngularVelocity({0, 50, 0});
  Physics::Simulate(kDt);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 7, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().y, 7, 1e-4f) << "the cap keeps the axis";

  // The cap is lifted out of the way so that this step shows drag alone: 7 / 1.1 = 6.364.
  rb->maxAngularVelocity = 100;
  rb->angularDrag = 5;
  Physics::Simulate(kDt);
  EXPECT_NEAR(rb->angularVelocity().y, 7 / (1 + 5 * kDt), 1e-4f);
}

// Expected results of a push of 10 along x on a body of mass 2. The angular test reuses the same
// numbers with a scale.
struct ForceCase {
  const char* name;
  ForceMode mode;
  float velocityAtOnce;     // x velocity right after the call
  float velocityAfterStep;  // and after one step
};

// GoogleTest finds this overload by argument lookup and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }

class ForceModeTest : public DynamicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, LinearForceModes) {
  const ForceCase& c = GetParam();
  Rigidbody* rb = FloatingBall();
  rb->SetMass(2);
  rb->AddForce({10, 0, 0}, c.mode);
  // Force and Acceleration wait for the next step, so they still read 0 here; Impulse and
  // VelocityChange act inside the call.
  EXPECT_NEAR(rb->velocity().x, c.velocityAtOnce, 1e-5f);
  Physics::Simulate(kDt);
  EXPECT_NEAR(rb->velocity().x, c.velocityAfterStep, 1e-5f);
  Physics::Simulate(kDt);
  // A force that was not cleared after its step would show here: Force would read 0.2 instead of
  // 0.1.
  EXPECT_NEAR(rb->velocity().x, c.velocityAfterStep, 1e-5f) << "nothing carries over to the next step";
}

TEST_P(ForceModeTest, AngularForceModes) {
  const ForceCase& c = GetParam();
  Rigidbody* rb = FloatingBall();
  rb->SetMass(2);
  rb->angularDrag = 0;
  // A solid ball of mass 2 and radius 0.5 has inertia 2/5 m r^2 = 0.2: a torque acts like a force on mass 0.2.
  const float inertiaOverMass = 0.2f / 2;
  // The torque is 10 * 0.1 = 1. As an impulse on inertia 0.2 it gives 1 / 0.2 = 5 rad/s, the same
  // number as the linear case.
  rb->AddTorque({0, 10 * inertiaOverMass, 0}, c.mode);
  const bool massScaled = c.mode == ForceMode::Force || c.mode == ForceMode::Impulse;
  // VelocityChange adds the torque value itself, 1 rad/s, which is the table's 10 times 0.1. Force
  // and Impulse divide by inertia, so the factor has already cancelled out.
  const float scale = massScaled ? 1 : inertiaOverMass;  // the modes without mass ignore inertia too
  EXPECT_NEAR(rb->angularVelocity().y, c.velocityAtOnce * scale, 1e-4f);
  Physics::Simulate(kDt);
  EXPECT_NEAR(rb->angularVelocity().y, c.velocityAfterStep * scale, 1e-4f);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 0, 10 / 2.0f * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 0, 10 * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10 / 2.0f, 10 / 2.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DynamicsTest, RelativeTorqueUsesTheBodysAxes) {
  Rigidbody* rb = FloatingBall();
  rb->angularDrag = 0;
  rb->transform().SetRotation(math::Euler(0, 0, 90));  // local y points along world -x
  // No step runs between the rotation and this call, so the call has to use the transform's new
  // rotation. VelocityChange then makes the result readable at once.
  rb->AddRelativeTorque({0, 3, 0}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb->angularVelocity().x, -3, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().y, 0, 1e-4f);
}

TEST_F(DynamicsTest, NearZeroAndInvalidMassWritesAreIgnored) {
  Rigidbody* rb = FloatingBall();
  rb->SetMass(3);
  // 1e-9 is positive but still refused, and NaN needs care because every ordered comparison with
  // it is false.
  for (float bad : {0.0f, 1e-9f, -2.0f, std::nanf("")}) {
    rb->SetMass(bad);
    EXPECT_EQ(rb->mass(), 3) << bad;
  }
  // The getter alone could hide a bad mass in the simulation, so an impulse checks the mass really
  // used: 6 / 3 = 2.
  rb->AddForce({6, 0, 0}, ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().x, 2, 1e-5f) << "the body still weighs 3";
}

TEST_F(DynamicsTest, GravityComesFromTheFacadeAndUseGravitySwitchesIt) {
  Rigidbody* falling = Body(Ball("Falling", {0, 10, 0}, 0.5f));
  Rigidbody* floating = Body(Ball("Floating", {5, 10, 0}, 0.5f));
  floating->useGravity = false;
  // A direction other than down shows that the step reads this field and not a built-in downward
  // pull.
  Physics::gravity = {0, 0, 5};
  Physics::Simulate(kDt);
  EXPECT_NEAR(falling->velocity().z, 5 * kDt, 1e-5f);
  EXPECT_EQ(floating->velocity(), Vec3(0));
  // Only the second step counts for this body, so it reaches 0.1 and not the 0.2 of two steps.
  floating->useGravity = true;
  Physics::Simulate(kDt);
  EXPECT_NEAR(floating->velocity().z, 5 * kDt, 1e-5f);
}

TEST_F(DynamicsTest, FrozenAxesDoNotMove) {
  Rigidbody* rb = Body(Ball("Ball", {0, 10, 0}, 0.5f));
  // The flags combine bitwise; x and z stay free, so the sideways speed must survive while gravity
  // and the torque have no effect.
  rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
  rb->SetVelocity({1, 0, 0});
  rb->AddTorque({5, 5, 5}, ForceMode::Impulse);
  Simulate(10);
  EXPECT_FLOAT_EQ(rb->position().y, 10);
  // 1 m/s over 10 steps of 0.02 s is 0.2 m.
  EXPECT_NEAR(rb->position().x, 10 * kDt, 1e-4f);
  EXPECT_EQ(rb->angularVelocity(), Vec3(0));
}

TEST_F(DynamicsTest, KinematicBodiesFollowTheirTransformAndIgnoreForces) {
  Rigidbody* rb = Body(Ball("Ball", {0, 10, 0}, 0.5f));
  rb->SetKinematic(true);
  // VelocityChange would act at once on a dynamic body, so a kinematic body that accepted it would
  // be 10 m away after five steps.
  rb->AddForce({100, 0, 0}, ForceMode::VelocityChange);
  Simulate(5);
  EXPECT_EQ(rb->position(), Vec3(0, 10, 0)) << "no gravity, no forces";
  rb->transform().SetPosition({2, 3, 4});
  Simulate(1);
  EXPECT_NEAR(glm::length(rb->position() - Vec3(2, 3, 4)), 0, 1e-5f);
}

TEST_F(DynamicsTest, KinematicMovePositionPushesButATransformTeleportDoesNot) {
  Ground();
  // The pusher's right face starts at -0.6 and the crate's left face at 0, so 0.2 m per step
  // closes the gap in about three steps and the rest of the move pushes.
  Rigidbody* pusher = Body(Box("Pusher", {-1.1f, 0.5f, 0}, {1, 1, 1}, true));
  pusher->SetKinematic(true);
  Rigidbody* crate = Body(Box("Crate", {0.5f, 0.5f, 0}, {1, 1, 1}, true));
  // The crate comes to rest on the ground first, so its starting x is not disturbed by landing.
  Simulate(20);  // settle
  const float start = crate->position().x;
  // A swept move at 10 m/s reaches the crate and shoves it.
  for (int i = 1; i <= 10; ++i) {
    pusher->MovePosition({-1.1f + 0.2f * i, 0.5f, 0});
    Physics::Simulate(kDt);
  }
  EXPECT_NEAR(pusher->transform().position().x, 0.9f, 1e-5f) << "the transform follows the move";
  EXPECT_GT(crate->position().x - start, 0.5f);
  EXPECT_GT(crate->velocity().x, 1.0f) << "pushed with the pusher's speed";
}

TEST_F(DynamicsTest, TurningDynamicStartsFromRestAndFalls) {
  Rigidbody* rb = Body(Ball("Ball", {0, 10, 0}, 0.5f));
  rb->SetKinematic(true);
  for (int i = 1; i <= 5; ++i) {
    rb->MovePosition({i * 0.5f, 10, 0});  // 25 m/s sideways while kinematic
    Physics::Simulate(kDt);
  }
  rb->SetKinematic(false);
  // The 25 m/s implied by the moves is not handed over. If it were, the ball would travel another
  // 5 m in the ten steps below.
  EXPECT_EQ(rb->velocity(), Vec3(0));
  Simulate(10);
  EXPECT_NEAR(rb->position().x, 2.5f, 1e-4f);
  // Ten steps from rest drop it by 9.81 * 0.02^2 * 55 = 0.216 m, to about 9.78.
  EXPECT_LT(rb->position().y, 9.9f);
}

TEST_F(DynamicsTest, SeveralCollidersPutTheCentreOfMassAtTheirVolumeCentre) {
  // A dumbbell: a big ball on the right, a small one on the left, as children of the body's object.
  GameObject* root = SpawnObject("Dumbbell");
  root->transform().SetPosition({0, 10, 0});
  // The body exists before any collider does, so the colliders added to the children below have to
  // join it and change its centre of mass.
  auto* rb = root->AddComponent<Rigidbody>();
  rb->useGravity = false;
  GameObject* big = SpawnObject("Big");
  big->transform().SetParent(&root->transform(), false);
  big->transform().SetLocalPosition({1, 0, 0});
  big->AddComponent<SphereCollider>()->SetRadius(1);
  GameObject* small = SpawnObject("Small");
  small->transform().SetParent(&root->transform(), false);
  small->transform().SetLocalPosition({-1, 0, 0});
  small->AddComponent<SphereCollider>()->SetRadius(0.5f);
  // Brings the new shapes into the physics world without advancing time, so the centre can be read
  // before anything moves.
  Physics::SyncTransforms();
  // Volumes 1 : 1/8, so the centre sits at (1 - 1/8) / (1 + 1/8) = 7/9 to the right.
  EXPECT_NEAR(rb->worldCenterOfMass().x, 7.0f / 9.0f, 1e-4f);
  EXPECT_NEAR(rb->position().x, 0, 1e-5f) << "position stays the transform's";
  // A spin turns the object about its centre of mass, not about its origin.
  rb->angularDrag = 0;
  rb->SetAngularVelocity({0, math::PI / (50 * kDt), 0});  // half a turn in 50 steps
  Simulate(50);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 7.0f / 9.0f, 1e-3f);
  // The origin starts 7/9 to the left of the centre of mass and ends 7/9 to the right of it, at
  // 14/9.
  EXPECT_NEAR(root->transform().position().x, 14.0f / 9.0f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
