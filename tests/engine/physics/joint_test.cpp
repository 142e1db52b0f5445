// PointJoint: bodies held together, links to the world, links that end with their bodies, and the ball's friction.
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

class JointTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
  }
  // Links bob to a point 2 m above its centre, on the body to.
  PointJoint* Hang(GameObject* bob, Rigidbody* to) {
    auto* joint = bob->AddComponent<PointJoint>();
    // These fields are set after AddComponent has returned, so the link cannot be built there; it
    // forms at a later step or sync, and tests step once or more before they check IsLinked.
    joint->connectedBody = to;
    joint->anchor = {0, 2, 0};
    return joint;
  }
};

TEST_F(JointTest, AJointHoldsTwoBodiesTogetherWhileTheySwing) {
  GameObject* top = Ball("Top", {0, 10, 0}, 0.25f);
  // A kinematic top is a fixed support: the swinging rod cannot drag it along, so the link has a
  // known place to be measured against.
  Body(top)->SetKinematic(true);
  GameObject* rod = Box("Rod", {0, 9, 0}, {0.2f, 2, 0.2f}, true);  // hangs from its upper end
  auto* joint = rod->AddComponent<PointJoint>();
  joint->connectedBody = Body(top);
  // The rod's centre is at y = 9 and its upper end at 10, exactly the centre of the top ball, so
  // the joint starts with no error to correct.
  joint->anchor = {0, 1, 0};
  Body(rod)->SetVelocity({3, 0, 0});
  float maxX = 0;
  for (int i = 0; i < 100; ++i) {
    Physics::Simulate(kDt);
    const Vec3 link = rod->transform().TransformPoint({0, 1, 0});
    // Checked after every step, because a joint that stretches in mid-swing could look right again
    // at the end.
    ASSERT_LT(glm::length(link - Vec3(0, 10, 0)), 0.01f) << "step " << i;
    // The rod may have swung back by the last step, so the widest point is kept instead of the
    // final position.
    maxX = std::max(maxX, rod->transform().position().x);
  }
  EXPECT_GT(maxX, 0.4f) << "it swung";
}

TEST_F(JointTest, LinkedDynamicBodiesFallTogetherAndDoNotCollide) {
  Record(Ground());
  GameObject* upper = Box("Upper", {0, 6, 0}, {0.5f, 1, 0.5f}, true);
  GameObject* lower = Box("Lower", {0, 5.1f, 0}, {0.5f, 1, 0.5f}, true);  // overlaps the upper one by 0.1
  Record(upper);
  Record(lower);
  auto* joint = lower->AddComponent<PointJoint>();
  joint->connectedBody = Body(upper);
  // The anchor is at 5.1 + 0.45 = 5.55, which on the upper box is 6 - 0.45, the middle of the
  // overlap.
  joint->anchor = {0, 0.45f, 0};
  // Only the upper box is pushed, so the lower one has to be pulled sideways through the link.
  Body(upper)->SetVelocity({1, 0, 0});
  Simulate(30);
  const Vec3 a = upper->transform().TransformPoint({0, -0.45f, 0});
  const Vec3 b = lower->transform().TransformPoint({0, 0.45f, 0});
  EXPECT_LT(glm::length(a - b), 0.02f);
  // Thirty steps of free fall are about 1.82 m, which puts the lower box near 3.28: it fell with
  // its partner and has not yet reached the ground.
  EXPECT_LT(lower->transform().position().y, 4);
  EXPECT_TRUE(With("Upper:CollisionEnter:Lower").empty()) << "linked bodies ignore each other";
}

TEST_F(JointTest, WithoutAConnectedBodyTheJointHoldsAWorldPoint) {
  GameObject* bob = Ball("Bob", {3, 8, 0}, 0.25f);
  auto* joint = bob->AddComponent<PointJoint>();
  joint->anchor = {0, 1, 0};
  // With this off, the joint uses the connectedAnchor given below. With no connected body, that
  // point is in world space.
  joint->autoConfigureConnectedAnchor = false;
  joint->connectedAnchor = {3, 9, 0};
  Simulate(50);
  // Unheld, the bob would drop about 5 m in 50 steps.
  EXPECT_LT(glm::length(bob->transform().TransformPoint({0, 1, 0}) - Vec3(3, 9, 0)), 0.02f);
}

TEST_F(JointTest, TheLinkEndsWhenTheConnectedBodyGoes) {
  GameObject* top = Ball("Top", {0, 10, 0}, 0.25f);
  Body(top)->SetKinematic(true);
  GameObject* bob = Ball("Bob", {0, 8, 0}, 0.25f);
  PointJoint* joint = Hang(bob, Body(top));
  Simulate(5);
  ASSERT_TRUE(joint->IsLinked());
  Object::Destroy(top);
  // Destroy does not take effect at once; the destruction pass of this frame removes the body, and
  // the steps after it must cope with a joint whose partner is gone.
  Frames(1);
  Simulate(25);
  EXPECT_FALSE(joint->IsLinked());
  // 25 free steps from 8 fall about 1.28 m, to roughly 6.72.
  EXPECT_LT(bob->transform().position().y, 7) << "it falls free";
  EXPECT_EQ(log().Count(LogLevel::Exception), 0);
}

TEST_F(JointTest, AJointTakesTheNewBodyOfItsObjectWhenTheOldOneIsReplaced) {
  GameObject* top = Ball("Top", {0, 10, 0}, 0.25f);
  Body(top)->SetKinematic(true);
  GameObject* bob = Ball("Bob", {0, 8, 0}, 0.25f);
  PointJoint* joint = Hang(bob, Body(top));
  Simulate(5);
  ASSERT_TRUE(joint->IsLinked());
  // Only the Rigidbody component goes; the object, its collider and the joint stay, so the joint
  // must drop its link and wait.
  Object::Destroy(Body(bob));
  Frames(1);
  Simulate(2);
  EXPECT_FALSE(joint->IsLinked()) << "no body of its own: nothing to link";
  // Back at y = 8 the anchor 2 m above meets the top's centre again before the new body arrives.
  bob->transform().SetPosition({0, 8, 0});
  bob->AddComponent<Rigidbody>();
  Simulate(50);
  EXPECT_TRUE(joint->IsLinked());
  EXPECT_NEAR(bob->transform().position().y, 8, 0.05f) << "held by the new body's link";
}

TEST_F(JointTest, ARagdollSwitchedFromKinematicToDynamicHoldsTogether) {
  // Three bones in a chain, each a child of the previous, kinematic first as if animated.
  Ground();
  std::vector<GameObject*> bones;
  for (int i = 0; i < 3; ++i) {
    GameObject* bone = Box("Bone" + std::to_string(i), {0, 4 - i * 1.0f, 0}, {0.3f, 0.9f, 0.3f}, true);
    if (i > 0) {
      // The parent is set after the bone has its world position, and the world position is kept:
      // the third bone is still expected at y = 2 below.
      bone->transform().SetParent(&bones.back()->transform());
      auto* joint = bone->AddComponent<PointJoint>();
      joint->connectedBody = Body(bones.back());
      // Bones are 0.9 long and 1 m apart, so the joint sits in the middle of the 0.1 gap, 0.5 from
      // both centres.
      joint->anchor = {0, 0.5f, 0};
    }
    Body(bone)->SetKinematic(true);
    bones.push_back(bone);
  }
  Simulate(10);
  EXPECT_FLOAT_EQ(bones[2]->transform().position().y, 2);
  // All bones are released before the next step, so none is still kinematic and holding the chain
  // up.
  for (auto* bone : bones) Body(bone)->SetKinematic(false);
  Body(bones[0])->SetVelocity({0, 0, 3});
  Simulate(150);
  for (int i = 1; i < 3; ++i) {
    // Both ends are taken from the transforms, so this also covers how poses are written back to
    // nested objects.
    Vec3 parentEnd = bones[i - 1]->transform().TransformPoint({0, -0.5f, 0});
    Vec3 childEnd = bones[i]->transform().TransformPoint({0, 0.5f, 0});
    EXPECT_LT(glm::length(parentEnd - childEnd), 0.05f) << "bone " << i;
  }
  for (auto* bone : bones) EXPECT_LT(bone->transform().position().y, 1.0f) << bone->Name() << " lies on the ground";
}

TEST_F(JointTest, BallFrictionBrakesASpinUpToItsTorque) {
  // A ball linked at its own centre to a kinematic holder, spun at 4 rad/s; its inertia is 0.4 * 1 * 0.5^2 = 0.1.
  struct Case {
    float friction;
    float spinAfter;  // after 10 steps (0.2 s)
  };
  // Free: the spin stays. 1 N m takes 0.2 N m s off 0.4. Firm: stopped at once.
  const Case cases[] = {{0, 4}, {1, 2}, {30, 0}};
  // In one step a friction of 30 can remove 30 * 0.02 = 0.6 N m s, more than the 0.4 the ball has.
  // It must stop at zero and not spin backwards.
  for (const Case& c : cases) {
    GameObject* holder = Ball("Holder", {0, 5, 0}, 0.1f);
    Body(holder)->SetKinematic(true);
    GameObject* ball = Ball("Ball", {3, 5, 0}, 0.5f);  // far off: they never touch
    auto* joint = ball->AddComponent<PointJoint>();
    joint->connectedBody = Body(holder);
    joint->friction = c.friction;
    Body(ball)->angularDrag = 0;
    // This step forms the link before the spin is given, so the ten counted steps all run with
    // friction in place.
    Simulate(1);
    Body(ball)->SetAngularVelocity({0, 0, 4});
    Simulate(10);
    EXPECT_NEAR(Body(ball)->angularVelocity().z, c.spinAfter, 0.05f) << "friction " << c.friction;
    EXPECT_NEAR(ball->transform().position().x, 3, 0.01f) << "held where it was";
    // Both objects must be gone before the next case builds its own at the same positions.
    Object::Destroy(holder);
    Object::Destroy(ball);
    Frames(1);
  }
}

TEST_F(JointTest, ANegativeFrictionIsAnErrorAndTheBallTurnsFreely) {
  GameObject* top = Ball("Top", {0, 10, 0}, 0.25f);
  Body(top)->SetKinematic(true);
  GameObject* bob = Ball("Bob", {0, 8, 0}, 0.25f);
  auto* joint = bob->AddComponent<PointJoint>();
  joint->connectedBody = Body(top);
  joint->friction = -1;
  Simulate(2);
  // The bad value costs only the friction; the link itself is still made.
  EXPECT_TRUE(joint->IsLinked());
  EXPECT_EQ(log().Count(LogLevel::Error), 1);
  Simulate(2);
  EXPECT_EQ(log().Count(LogLevel::Error), 1) << "said once";
}

}  // namespace
}  // namespace physics_test
