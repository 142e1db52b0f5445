// Jointed bodies that fall, tumble and then come to rest: a knocked-down body must settle and sleep with its links
// held.
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

struct BoneBall {
  const char* name;
  Vec3 position;
  float radius;
  float mass;
};

// A fighter's body as the enemy templates build it: ball bones, each linked at its own centre to the pelvis. The
// chest, upper spine and head balls overlap where they meet.
constexpr BoneBall kFighter[] = {
    {"Pelvis", {0, 1.0f, 0}, 0.22f, 3},        {"Body", {0, 1.45f, 0}, 0.25f, 3},
    {"Spine2", {0, 1.65f, 0}, 0.2f, 1},        {"Head", {0, 1.95f, 0}, 0.18f, 1},
    {"LeftHand", {-0.45f, 1.25f, 0}, 0.1f, 1}, {"RightHand", {0.45f, 1.25f, 0}, 0.1f, 1},
    {"LeftLeg", {-0.15f, 0.45f, 0}, 0.12f, 1}, {"RightLeg", {0.15f, 0.45f, 0}, 0.12f, 1},
};
constexpr float kTemplateFriction = 30;

class RagdollRestTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
  }

  // The fighter's bones under one root, kinematic as if animated; bones that overlap ignore each other.
  std::vector<GameObject*> Fighter(float friction = kTemplateFriction) {
    GameObject* root = SpawnObject("Fighter");
    std::vector<GameObject*> bones;
    for (const BoneBall& ball : kFighter) {
      GameObject* bone = Ball(ball.name, ball.position, ball.radius);
      bone->transform().SetParent(&root->transform());
      Rigidbody* body = Body(bone);
      body->SetMass(ball.mass);
      body->drag = 0.1f;
      body->angularDrag = 0.5f;
      body->rollingFriction = 0.02f;
      body->spinningFriction = 0.05f;
      body->SetKinematic(true);
      if (!bones.empty()) {
        auto* joint = bone->AddComponent<PointJoint>();
        joint->connectedBody = Body(bones.front());
        joint->friction = friction;
      }
      bones.push_back(bone);
    }
    for (size_t i = 0; i < bones.size(); ++i)
      for (size_t k = i + 1; k < bones.size(); ++k)
        if (glm::length(kFighter[i].position - kFighter[k].position) < kFighter[i].radius + kFighter[k].radius) {
          EXPECT_TRUE(Physics::IgnoreBodyCollision(*Body(bones[i]), *Body(bones[k])));
        }
    return bones;
  }

  // How far the worst bone is from where its link holds it on the pelvis.
  static float WorstLinkError(const std::vector<GameObject*>& bones) {
    const Transform& pelvis = bones.front()->transform();
    float worst = 0;
    for (size_t i = 1; i < bones.size(); ++i) {
      const Vec3 held = pelvis.TransformPoint(kFighter[i].position - kFighter[0].position);
      worst = std::max(worst, glm::length(bones[i]->transform().position() - held));
    }
    return worst;
  }
  static bool AllAsleep(const std::vector<GameObject*>& bones) {
    for (auto* bone : bones)
      if (!Body(bone)->IsSleeping()) return false;
    return true;
  }
};

struct Blow {
  const char* name;
  Vec3 push;  // impulse on the chest
  Vec3 spin;  // torque impulse on the chest, its cap the squared length as the game's knock-downs set it
};

void PrintTo(const Blow& blow, std::ostream* out) { *out << blow.name; }

class KnockDown : public RagdollRestTest, public ::testing::WithParamInterface<Blow> {};

TEST_P(KnockDown, TheFighterTumblesThenSleepsWithItsLinksHeld) {
  const Blow& blow = GetParam();
  Ground();
  auto bones = Fighter();
  Simulate(5);
  for (auto* bone : bones) Body(bone)->SetKinematic(false);
  Rigidbody* chest = Body(bones[1]);
  chest->AddForce(blow.push, ForceMode::Impulse);
  chest->maxAngularVelocity = glm::dot(blow.spin, blow.spin);
  chest->AddTorque(blow.spin, ForceMode::Impulse);
  const Vec3 start = bones.front()->transform().position();
  float worstError = 0, lyingError = 0, travel = 0;
  int asleepAt = -1;
  for (int step = 0; step < 400; ++step) {
    Physics::Simulate(kDt);
    const float error = WorstLinkError(bones);
    worstError = std::max(worstError, error);
    if (step >= 250) lyingError = std::max(lyingError, error);
    travel = std::max(travel, glm::length(bones.front()->transform().position() - start));
    if (asleepAt < 0 && AllAsleep(bones)) asleepAt = step;
    if (asleepAt >= 0) {
      ASSERT_TRUE(AllAsleep(bones)) << "woke by itself at step " << step;
    }
  }
  EXPECT_GT(travel, 0.5f) << "the blow throws it";
  EXPECT_LT(worstError, 0.3f) << "the links hold through the fall";
  EXPECT_LT(lyingError, 0.03f) << "and hold while it lies";
  EXPECT_GE(asleepAt, 0) << "asleep within 8 s";
  EXPECT_LT(asleepAt, 250) << "asleep within the 5 s a corpse lies";
}

INSTANTIATE_TEST_SUITE_P(Blows, KnockDown,
                         ::testing::Values(Blow{"KnockedBackAndSpunUpright", {12, 6, 3}, {0, 35, 0}},
                                           Blow{"SpunHeadOverHeels", {-15, 4, 0}, {0, 0, 35}},
                                           Blow{"TippedSideways", {0, 2, 12}, {-30, 0, 0}},
                                           Blow{"PushedWithoutSpin", {10, 8, 0}, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RagdollRestTest, AChainDroppedOnTheGroundComesToRestAndSleeps) {
  // Four balls in a zigzag (a straight row would roll on like a log), each linked at its centre to the one before,
  // falling a metre with a tumble.
  Ground();
  const Vec3 at[] = {{0, 1.2f, 0}, {0.4f, 1.2f, 0}, {0.4f, 1.2f, 0.4f}, {0.8f, 1.2f, 0.4f}};
  std::vector<GameObject*> links;
  for (int i = 0; i < 4; ++i) {
    GameObject* link = Ball("Link" + std::to_string(i), at[i], 0.15f);
    if (i > 0) {
      auto* joint = link->AddComponent<PointJoint>();
      joint->connectedBody = Body(links.back());
      joint->friction = 5;
    }
    links.push_back(link);
  }
  Body(links[0])->SetVelocity({0, 0, 2});
  Body(links[3])->SetAngularVelocity({0, 6, 0});
  int asleepAt = -1;
  float worst = 0;
  for (int step = 0; step < 300 && asleepAt < 0; ++step) {
    Physics::Simulate(kDt);
    for (int i = 1; i < 4; ++i) {
      const float gap = glm::length(links[i]->transform().position() - links[i - 1]->transform().position());
      worst = std::max(worst, std::abs(gap - 0.4f));
    }
    bool all = true;
    for (auto* link : links) all = all && Body(link)->IsSleeping();
    if (all) asleepAt = step;
  }
  EXPECT_LT(worst, 0.05f) << "the links hold";
  EXPECT_GE(asleepAt, 0) << "asleep within 6 s";
  EXPECT_LT(asleepAt, 150) << "asleep within 3 s";
  for (auto* link : links) EXPECT_NEAR(link->transform().position().y, 0.15f, 0.03f) << link->Name() << " lies";
}

TEST_F(RagdollRestTest, WithAFreeBallABoneSpinsOnAloneAndNeverSleeps) {
  // The fault a friction-free ball leaves: the spin of a bone linked at its centre is nobody else's business.
  Ground();
  auto bones = Fighter(0);
  Simulate(5);
  for (auto* bone : bones) Body(bone)->SetKinematic(false);
  Body(bones[1])->maxAngularVelocity = 35 * 35;
  Body(bones[1])->AddTorque({0, 35, 0}, ForceMode::Impulse);
  Simulate(200);
  EXPECT_FALSE(AllAsleep(bones));
  EXPECT_GT(glm::length(Body(bones[1])->angularVelocity()), 20) << "the chest still spins in place";
  EXPECT_LT(glm::length(Body(bones[0])->angularVelocity()), 2) << "and the pelvis hardly at all";
}

}  // namespace
}  // namespace physics_test
