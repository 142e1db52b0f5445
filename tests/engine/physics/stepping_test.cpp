// Automatic stepping in the fixed phase, manual Simulate, and the transform sync around each step.
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

class FixedCounter : public Behaviour {
  ENGINE_TYPE(FixedCounter, Behaviour, "test.FixedCounter")
 public:
  int fixedUpdates = 0;
  void FixedUpdate() override { ++fixedUpdates; }
};

using SteppingTest = PhysicsTest;

TEST_F(SteppingTest, AutomaticSteppingRunsOnceAfterEachFixedUpdate) {
  GameObject* ball = Ball("Ball", {0, 10, 0}, 0.5f);
  Frames(6);  // 0.1 s of frames: five 0.02 s fixed steps
  // Semi-implicit Euler: after n steps y = y0 - g dt^2 n(n+1)/2.
  const float g = 9.81f, n = 5;
  // For n = 5 the drop is 9.81 * 0.0004 * 15 = 0.0589, against 0.0491 for exact free fall, so the
  // tolerance of 1e-4 also pins the integration order and the number of steps.
  EXPECT_NEAR(ball->transform().position().y, 10 - g * kDt * kDt * n * (n + 1) / 2, 1e-4f);
  EXPECT_NEAR(Body(ball)->velocity().y, -g * kDt * n, 1e-4f);
}

TEST_F(SteppingTest, ManualSteppingWithAutomaticSteppingOff) {
  Physics::autoSimulation = false;
  GameObject* ball = Ball("Ball", {0, 10, 0}, 0.5f);
  auto* counter = ball->AddComponent<FixedCounter>();
  Frames(30);
  EXPECT_GT(counter->fixedUpdates, 20) << "only the physics is skipped, not the fixed step";
  EXPECT_FLOAT_EQ(ball->transform().position().y, 10);
  EXPECT_EQ(Body(ball)->velocity(), Vec3(0));

  // One call makes one step of exactly this length, though it is shorter than the fixed step: the
  // speed becomes 0.04905 down, and the ball drops 0.000245 with that new speed.
  Physics::Simulate(0.005f);
  // The transform is written back before Simulate returns.
  EXPECT_NEAR(Body(ball)->velocity().y, -9.81f * 0.005f, 1e-6f);
  EXPECT_NEAR(ball->transform().position().y, 10 - 9.81f * 0.005f * 0.005f, 1e-5f);
}

TEST_F(SteppingTest, SimulateDeliversItsCallbacksBeforeReturning) {
  Physics::autoSimulation = false;
  Record(Ground());
  // The centre at 0.49 with radius 0.5 sinks the ball 0.01 into the ground, so the first step
  // already has a contact. The order of the two events is checked too, Ground first.
  GameObject* ball = Ball("Ball", {0, 0.49f, 0}, 0.5f);  // already touching
  Record(ball);
  Physics::Simulate(kDt);
  EXPECT_EQ(events, (std::vector<std::string>{"Ground:CollisionEnter:Ball", "Ball:CollisionEnter:Ground"}));
}

// Frames pass but scaled time stands still, so no fixed step comes due and gravity does nothing.
TEST_F(SteppingTest, NoStepsRunAtTimeScaleZero) {
  GameObject* ball = Ball("Ball", {0, 10, 0}, 0.5f);
  SetTimeScale(0);
  Frames(20);
  EXPECT_FLOAT_EQ(ball->transform().position().y, 10);
}

class NestedSimulate : public Behaviour {
  ENGINE_TYPE(NestedSimulate, Behaviour, "test.NestedSimulate")
 public:
  void OnCollisionEnter(const Collision&) override { Physics::Simulate(0.02f); }
};

// The nested call must log its message and leave the running step alone, with both sides still
// getting their Enter.
TEST_F(SteppingTest, SimulateFromACallbackIsRefusedAndTheStepCompletes) {
  Physics::autoSimulation = false;
  Record(Ground());
  GameObject* ball = Ball("Ball", {0, 0.49f, 0}, 0.5f);
  ball->AddComponent<NestedSimulate>();
  Record(ball);
  Physics::Simulate(kDt);
  EXPECT_TRUE(log().ContainsSubstring("cannot be called from inside a physics callback"));
  EXPECT_EQ(With("Enter").size(), 2u) << "the other callbacks of the step still run";
  // A step from outside a callback must work again and see the same contact as staying.
  Physics::Simulate(kDt);
  EXPECT_EQ(With("CollisionStay").size(), 2u);
}

TEST_F(SteppingTest, GameCodeMovesArePushedInBeforeTheStep) {
  Physics::autoSimulation = false;
  GameObject* ball = Ball("Ball", {0, 10, 0}, 0.5f);
  Body(ball)->useGravity = false;
  Body(ball)->SetVelocity({1, 0, 0});
  Simulate(1);
  ball->transform().SetPosition({5, 5, 5});  // a teleport: velocity stays
  Simulate(1);
  // One step from the new place gives 5.02. Had the move not reached the body first, the step
  // would have gone on from x = 0.02.
  EXPECT_NEAR(ball->transform().position().x, 5 + kDt, 1e-5f);
  EXPECT_NEAR(ball->transform().position().y, 5, 1e-5f);
  EXPECT_NEAR(Body(ball)->velocity().x, 1, 1e-6f);
}

TEST_F(SteppingTest, MovingAParentTeleportsTheBodyBelowIt) {
  Physics::autoSimulation = false;
  GameObject* root = SpawnObject("Root");
  GameObject* ball = Ball("Ball", {0, 10, 0}, 0.5f);
  ball->transform().SetParent(&root->transform());
  Body(ball)->useGravity = false;
  Simulate(1);
  // Only the parent's transform is set, so the ball's world position changes while its local one
  // does not; the body must still end up at x = 3.
  root->transform().SetPosition({3, 0, 0});
  Simulate(1);
  EXPECT_NEAR(Body(ball)->position().x, 3, 1e-5f);
  EXPECT_NEAR(ball->transform().position().x, 3, 1e-5f);
}

TEST_F(SteppingTest, RagdollBonesWriteBackParentsFirst) {
  Physics::autoSimulation = false;
  // Bones are children of bones; each falls freely, so each must end where its own body is.
  // Children made first, so the world holds them before their parents.
  GameObject* foot = Ball("Foot", {0, 8, 0}, 0.2f);
  GameObject* knee = Ball("Knee", {0, 9, 0}, 0.2f);
  GameObject* hip = Ball("Hip", {0, 10, 0}, 0.2f);
  foot->transform().SetParent(&knee->transform());
  knee->transform().SetParent(&hip->transform());
  Body(hip)->SetVelocity({1, 0, 0});
  Body(foot)->SetVelocity({0, 0, 2});
  Simulate(10);
  // A child's world position depends on its parents, so writing the knee before the hip would let
  // the hip's later move carry it off: 10 steps at 1 m/s are 0.2 along x.
  for (GameObject* bone : {hip, knee, foot}) {
    Vec3 body = Body(bone)->position(), shown = bone->transform().position();
    EXPECT_NEAR(glm::length(body - shown), 0, 1e-4f) << bone->Name();
  }
  EXPECT_NEAR(foot->transform().position().z, 2 * 10 * kDt, 1e-4f);
  EXPECT_NEAR(knee->transform().position().x, 0, 1e-4f) << "a parent's move must not drag a simulated child";
}

TEST_F(SteppingTest, AKinematicChildFollowsItsSimulatedParent) {
  Physics::autoSimulation = false;
  GameObject* arm = Ball("Arm", {0, 10, 0}, 0.2f);
  GameObject* hand = Ball("Hand", {0, 9, 0}, 0.2f);
  hand->transform().SetParent(&arm->transform());
  Body(hand)->SetKinematic(true);  // animated, riding on the falling arm
  Simulate(10);
  // The last step's write-back moves the arm, and the hand's transform with it; this brings the
  // hand's body level before the two are compared.
  Physics::SyncTransforms();
  // Ten steps drop the arm by 9.81 * 0.0004 * 55 = 0.216, which takes the hand from 9 to about
  // 8.78.
  EXPECT_LT(hand->transform().position().y, 8.9f);
  EXPECT_NEAR(glm::length(Body(hand)->position() - hand->transform().position()), 0, 1e-5f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(hand->transform().position() + Vec3(0, 0, 5), {0, 0, -1}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), hand) << "the hand's collider went with it";
}

}  // namespace
}  // namespace physics_test
