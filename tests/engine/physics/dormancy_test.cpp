// Kinematic bodies kept out of the simulation while kinematic: triggers, queries, dynamic bodies and joints meet
// them as they met simulated kinematic bodies. Each case runs with and without dormancy and compares the two.
#include "engine/physics/dormancy.hpp"

#include <string>
#include <vector>

#include "physics_fixture.hpp"

namespace physics_test {
namespace {

class DormancyTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
  }
  // A kinematic ball, dormant when the case says so.
  GameObject* Bone(const std::string& name, Vec3 pos, float radius = 0.25f) {
    GameObject* go = Ball(name, pos, radius);
    Body(go)->SetKinematic(true);
    if (GetParam()) SetDormantWhileKinematic(*Body(go), true);
    return go;
  }
};

// A step-numbered log of the events, to compare with and without dormancy.
struct Timeline {
  std::vector<std::string> lines;
  void Add(int step, const std::vector<std::string>& events, size_t& seen) {
    for (; seen < events.size(); ++seen)
      if (events[seen].find("Stay") == std::string::npos) lines.push_back(std::to_string(step) + " " + events[seen]);
  }
};

TEST_P(DormancyTest, TriggersMeetAnAnimatedBoneWhenItEntersAndLeaves) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {1, 1, 1});
  zone->GetComponent<BoxCollider>()->SetTrigger(true);
  Record(zone);
  // A trigger carried by a kinematic body, as a tossed prop's.
  GameObject* prop = Box("Prop", {3, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
  prop->GetComponent<BoxCollider>()->SetTrigger(true);
  Body(prop)->SetKinematic(true);
  Record(prop);
  GameObject* bone = Bone("Bone", {-3, 0, 0});
  Timeline t;
  size_t seen = 0;
  for (int step = 0; step < 60; ++step) {
    bone->transform().SetPosition({-3 + 0.1f * static_cast<float>(step), 0, 0});  // animated, not simulated
    Physics::Simulate(kDt);
    t.Add(step, events, seen);
  }
  // The hits come at the same steps; a simulated pair keeps its last point one step longer on the way out.
  ASSERT_EQ(t.lines.size(), 3u);
  EXPECT_EQ(t.lines[0], "23 Zone:TriggerEnter:Bone");
  EXPECT_TRUE(t.lines[1] == "38 Zone:TriggerExit:Bone" || t.lines[1] == "39 Zone:TriggerExit:Bone") << t.lines[1];
  EXPECT_EQ(t.lines[2], "56 Prop:TriggerEnter:Bone");
}

TEST_P(DormancyTest, QueriesSeeAnAnimatedBoneWhereItIsNow) {
  Box("Wall", {0, 0, 6}, {4, 4, 0.2f});
  GameObject* bone = Bone("Bone", {0, 0, 0});
  Physics::Simulate(kDt);
  bone->transform().SetPosition({1, 0, 3});  // moved since the step

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 0, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Bone");
  EXPECT_NEAR(hit.distance, 7.75f, 1e-4f);
  EXPECT_EQ(hit.rigidbody, Body(bone));
  EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 8)) << "the old pose is empty";

  const auto all = Physics::RaycastAll({1, 0, -5}, {0, 0, 1});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider->gameObject().Name(), "Bone");
  EXPECT_EQ(all[1].collider->gameObject().Name(), "Wall");

  ASSERT_TRUE(Physics::SphereCast({1.3f, 0, -5}, 0.1f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Bone");

  const auto near = Physics::OverlapSphere({1, 0.4f, 3}, 0.2f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0]->gameObject().Name(), "Bone");
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.2f).empty());
}

TEST_P(DormancyTest, ADynamicBodyStillLandsOnAnAnimatedBone) {
  GameObject* bone = Bone("Bone", {0, 1, 0}, 0.5f);
  Record(bone);
  GameObject* ball = Ball("Ball", {0, 4, 0}, 0.25f);
  Record(ball);
  for (int step = 0; step < 100; ++step) {
    bone->transform().SetPosition({0, 1 + 0.001f * static_cast<float>(step % 2), 0});
    Physics::Simulate(kDt);
  }
  EXPECT_GT(ball->transform().position().y, 1.7f) << "it rests on the bone";
  EXPECT_LT(ball->transform().position().y, 1.8f);
  ASSERT_FALSE(With("CollisionEnter").empty());
  EXPECT_EQ(With("CollisionEnter")[0], "Bone:CollisionEnter:Ball");
}

// The bone's shape sits well off its origin, and its animation carries it under the falling ball between two steps
// with no query in between: the ball must still meet the shape where it is now, not where it was last posed.
TEST_P(DormancyTest, ADynamicBodyLandsOnAnOffsetBoneItsAnimationJustBroughtUnderIt) {
  struct Case {
    const char* name;
    bool compound;  // two boxes on child objects, the top one near 4 m up, instead of one ball 2 m up
    float top;      // of the shape
  };
  for (const Case& c : {Case{"ball", false, 2.5f}, Case{"compound", true, 4.0f}}) {
    SCOPED_TRACE(c.name);
    GameObject* bone = Bone(std::string("Bone-") + c.name, {-4, 0, 0}, 0.5f);
    auto* ball = bone->GetComponent<SphereCollider>();
    if (c.compound) {
      ball->SetEnabled(false);
      for (float y : {0.0f, 3.75f}) {
        GameObject* part = GameObject::Create("Part", &bone->transform());
        part->transform().SetLocalPosition({0, y, 0});
        part->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 1});
      }
    } else {
      ball->SetCenter({0, 2, 0});
    }
    GameObject* faller = Ball(std::string("Ball-") + c.name, {0, c.top + 2, 0}, 0.25f);
    for (int step = 0; step < 100; ++step) {
      const float jiggle = 0.001f * static_cast<float>(step % 2);
      bone->transform().SetPosition({step < 20 ? -4.0f : 0.0f, jiggle, 0});
      Physics::Simulate(kDt);
    }
    EXPECT_NEAR(faller->transform().position().y, c.top + 0.25f, 0.05f) << "it rests on the shape, high above the bone";
    EXPECT_NEAR(faller->transform().position().x, 0.0f, 0.05f);
    bone->SetActive(false);
    faller->SetActive(false);
  }
}

// A pelvis and a hand linked at the spawn pose, animated apart, then let go: the hand's pivot is still the one it was
// linked with, so it swings back as it did before dormancy (a link made at the let-go pose would hold it in place).
TEST_P(DormancyTest, ABodyLetGoFallsWithTheLinksOfItsSpawnPose) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* pelvis = Bone("Pelvis", {0, 1, 0});
  GameObject* hand = Bone("Hand", {0.6f, 1, 0}, 0.1f);
  auto* joint = hand->AddComponent<PointJoint>();
  joint->connectedBody = Body(pelvis);
  Physics::Simulate(kDt);
  for (int step = 1; step <= 30; ++step) {
    const float f = static_cast<float>(step);
    pelvis->transform().SetPosition({0.01f * f, 1, 0});
    hand->transform().SetPosition({0.6f + 0.02f * f, 1 + 0.01f * f, 0});
    Physics::Simulate(kDt);
  }
  Body(pelvis)->SetKinematic(false);
  Body(hand)->SetKinematic(false);
  const Vec3 handAtLetGo = hand->transform().position();
  for (int step = 0; step < 40; ++step) Physics::Simulate(kDt);
  // The recorded fall of the simulated case: the hand ends 0.6 m from the pelvis, as linked at spawn.
  EXPECT_NEAR(glm::length(hand->transform().position() - pelvis->transform().position()), 0.6f, 0.02f);
  EXPECT_GT(glm::length(hand->transform().position() - handAtLetGo), 0.1f);
  EXPECT_TRUE(joint->IsLinked());
}

// A kinematic bone lying in the floor: simulated, it reports the touch; dormant, it has no callbacks with solids.
class DormancyWish : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
  }
};

TEST_F(DormancyWish, IsHeldFromBeforeTheBodyEntersAndDroppedWhileItIsIn) {
  Ground();
  GameObject* bone = GameObject::Create("Bone");
  bone->SetActive(false);
  bone->transform().SetPosition({0, 0.1f, 0});
  bone->AddComponent<SphereCollider>()->SetRadius(0.25f);
  auto* body = bone->AddComponent<Rigidbody>();
  body->SetKinematic(true);
  SetDormantWhileKinematic(*body, true);  // as a ragdoll asks in its Awake, before its bones are enabled
  Record(bone);
  bone->SetActive(true);
  Simulate(5);
  EXPECT_TRUE(With("CollisionEnter").empty()) << "dormant from its first step";
  SetDormantWhileKinematic(*body, false);
  Simulate(5);
  EXPECT_EQ(With("CollisionEnter"), std::vector<std::string>{"Bone:CollisionEnter:Ground"});
  SetDormantWhileKinematic(*body, true);
  events.clear();
  Simulate(5);
  EXPECT_EQ(With("CollisionExit"), std::vector<std::string>{"Bone:CollisionExit:Ground"}) << "out again";
  EXPECT_TRUE(With("CollisionStay").size() <= 1u);
}

INSTANTIATE_TEST_SUITE_P(Dormancy, DormancyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Dormant" : "Simulated"; });

}  // namespace
}  // namespace physics_test
