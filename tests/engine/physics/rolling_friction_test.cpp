// A body's rolling and spinning friction: a ball set rolling or spinning on the ground comes to rest with them and
// goes on without them.
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

struct RollCase {
  const char* name;
  float rolling, spinning;
  Vec3 spin;         // angular velocity given on the ground (x: rolls along z; y: spins in place)
  bool stopsWithin;  // below 0.1 rad/s within 2 s
};

void PrintTo(const RollCase& c, std::ostream* out) { *out << c.name; }

class RollingFriction : public PhysicsTest, public ::testing::WithParamInterface<RollCase> {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
  }
};

TEST_P(RollingFriction, ABallOnTheGroundStopsOnlyWithIt) {
  const RollCase& c = GetParam();
  Ground();
  GameObject* ball = Ball("Ball", {0, 0.25f, 0}, 0.25f);
  Rigidbody* body = Body(ball);
  body->angularDrag = 0;
  body->rollingFriction = c.rolling;
  body->spinningFriction = c.spinning;
  Simulate(10);  // settled on the ground
  body->SetAngularVelocity(c.spin);
  if (c.spin.x != 0) body->SetVelocity({0, 0, c.spin.x * 0.25f});  // rolling without slipping
  Simulate(100);
  const float left = glm::length(body->angularVelocity());
  if (c.stopsWithin)
    EXPECT_LT(left, 0.1f);
  else
    EXPECT_GT(left, 0.5f * glm::length(c.spin));
}

INSTANTIATE_TEST_SUITE_P(Cases, RollingFriction,
                         ::testing::Values(RollCase{"RollsOnWithout", 0, 0, {4, 0, 0}, false},
                                           RollCase{"RollingFrictionStopsARoll", 0.05f, 0, {4, 0, 0}, true},
                                           RollCase{"SpinsOnWithout", 0, 0, {0, 6, 0}, false},
                                           RollCase{"RollingFrictionAloneLeavesASpin", 0.05f, 0, {0, 6, 0}, false},
                                           RollCase{"SpinningFrictionStopsASpin", 0.05f, 0.05f, {0, 6, 0}, true},
                                           RollCase{"BelowZeroCountsAsZero", -1, -1, {4, 0, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
