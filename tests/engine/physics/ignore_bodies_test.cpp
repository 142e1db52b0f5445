// Bodies told to ignore each other: no contacts between them while the rule lasts, and the rule ends with them.
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

class IgnoreBodiesTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
  }
};

TEST_F(IgnoreBodiesTest, BodiesThatIgnoreEachOtherPassThroughUntilTheRuleEnds) {
  Ground();
  Record(Ground());
  GameObject* a = Ball("A", {0, 0.5f, 0}, 0.5f);
  GameObject* b = Ball("B", {0, 0.5f, 0.6f}, 0.5f);  // overlapping by 0.4
  Record(a);
  ASSERT_TRUE(Physics::IgnoreBodyCollision(*Body(a), *Body(b)));
  EXPECT_TRUE(Physics::GetIgnoreBodyCollision(*Body(b), *Body(a))) << "either order";
  Simulate(20);
  EXPECT_NEAR(a->transform().position().z, 0, 0.01f) << "not pushed apart";
  EXPECT_TRUE(With("A:CollisionEnter:B").empty());
  ASSERT_TRUE(Physics::IgnoreBodyCollision(*Body(a), *Body(b), false));
  Simulate(20);
  EXPECT_LT(a->transform().position().z, -0.1f) << "pushed apart once the rule ends";
  EXPECT_FALSE(With("A:CollisionEnter:B").empty());
}

TEST_F(IgnoreBodiesTest, TheRuleEndsWhenABodyLeavesAndNeedsTwoBodiesInTheWorld) {
  GameObject* a = Ball("A", {0, 5, 0}, 0.5f);
  GameObject* b = Ball("B", {0, 5, 0.6f}, 0.5f);
  EXPECT_FALSE(Physics::IgnoreBodyCollision(*Body(a), *Body(a))) << "a body and itself";
  b->SetActive(false);
  EXPECT_FALSE(Physics::IgnoreBodyCollision(*Body(a), *Body(b))) << "b is out of the world";
  EXPECT_FALSE(Physics::GetIgnoreBodyCollision(*Body(a), *Body(b)));
  b->SetActive(true);
  ASSERT_TRUE(Physics::IgnoreBodyCollision(*Body(a), *Body(b)));
  b->SetActive(false);
  b->SetActive(true);
  EXPECT_FALSE(Physics::GetIgnoreBodyCollision(*Body(a), *Body(b))) << "it went with b";
  Object::Destroy(a);
  Frames(1);
  Simulate(2);  // b's partner is gone: nothing of it is left behind
  EXPECT_EQ(log().Count(LogLevel::Exception), 0);
}

}  // namespace
}  // namespace physics_test
