// A skeleton of kinematic bones that an animation turns every frame, as a fighter's: a change that reaches a bone
// only through its parents (a scale, a move, a reparent) must reach its shape at once, for queries, triggers and
// dynamic bodies alike, whether the bones are dormant or simulated.
#include <algorithm>
#include <string>

#include "engine/physics/dormancy.hpp"
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

constexpr float kHandRadius = 0.25f;

struct Skeleton {
  GameObject* root = nullptr;
  GameObject* pelvis = nullptr;
  GameObject* chest = nullptr;
  GameObject* hand = nullptr;
};

// A change that reaches the hand only through its transform or its parents.
struct ParentChange {
  const char* name;
  void (*apply)(Skeleton& s);
};

const ParentChange kParentChanges[] = {
    {"RootScaled", [](Skeleton& s) { s.root->transform().SetLocalScale(Vec3(2)); }},
    {"MiddleBoneScaled",
     [](Skeleton& s) {
       s.chest->transform().SetLocalScale({1, 3, 1});
     }},
    {"OwnScale", [](Skeleton& s) { s.hand->transform().SetLocalScale(Vec3(0.5f)); }},
    {"RootMoved",
     [](Skeleton& s) {
       s.root->transform().SetPosition({4, 2, 1});
     }},
    {"ReparentedUnderAScaledObject",
     [](Skeleton& s) {
       GameObject* other = GameObject::Create("Other");
       other->transform().SetPosition({-3, 0, 2});
       other->transform().SetLocalScale(Vec3(2));
       s.hand->transform().SetParent(&other->transform(), false);
     }},
};

class AnimatedSkeletonTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
    Build();
  }

  void Build() {
    sk.root = SpawnObject("Root");
    sk.root->transform().SetPosition({0, 1, 0});
    sk.pelvis = Bone("Pelvis", sk.root->transform(), {0, 0, 0}, 0.1f);
    sk.chest = Bone("Chest", sk.pelvis->transform(), {0, 0.5f, 0}, 0.1f);
    sk.hand = Bone("Hand", sk.chest->transform(), {0, 0.5f, 0}, kHandRadius);
  }

  GameObject* Bone(const std::string& name, Transform& parent, Vec3 local, float radius) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform().SetLocalPosition(local);
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    if (GetParam()) SetDormantWhileKinematic(*rb, true);
    return go;
  }

  // Every bone gets a new local rotation, parents first, as an animator writes them: a hair about the vertical, so
  // the skeleton stays upright.
  void Animate() {
    const float a = 0.05f * static_cast<float>(frame++ % 3);
    for (GameObject* go : {sk.pelvis, sk.chest, sk.hand}) go->transform().SetLocalRotation(math::Euler({0, a, 0}));
  }
  void AnimatedSteps(int n) {
    for (int i = 0; i < n; ++i) {
      Animate();
      Physics::Simulate(kDt);
    }
  }

  // Where a ray straight down onto the hand's transform meets the hand, and where its scaled ball's top is.
  float HandTop() {
    const Vec3 at = sk.hand->transform().position();
    RaycastHit hit;
    if (!Physics::Raycast({at.x, 20, at.z}, {0, -1, 0}, hit) || hit.collider->gameObject().Name() != "Hand") return -1;
    return 20 - hit.distance;
  }
  float ExpectedHandTop() const {
    const Transform& t = sk.hand->transform();
    const Vec3 s = glm::abs(t.lossyScale());
    return t.position().y + kHandRadius * std::max({s.x, s.y, s.z});
  }

  Skeleton sk;
  int frame = 0;
};

TEST_P(AnimatedSkeletonTest, QueriesSeeAParentChangeAtOnceAndAfterTheNextSteps) {
  for (const ParentChange& c : kParentChanges) {
    SCOPED_TRACE(c.name);
    AnimatedSteps(10);
    ASSERT_NEAR(HandTop(), ExpectedHandTop(), 1e-3f);
    AnimatedSteps(3);  // no query since: the bones' poses are the animation's, unread
    c.apply(sk);
    EXPECT_NEAR(HandTop(), ExpectedHandTop(), 1e-3f) << "a query right after the change";
    AnimatedSteps(1);
    Animate();  // and a query right after an animated move
    EXPECT_NEAR(HandTop(), ExpectedHandTop(), 1e-3f) << "after a step";
    AnimatedSteps(5);
    EXPECT_NEAR(HandTop(), ExpectedHandTop(), 1e-3f) << "after more steps";
    sk.hand->transform().root()->gameObject().SetActive(false);
    sk.root->SetActive(false);
    Build();  // the next case's
  }
}

// The hand only reaches a trigger zone above it once the skeleton is scaled up: the zone hears it at the next step.
TEST_P(AnimatedSkeletonTest, ATriggerMeetsAHandOnlyAScaleOfTheRootBroughtIntoIt) {
  GameObject* zone = Box("Zone", {0, 3.4f, 0}, {1, 0.2f, 1});
  zone->GetComponent<BoxCollider>()->SetTrigger(true);
  Record(zone);
  AnimatedSteps(10);
  EXPECT_TRUE(With("TriggerEnter").empty()) << "the hand's top is at 2.25 m";
  sk.root->transform().SetLocalScale(Vec3(2));  // the hand's top goes to 3.5 m
  AnimatedSteps(1);
  ASSERT_EQ(With("TriggerEnter").size(), 1u);
  EXPECT_EQ(With("TriggerEnter")[0], "Zone:TriggerEnter:Hand");
  sk.root->transform().SetLocalScale(Vec3(1));
  AnimatedSteps(2);
  EXPECT_EQ(With("TriggerExit").size(), 1u);
}

// A falling ball lands on the hand as the scale of the skeleton's root made it, with the bones animated all along.
TEST_P(AnimatedSkeletonTest, AFallingBallLandsOnTheHandAsTheRootsScaleMadeIt) {
  GameObject* ball = Ball("Ball", {0, 6, 0}, 0.2f);
  AnimatedSteps(5);
  sk.root->transform().SetLocalScale(Vec3(2));  // hand centre at 3 m, radius 0.5 m
  AnimatedSteps(150);
  EXPECT_NEAR(ball->transform().position().y, 3.5f + 0.2f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Bones, AnimatedSkeletonTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dormant" : "Simulated"; });

}  // namespace
}  // namespace physics_test
