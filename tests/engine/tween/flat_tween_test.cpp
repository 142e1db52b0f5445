#include <gtest/gtest.h>

#include <iterator>

#include "engine/testing/fixture.hpp"
#include "engine/tween/flat.hpp"

using namespace engine;
using engine::testing::EngineFixture;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class FlatTweenTest : public EngineFixture {
 protected:
  FlatTweens& flat() { return FlatTweens::Current(); }
  static FlatTweens::Settings Linear(int loops = 1, LoopType type = LoopType::Restart) {
    FlatTweens::Settings s;
    s.ease = Ease::Linear;
    s.loops = loops;
    s.loopType = type;
    return s;
  }
};

TEST_F(FlatTweenTest, ReadsTheStartAtTheFirstStepAndEndsExactlyOnTheTarget) {
  float v = 0;
  auto id = flat().To(v, 10, 1, Linear());
  v = 4;  // written after the call, before the first step: the tween starts from here
  Frames(30);
  EXPECT_NEAR(v, 4 + 6 * 30 * kFrame, 1e-3);
  Frames(40);
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_FALSE(flat().IsActive(id));
  EXPECT_EQ(flat().ActiveCount(), 0);
}

TEST_F(FlatTweenTest, LoopKindsOverTwoCycles) {
  struct Case {
    LoopType type;
    float afterOneAndAHalf, atEnd;
  };
  for (const Case& c :
       {Case{LoopType::Restart, 5, 10}, Case{LoopType::Yoyo, 5, 0}, Case{LoopType::Incremental, 15, 20}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    float v = 0;
    flat().To(v, 10, 1, Linear(2, c.type));
    Frames(90);
    EXPECT_NEAR(v, c.afterOneAndAHalf, 1e-2);
    Frames(40);
    EXPECT_NEAR(v, c.atEnd, 1e-4);
  }
}

TEST_F(FlatTweenTest, KillStopsWhereItIsAndAStaleIdMissesTheNextTweenInItsSlot) {
  float a = 0, b = 0;
  auto first = flat().To(a, 1, 1, Linear());
  Frames(6);
  const float held = a;
  flat().Kill(first);
  Frames(6);
  EXPECT_FLOAT_EQ(a, held);
  auto second = flat().To(b, 1, 1, Linear());  // reuses the freed slot
  flat().Kill(first);
  EXPECT_TRUE(flat().IsActive(second));
  Frames(6);
  EXPECT_GT(b, 0);
}

TEST_F(FlatTweenTest, DeadOwnerEndsItsTweenAndUnscaledTweensRunAtTimeScaleZero) {
  float owned = 0, scaled = 0, unscaled = 0;
  GameObject* owner = SpawnObject("Owner");
  auto s = Linear();
  s.owner = owner;
  auto ownedId = flat().To(owned, 1, 1, s);
  flat().To(scaled, 1, 1, Linear());
  auto u = Linear();
  u.unscaled = true;
  flat().To(unscaled, 1, 1, u);
  Frames(1);
  Object::Destroy(owner);
  SetTimeScale(0);
  Frames(6);
  EXPECT_FALSE(flat().IsActive(ownedId));
  EXPECT_LE(scaled, 2 * kFrame + 1e-5);  // no scaled time passes once the scale is 0
  EXPECT_NEAR(unscaled, 7 * kFrame, 1e-4);
}

// Neighbours in the array that differ in one setting each, with a freed slot among them: each must step with its
// own ease, time, loop kind and phase, not its neighbour's.
TEST_F(FlatTweenTest, NeighboursWithDifferentSettingsEachStepByTheirOwn) {
  struct Case {
    Ease ease;
    LoopType type;
    float duration;
    bool unscaled, late, owned;
    float from, to, u;  // expected: from + (to - from) * ease(u)
  };
  // 21 frames at time scale 0.5: 0.175 s of scaled time, 0.35 s unscaled.
  const Case cases[] = {
      {Ease::OutQuad, LoopType::Restart, 1, false, false, false, 0, 10, 0.175f},
      {Ease::OutQuad, LoopType::Restart, 1, false, false, false, 0, 10, 0.175f},
      {Ease::OutQuad, LoopType::Restart, 1, true, false, false, 0, 10, 0.35f},
      {Ease::OutQuad, LoopType::Yoyo, 0.25f, true, false, false, 0, 10, 0.6f},  // on its way back
      {Ease::InCubic, LoopType::Restart, 1, false, false, false, 0, 10, 0.175f},
      {Ease::InCubic, LoopType::Restart, 1, false, true, false, 0, 10, 0.175f},
      {Ease::InCubic, LoopType::Restart, 1, false, false, true, 0, 10, 0.175f},
      {Ease::InOutSine, LoopType::Yoyo, 0.25f, false, false, false, 0, 10, 0.7f},
      {Ease::Linear, LoopType::Incremental, 0.25f, true, false, false, 10, 20, 0.4f},
      {Ease::OutQuad, LoopType::Restart, 1, false, false, false, 0, 10, 0.175f},
  };
  GameObject* owner = SpawnObject("Owner");
  float values[std::size(cases)] = {};
  float killed = 3;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    FlatTweens::Settings s;
    s.ease = c.ease;
    s.loops = -1;
    s.loopType = c.type;
    s.unscaled = c.unscaled;
    s.update = c.late ? UpdateType::Late : UpdateType::Normal;
    if (c.owned) s.owner = owner;
    flat().To(values[i], 10, c.duration, s);
    if (i == 4) flat().Kill(flat().To(killed, 10, 1, Linear()));  // a free slot between two runs
  }
  SetTimeScale(0.5f);
  Frames(21);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(values[i], c.from + (c.to - c.from) * EaseValue(c.ease, c.u), 2e-3);
  }
  EXPECT_EQ(killed, 3);
}

}  // namespace
