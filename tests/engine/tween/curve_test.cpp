/*
 * Exercises curves and gradients, the two kinds of keyed data that are evaluated at a time. A
 * Curve finds the segment around the time and blends it by the key tangents, with the pre and post
 * modes deciding what happens before the first key and after the last. A Gradient keeps colour and
 * alpha in separate key lists, each with its own times. Both depend on keys in time order, so the
 * tests also check that reading JSON sorts them, and that AddKey inserts in place.
 */
#include "engine/anim/curve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/serial/serial.hpp"

using namespace engine;

namespace {

Curve FromJson(const char* text) { return Json::FromJson<Curve>(text); }

TEST(Curve, EmptyIsZeroAndOneKeyIsConstant) {
  Curve empty;
  EXPECT_EQ(empty.Evaluate(-3), 0);
  EXPECT_EQ(empty.Evaluate(5), 0);
  // A key is time, value, in tangent, out tangent. The tangents of 3 must have no effect, and with
  // a single key the Loop period is zero, so the wrap must not divide by it.
  Curve one{{2, 7, 3, 3}};
  one.pre = one.post = WrapMode::Loop;
  for (float t : {-10.0f, 0.0f, 2.0f, 99.0f}) EXPECT_EQ(one.Evaluate(t), 7) << t;
}

TEST(Curve, HermiteSegmentsFollowTheirTangents) {
  // value(s) = h00 v0 + h10 dt m0 + h01 v1 + h11 dt m1 over [1, 3]
  Curve c{{1, 2, 0, 4}, {3, 5, -1, 0}};
  // An independent evaluation in double to compare with. At t = 2, s is 0.5 and the four terms are
  // 1, 1, 2.5 and 0.25, which gives 4.75.
  auto closed = [](float t) {
    double dt = 2, s = (t - 1) / dt, s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * 2 + (s3 - 2 * s2 + s) * dt * 4 + (-2 * s3 + 3 * s2) * 5 + (s3 - s2) * dt * -1;
  };
  for (float t : {1.0f, 1.3f, 2.0f, 2.75f, 3.0f}) EXPECT_NEAR(c.Evaluate(t), closed(t), 1e-5) << t;
  // A straight line through matching tangents stays straight.
  Curve line = Curve::Linear(0, 0, 2, 10);
  EXPECT_NEAR(line.Evaluate(0.5f), 2.5f, 1e-5);
  EXPECT_NEAR(line.Evaluate(1.6f), 8.0f, 1e-5);
  // EaseInOut has flat ends and passes the middle at half.
  Curve s = Curve::EaseInOut(0, 0, 1, 1);
  EXPECT_NEAR(s.Evaluate(0.5f), 0.5f, 1e-6);
  // The flat start keeps the curve under the diagonal: the value at 0.1 is 0.028 by the cubic 3s²
  // - 2s³.
  EXPECT_LT(s.Evaluate(0.1f), 0.1f);
}

TEST(Curve, InfiniteTangentHoldsTheEarlierKey) {
  float inf = std::numeric_limits<float>::infinity();
  // Infinity put into the cubic would give infinite or NaN results, so this tangent has to be
  // handled as a step. The later key takes over exactly at its own time.
  Curve step{{0, 1, 0, inf}, {1, 4, 0, 0}};
  EXPECT_EQ(step.Evaluate(0.99f), 1);
  EXPECT_EQ(step.Evaluate(1), 4);
}

TEST(Curve, WrapModesOutsideTheKeys) {
  struct Row {
    WrapMode mode;
    float t, expected;
  };
  // Linear 0..10 over [1, 3], evaluated outside on both sides.
  const Row rows[] = {
      {WrapMode::Clamp, 0.0f, 0},       {WrapMode::Clamp, 4.0f, 10},      {WrapMode::Loop, 3.5f, 2.5f},
      {WrapMode::Loop, 0.5f, 7.5f},     {WrapMode::PingPong, 3.5f, 7.5f}, {WrapMode::PingPong, 5.5f, 2.5f},
      {WrapMode::PingPong, 0.5f, 2.5f},
  };
  // The keys span 2 units. Loop moves 3.5 back to 1.5, which gives 2.5, and 0.5 forward to 2.5,
  // which gives 7.5. PingPong mirrors 3.5 to 2.5, and 5.5 is on its second forward pass at 1.5.
  for (const auto& r : rows) {
    Curve c = Curve::Linear(1, 0, 3, 10);
    c.pre = c.post = r.mode;
    EXPECT_NEAR(c.Evaluate(r.t), r.expected, 1e-4) << static_cast<int>(r.mode) << " at " << r.t;
  }
  // Pre and post are independent.
  Curve c = Curve::Linear(1, 0, 3, 10);
  c.post = WrapMode::Loop;
  // Only post was changed, so times before the first key still hold its value of 0.
  EXPECT_EQ(c.Evaluate(-5), 0);
  EXPECT_NEAR(c.Evaluate(3.5f), 2.5f, 1e-4);
}

TEST(Curve, JsonArrayAndObjectKeysSortedOnRead) {
  Curve a = FromJson(R"({"keys": [[1, 5, 0, 0], [0, 1, 0, 0]], "pre": 1, "post": 2})");
  ASSERT_EQ(a.keys.size(), 2u);
  EXPECT_EQ(a.keys[0], (Keyframe{0, 1, 0, 0}));
  EXPECT_EQ(a.pre, WrapMode::Loop);
  EXPECT_EQ(a.post, WrapMode::PingPong);
  Curve b = FromJson(R"({"keys": [{"time": 1, "value": 5}, {"time": 0, "value": 1, "outTangent": 2}]})");
  // Fields left out of the object form become 0, here the in tangent; the key listed second comes
  // first after sorting.
  EXPECT_EQ(b.keys[0], (Keyframe{0, 1, 0, 2}));
  EXPECT_EQ(b.keys[1], (Keyframe{1, 5, 0, 0}));
  // Writing gives the array form and reads back equal.
  std::string text = Json::ToJson(a);
  EXPECT_EQ(text, R"({"keys":[[0.0,1.0,0.0,0.0],[1.0,5.0,0.0,0.0]],"pre":1,"post":2})");
  EXPECT_EQ(FromJson(text.c_str()), a);
  // The array form needs its full set of numbers, and a key that is neither an array nor an object
  // is an error too.
  EXPECT_THROW(FromJson(R"({"keys": [[1]]})"), SerializationError);
  EXPECT_THROW(FromJson(R"({"keys": ["x"]})"), SerializationError);
}

TEST(Curve, AddKeyKeepsTimeOrder) {
  Curve c;
  // AddKey returns the index where the key landed. Earlier indices can go stale: the key at time 2
  // starts at 0 and is pushed to 2 by the next two calls.
  EXPECT_EQ(c.AddKey(2, 0), 0);
  EXPECT_EQ(c.AddKey(0, 0), 0);
  EXPECT_EQ(c.AddKey(1, 0), 1);
  EXPECT_EQ(c.AddKey(2, 9), 3);  // after an equal time
  EXPECT_EQ(c.keys[3].value, 9);
  c.RemoveKey(0);
  EXPECT_EQ(c.keys.front().time, 1);
  // The times left are 1, 2 and 2, so the duration runs from first to last key, not from zero.
  EXPECT_EQ(c.Duration(), 1);
}

TEST(Gradient, BlendAndFixedModes) {
  // Alpha ends at 0.5 while colour runs to 1. At 0.25 the colour is therefore a quarter of the way
  // along, but alpha is already halfway, at 0.5.
  Gradient g({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{1, 0}, {0, 0.5f}});
  Color mid = g.Evaluate(0.25f);
  EXPECT_NEAR(mid.r, 0.75f, 1e-6);
  EXPECT_NEAR(mid.b, 0.25f, 1e-6);
  EXPECT_NEAR(mid.a, 0.5f, 1e-6);
  EXPECT_EQ(g.Evaluate(0.8f).a, 0);  // past the last alpha key
  EXPECT_EQ(g.Evaluate(-1), Color(1, 0, 0, 1));
  EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 0));
  g.mode = GradientMode::Fixed;
  EXPECT_EQ(g.Evaluate(0.25f), Color(0, 0, 1, 0));  // the next key's colour holds up to it
  EXPECT_EQ(g.Evaluate(0), Color(1, 0, 0, 1));
  // No keys: opaque white.
  EXPECT_EQ(Gradient{}.Evaluate(0.3f), Color::White());
}

TEST(Gradient, JsonRoundTripSortsKeys) {
  auto g = Json::FromJson<Gradient>(
      R"({"colorKeys": [{"color": [0,1,0,1], "time": 1}, {"color": [1,0,0,1], "time": 0}],
          "alphaKeys": [{"alpha": 0.5, "time": 0}], "mode": 1})");
  EXPECT_EQ(g.colorKeys[0].time, 0);
  EXPECT_EQ(g.mode, GradientMode::Fixed);
  // Fixed mode takes the green key at time 1, and the lone alpha key applies at times after it as
  // well.
  EXPECT_EQ(g.Evaluate(0.5f), Color(0, 1, 0, 0.5f));
  EXPECT_EQ(Json::FromJson<Gradient>(Json::ToJson(g)), g);
  EXPECT_EQ(Gradient::TwoColor(Color::Black(), Color::Clear()).Evaluate(0.5f), Color(0, 0, 0, 0.5f));
}

}  // namespace
