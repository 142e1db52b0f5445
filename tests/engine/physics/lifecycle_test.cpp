// Components entering and leaving the world: destruction, deactivation, disabling, late bodies, instantiation.
#include "engine/serial/serial.hpp"
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

class LifecycleTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
  }
  // Casts a ray straight down from 50 m above x and compares the first object it meets. With
  // expected null, the ray must hit nothing at all.
  static bool HitsAt(Vec3 x, const GameObject* expected) {
    RaycastHit hit;
    if (!Physics::Raycast(x + Vec3(0, 50, 0), {0, -1, 0}, hit)) return expected == nullptr;
    return &hit.collider->gameObject() == expected;
  }
};

TEST_F(LifecycleTest, ABodyWhoseObjectIsDestroyedLeavesTheWorld) {
  GameObject* ground = Ground();
  GameObject* crate = Box("Crate", {0, 1, 0}, {2, 2, 2}, true);  // top at y = 2
  // Kinematic, so the crate carries the ball without moving itself.
  Body(crate)->SetKinematic(true);
  GameObject* ball = Ball("Ball", {0, 2.5f, 0}, 0.5f);
  Record(ball);
  Simulate(10);
  // Of the ten steps the first reports Enter and the other nine report Stay.
  ASSERT_EQ(With("Ball:CollisionStay:Crate").size(), 9u);
  ASSERT_NEAR(ball->transform().position().y, 2.5f, 0.02f);

  // A Ref turns false once its object is destroyed, whereas the raw crate pointer would dangle
  // after the next frame.
  Ref<GameObject> crateRef(crate);
  Object::Destroy(crate);
  Frames(1);  // the destruction pass
  ASSERT_FALSE(crateRef);
  // Drops the entries made while the crate existed, so the checks below see only what happened
  // after it was destroyed.
  events.clear();
  Simulate(100);
  // x = 0.9 lies inside the crate's old footprint, which reached 1, but outside the ball's radius
  // of 0.5, so the ball cannot block the ray.
  EXPECT_TRUE(HitsAt({0.9f, 0, 0}, ground)) << "rays go through where it was";
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f) << "the ball fell to the ground";
  EXPECT_TRUE(With("Crate").empty()) << "no exit, no callback naming it";
  // The single Enter is the ball landing on the ground.
  EXPECT_EQ(With("CollisionEnter").size(), 1u);
  EXPECT_EQ(log().Count(LogLevel::Exception) + log().Count(LogLevel::Error), 0);
}

TEST_F(LifecycleTest, DeactivatingLeavesAndReactivatingReturns) {
  GameObject* crate = Box("Crate", {0, 1, 0}, {1, 1, 1});
  ASSERT_TRUE(HitsAt({0, 0, 0}, crate));
  crate->SetActive(false);
  // No step runs in between: queries must see activation changes immediately.
  EXPECT_TRUE(HitsAt({0, 0, 0}, nullptr));
  crate->SetActive(true);
  EXPECT_TRUE(HitsAt({0, 0, 0}, crate));

  // A body under a deactivated parent leaves too, and comes back at rest.
  GameObject* root = SpawnObject("Root");
  GameObject* ball = Ball("Ball", {5, 10, 0}, 0.5f);
  ball->transform().SetParent(&root->transform());
  Simulate(10);
  root->SetActive(false);
  Simulate(10);
  EXPECT_TRUE(HitsAt({5, 0, 0}, nullptr));
  const float y = ball->transform().position().y;
  root->SetActive(true);
  EXPECT_EQ(Body(ball)->velocity(), Vec3(0));
  Simulate(1);
  // A step from rest adds 0.1962 m/s and then moves by it, about 0.0039 m. Had the speed of the
  // first ten steps survived, the drop would be about 0.043 m.
  EXPECT_NEAR(ball->transform().position().y, y - 9.81f * kDt * kDt, 1e-5f);
}

TEST_F(LifecycleTest, ADisabledColliderLeavesAndItsBodyKeepsSimulating) {
  GameObject* ball = Ball("Ball", {0, 5, 0}, 0.5f);
  auto* collider = ball->GetComponent<Collider>();
  Simulate(1);
  collider->SetEnabled(false);
  EXPECT_TRUE(HitsAt({0, 0, 0}, nullptr));
  // The body has no shape left during this step, yet it must go on falling.
  Simulate(1);
  EXPECT_LT(ball->transform().position().y, 5);
  collider->SetEnabled(true);
  EXPECT_TRUE(HitsAt({0, 0, 0}, ball));
}

TEST_F(LifecycleTest, CollidersMoveBetweenStaticAndABodyAsBodiesComeAndGo) {
  Ground();
  GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
  Simulate(5);
  EXPECT_FLOAT_EQ(crate->transform().position().y, 3) << "static";
  // The collider already sits in the world as static, so adding a body has to move it over to that
  // body.
  auto* rb = crate->AddComponent<Rigidbody>();
  Simulate(100);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f) << "now it falls and lands";
  Object::Destroy(rb);
  Frames(1);
  // The crate came to rest on the ground, so it is lifted again: hanging at y = 3 proves that it
  // no longer falls.
  crate->transform().SetPosition({0, 3, 0});
  Simulate(20);
  EXPECT_FLOAT_EQ(crate->transform().position().y, 3) << "static again";
  EXPECT_TRUE(HitsAt({0, 0, 0}, crate));
}

TEST_F(LifecycleTest, ALateBodyTakesTheCollidersBelowItAndLeavesOthersAlone) {
  GameObject* cart = SpawnObject("Cart");
  cart->transform().SetPosition({0, 3, 0});
  GameObject* wheel = Box("Wheel", {0, 3, 0}, {1, 1, 1});
  wheel->transform().SetParent(&cart->transform());
  GameObject* post = Box("Post", {5, 3, 0}, {1, 1, 1});
  // The wheel spends two steps as a static collider before a body appears on its parent.
  Simulate(2);
  RaycastHit hit;
  auto* body = cart->AddComponent<Rigidbody>();
  body->SetKinematic(true);
  Simulate(1);
  ASSERT_TRUE(Physics::Raycast({0, 50, 0}, {0, -1, 0}, hit));
  // The body is on the cart and the collider on the wheel, so a hit must report the body found
  // further up the hierarchy.
  EXPECT_EQ(hit.rigidbody, body) << "the child collider is part of the new body";
  ASSERT_TRUE(Physics::Raycast({5, 50, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), post);
  EXPECT_EQ(hit.rigidbody, nullptr) << "a collider elsewhere stays static";
}

TEST_F(LifecycleTest, AKinematicBodyFollowsItsTransformWithinAMillimetreAndExactlyAfterALargerMove) {
  GameObject* lift = Box("Lift", {0, 1, 0}, {1, 1, 1});
  auto* body = lift->AddComponent<Rigidbody>();
  body->SetKinematic(true);
  Simulate(1);
  RaycastHit hit;
  for (int i = 1; i <= 10; ++i) {
    // Each move is 0.4 mm, small enough to be left out of the physics world for a step, but they
    // add up to 4 mm. The lag must be measured from the pose last applied; comparing only with the
    // previous step would let the error grow past the limit below.
    lift->transform().SetPosition({0, 1 + 0.0004f * static_cast<float>(i), 0});
    Simulate(1);
    EXPECT_EQ(body->position(), lift->transform().position()) << "position() reads the transform, step " << i;
    ASSERT_TRUE(Physics::Raycast({0, 50, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, lift->transform().position().y + 0.5f, 1e-3f) << "step " << i;
  }
  lift->transform().SetPosition({0, 2, 0});
  Simulate(1);
  ASSERT_TRUE(Physics::Raycast({0, 50, 0}, {0, -1, 0}, hit));
  // Now the tolerance is a hundred times tighter: a move of this size has to be applied in full,
  // giving 2 + 0.5.
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-5f);
}

TEST_F(LifecycleTest, InstantiatedCopiesKeepTheAuthoredPhysicsFields) {
  GameObject* original = Ball("Original", {0, 10, 0}, 0.25f);
  auto* rb = Body(original);
  rb->SetMass(4);
  rb->drag = 0.5f;
  rb->SetKinematic(true);
  // The trigger flag is changed from its default so that a copy that lost it would be noticed.
  original->GetComponent<SphereCollider>()->SetTrigger(true);
  GameObject* copy = Object::Instantiate(*original);
  auto* copyBody = Body(copy);
  EXPECT_EQ(copyBody->mass(), 4);
  EXPECT_EQ(copyBody->drag, 0.5f);
  EXPECT_TRUE(copyBody->isKinematic());
  auto* copyCollider = copy->GetComponent<SphereCollider>();
  EXPECT_EQ(copyCollider->radius(), 0.25f);
  EXPECT_TRUE(copyCollider->isTrigger());
  copy->transform().SetPosition({3, 10, 0});
  // The copy is found at its new place without a step, and only once: the original stays 3 m away.
  // It also shows that overlap queries report triggers.
  EXPECT_EQ(Physics::OverlapSphere({3, 10, 0}, 0.1f).size(), 1u);
}

TEST_F(LifecycleTest, ASceneFileBuildsBodiesCollidersAndJoints) {
  // The $ref names the pelvis's Rigidbody by its component id, not its object id. The thigh's
  // position is relative to its parent, so it hangs at y = 4 in the world.
  LoadTestScene("Ragdoll", json::parse(R"({
    "format": "zolt-scene/1",
    "objects": [
      { "id": 1, "name": "Pelvis", "transform": { "p": [0, 5, 0] },
        "components": [ { "id": 2, "type": "engine.Rigidbody", "fields": { "mass": 3, "isKinematic": true } },
                        { "id": 3, "type": "engine.CapsuleCollider", "fields": { "radius": 0.2, "height": 1 } } ] },
      { "id": 4, "name": "Thigh", "parent": 1, "transform": { "p": [0, -1, 0] },
        "components": [ { "id": 5, "type": "engine.Rigidbody", "fields": { "drag": 0.1 } },
                        { "id": 6, "type": "engine.BoxCollider", "fields": { "size": [0.3, 0.8, 0.3], "enabled": false } },
                        { "id": 7, "type": "engine.PointJoint",
                          "fields": { "connectedBody": { "$ref": 2 }, "anchor": [0, 0.5, 0] } } ] } ] })"));
  GameObject* pelvis = GameObject::Find("Pelvis");
  GameObject* thigh = GameObject::Find("Thigh");
  ASSERT_TRUE(pelvis && thigh);
  EXPECT_EQ(Body(pelvis)->mass(), 3);
  EXPECT_TRUE(Body(pelvis)->isKinematic());
  EXPECT_FALSE(thigh->GetComponent<BoxCollider>()->enabled());
  EXPECT_EQ(thigh->GetComponent<PointJoint>()->connectedBody.Get(), Body(pelvis));
  // Enough to build the link without a step, so the joint is checked in the exact pose that was
  // loaded.
  Physics::SyncTransforms();
  // The link depends on the two bodies, not on colliders: the thigh's only collider is disabled.
  EXPECT_TRUE(thigh->GetComponent<PointJoint>()->IsLinked());
  EXPECT_TRUE(HitsAt({0, 0, 0}, pelvis)) << "the thigh's collider is off";
}

}  // namespace
}  // namespace physics_test
