// Delay helpers: scaled waits, fixed-step conditions and lerps, under time scales 1, 0.5 and 0.
#include "foundation/behaviour_extensions.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/fixture.hpp"

namespace {

using Zolt::BehaviourExtensions;
using Zolt::UpdateModes;

// Has no logic of its own, so whatever a test observes comes from the helper that was handed this
// owner.
class Host : public engine::Behaviour {
  ENGINE_TYPE(Host, engine::Behaviour, "Zolt.Probe.Host")
};

class DelayTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    host = Spawn<Host>("Host");
  }
  // Fresh for each test, because gtest builds a new fixture object every time. The gone-owner test
  // destroys its game object, so the pointer must not be used after that point.
  Host* host = nullptr;
};

TEST_F(DelayTest, WaitCountsScaledSecondsAtHalfSpeed) {
  SetTimeScale(0.5f);
  bool done = false;
  BehaviourExtensions::Wait(*host, 1, [&] { done = true; });
  // 1.9 real seconds at scale 0.5 are 0.95 scaled seconds, just short of the delay; the further
  // 0.15 brings it to 1.025.
  RealSeconds(1.9);
  EXPECT_FALSE(done) << "1 scaled second takes 2 real seconds at time scale 0.5";
  RealSeconds(0.15);
  EXPECT_TRUE(done);
}

TEST_F(DelayTest, WaitStandsStillAtTimeScaleZero) {
  SetTimeScale(0);
  bool done = false;
  BehaviourExtensions::Wait(*host, 0.5f, [&] { done = true; });
  // Five real seconds times 0 add nothing, so the whole 0.5 s is still due when the scale returns
  // to 1. The 0.6 s below covers it with some room for the last frame.
  RealSeconds(5);
  EXPECT_FALSE(done);
  SetTimeScale(1);
  Seconds(0.6);
  EXPECT_TRUE(done);
}

TEST_F(DelayTest, AZeroDelayStillWaitsForTheNextFrame) {
  bool done = false;
  BehaviourExtensions::Wait(*host, 0, [&] { done = true; });
  EXPECT_FALSE(done);
  Frames(1);
  EXPECT_TRUE(done);
}

TEST_F(DelayTest, WaitForAnAlreadyTrueConditionCallsBackBeforeReturning) {
  bool done = false;
  // The condition is tested inside the call, so the callback can run before WaitFor has returned
  // its handle. Whatever the callback uses must be ready beforehand.
  BehaviourExtensions::WaitFor(
      *host, [] { return true; }, [&] { done = true; });
  EXPECT_TRUE(done);
}

TEST_F(DelayTest, WaitForRetestsEachFixedStepAndHaltsAtTimeScaleZero) {
  bool open = false, done = false;
  int tests = 0;
  BehaviourExtensions::WaitFor(
      *host,
      [&] {
        ++tests;
        return open;
      },
      [&] { done = true; });
  // This first test is the one made inside the call; later ones need a fixed step.
  EXPECT_EQ(tests, 1);
  SetTimeScale(0);
  Frames(10);
  EXPECT_EQ(tests, 1) << "no fixed steps run while paused";
  SetTimeScale(1);
  Seconds(0.1);
  EXPECT_GE(tests, 5);  // 0.1 s at 0.02 s per step
  EXPECT_FALSE(done);
  open = true;
  // 0.05 s spans at least two steps of 0.02 s, enough for a retest that sees the changed flag.
  Seconds(0.05);
  EXPECT_TRUE(done);
}

TEST_F(DelayTest, LerpWritesNothingBeforeItsFirstStepAndEndsExactlyOnTarget) {
  float value = 0;
  std::vector<float> writes;
  BehaviourExtensions::Lerp(
      *host, [&] { return value; },
      [&](float v) {
        value = v;
        writes.push_back(v);
      },
      10, 1);
  EXPECT_TRUE(writes.empty());
  Seconds(1.5);
  // One second at 0.02 s per step is 50 writes; one more or less is allowed for rounding. Each
  // step moves 10 * 0.02 / 1 = 0.2, hence 0.2 and 0.4 for the first two.
  ASSERT_GE(writes.size(), 49u);
  ASSERT_LE(writes.size(), 51u);
  EXPECT_NEAR(writes[0], 0.2f, 1e-4);
  EXPECT_NEAR(writes[1], 0.4f, 1e-4);
  EXPECT_EQ(writes.back(), 10.0f) << "the last step snaps to the target";
  // Strict growth also rules out a second write of the target after the lerp has arrived.
  for (size_t i = 1; i < writes.size(); ++i) EXPECT_GT(writes[i], writes[i - 1]);
}

TEST_F(DelayTest, LerpInRealtimeModeGoesOnAtTimeScaleZeroAndFixedStepModeDoesNot) {
  SetTimeScale(0);
  float fixed = 0, real = 0;
  BehaviourExtensions::Lerp(
      *host, [&] { return fixed; }, [&](float v) { fixed = v; }, 1, 0.5f);
  // The first wait is a fixed step in any mode; the real-time lerp cannot start until one runs.
  auto realtime = BehaviourExtensions::Lerp(
      *host, [&] { return real; }, [&](float v) { real = v; }, 1, 0.5f);
  realtime->SetUpdate(UpdateModes::Realtime);
  RealSeconds(2);
  EXPECT_EQ(fixed, 0);
  EXPECT_EQ(real, 0);
  SetTimeScale(1);
  Frames(2);  // lets one fixed step through
  SetTimeScale(0);
  // Recorded rather than assumed, since the step let through may already have moved it: one step
  // is 0.02 / 0.5 = 0.04 of the way.
  const float fixedAtPause = fixed;
  RealSeconds(1);
  EXPECT_EQ(fixed, fixedAtPause);
  EXPECT_EQ(real, 1.0f);
}

TEST_F(DelayTest, ADurationOfZeroFinishesInTheFirstStep) {
  float value = 3;
  int writes = 0;
  BehaviourExtensions::Lerp(
      *host, [&] { return value; },
      [&](float v) {
        value = v;
        ++writes;
      },
      -2, 0);
  // Time for about five steps, so a count of 1 shows that the lerp stopped after its first write.
  Seconds(0.1);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(value, -2.0f);
}

TEST_F(DelayTest, KilledHandlesNeverCallBackAndMayBeKilledAgain) {
  bool waited = false, lerped = false;
  Zolt::Waiter w = BehaviourExtensions::Wait(*host, 0.5f, [&] { waited = true; });
  auto l = BehaviourExtensions::Lerp(
      *host, [] { return 0.0f; }, [&](float) { lerped = true; }, 1, 1);
  w.Kill();
  l->Kill();
  // Longer than both the 0.5 s wait and the 1 s lerp, so a routine that survived its Kill would
  // have called back by now.
  Seconds(2);
  EXPECT_FALSE(waited);
  EXPECT_FALSE(lerped);
  w.Kill();
  l->Kill();
  // The condition holds at once, so this routine is over before its handle exists. Killing it must
  // do nothing, and a null callback is accepted.
  Zolt::Waiter finished = BehaviourExtensions::WaitFor(
      *host, [] { return true; }, nullptr);
  finished.Kill();
}

TEST_F(DelayTest, AGoneOrInactiveOwnerEndsItsRoutinesWithoutCallbacks) {
  bool fromDestroyed = false, fromInactive = false;
  BehaviourExtensions::Wait(*host, 0.2f, [&] { fromDestroyed = true; });
  Host* other = Spawn<Host>("Other");
  BehaviourExtensions::Wait(*other, 0.2f, [&] { fromInactive = true; });
  Zolt::Waiter handle = BehaviourExtensions::Wait(*host, 0.2f, nullptr);
  engine::Object::Destroy(&host->gameObject());
  other->gameObject().SetActive(false);
  Seconds(1);
  // Reactivation tells ending from suspending: a wait that was merely paused would finish its 0.2
  // s within the next second.
  other->gameObject().SetActive(true);
  Seconds(1);
  EXPECT_FALSE(fromDestroyed);
  EXPECT_FALSE(fromInactive);
  handle.Kill();  // the owner is gone: nothing to stop
}

TEST_F(DelayTest, AThrowingCallbackEndsOnlyItsOwnRoutine) {
  bool other = false;
  // Due before the 0.2 s wait on the same owner, so the second callback can only run if the
  // exception did not end the other routine too.
  BehaviourExtensions::Wait(*host, 0.1f, [] { throw std::runtime_error("callback failed"); });
  BehaviourExtensions::Wait(*host, 0.2f, [&] { other = true; });
  Seconds(0.5);
  EXPECT_TRUE(other);
  EXPECT_TRUE(log().ContainsSubstring("callback failed"));
}

}  // namespace
