#include <gtest/gtest.h>

#include "engine/testing/fixture.hpp"

using namespace engine;

namespace {

class FrameClock : public engine::testing::EngineFixture {};

// Tens of thousands of fixed steps: a clock summed in float would drift by more than a step by now.
TEST_F(FrameClock, FixedTimeKeepsPaceWithTimeOverLongRuns) {
  struct Steps : Behaviour {
    ENGINE_TYPE(Steps, Behaviour, "Test.FixedStepCounter")
   public:
    long n = 0;
    void FixedUpdate() override { ++n; }
  };
  auto* steps = Spawn<Steps>();
  SetTimeScale(100);  // about 83 fixed steps a frame
  Frames(1);
  steps->n = 0;
  const double start = Time::fixedTime;
  Frames(700);
  ASSERT_GT(steps->n, 50000);
  EXPECT_NEAR(Time::fixedTime - start, steps->n * static_cast<double>(Time::fixedDeltaTime), 1e-3);
  EXPECT_GE(Time::time - Time::fixedTime, -1e-3) << "the fixed clock ran ahead of the frame clock";
  EXPECT_LT(Time::time - Time::fixedTime, Time::fixedDeltaTime + 1e-3) << "the fixed clock fell behind";
}

}  // namespace
