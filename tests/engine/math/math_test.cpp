/*
 * Pins down the conventions of the math library with small hand-checkable cases: rotation
 * direction and order, rounding, angle wrapping, smoothing, planes, bounds, rectangles and
 * colours. Most tests walk a table of inputs and expected results, using tolerances where
 * floating-point error is expected and exact comparison where the result must be exact. Rotations
 * are compared by their effect on a vector or by the angle between them, since different numbers
 * can describe the same rotation. The tests share no state, so each can be read alone.
 */
#include "engine/math/math.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

namespace engine {
namespace {

using namespace math;

// Compares each axis on its own, so the tolerance bounds the error per component and not the
// length of the difference.
void ExpectVec(Vec3 actual, Vec3 expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Angular distance between two angles in degrees, so 359.9 and 0.1 count as close.
float WrapDiff(float a, float b) { return std::fabs(DeltaAngle(a, b)); }

struct AxisCase {
  Vec3 euler, input, expected;
};

TEST(MathEuler, SingleAxisRotationsFollowTheLeftHandedRule) {
  const AxisCase cases[] = {
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},  // yaw right: forward turns to the right
      {{0, -90, 0}, {0, 0, 1}, {-1, 0, 0}}, {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // positive pitch looks down
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll
      {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}},  {{0, 180, 0}, {1, 0, 0}, {-1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectVec(Rotate(Euler(c.euler), c.input), c.expected);
    // Only one of the three angles is non-zero in each case, so their sum is that angle and the
    // nested choice picks its axis. This checks AngleAxis against Euler with the same expected
    // vector.
    ExpectVec(Rotate(AngleAxis(c.euler.x + c.euler.y + c.euler.z, c.euler.x != 0   ? Vec3(1, 0, 0)
                                                                  : c.euler.y != 0 ? Vec3(0, 1, 0)
                                                                                   : Vec3(0, 0, 1)),
                     c.input),
              c.expected);
  }
}

TEST(MathEuler, AppliesZThenXThenY) {
  // Each input is chosen so that any other order gives a different image.
  ExpectVec(Rotate(Euler(90, 90, 0), {0, 1, 0}), {1, 0, 0});  // x then y
  // Roll turns x into y, and yaw then leaves y alone. Yaw first would have sent x to (0, 0, -1),
  // which roll does not change.
  ExpectVec(Rotate(Euler(0, 90, 90), {1, 0, 0}), {0, 1, 0});  // z then y
  ExpectVec(Rotate(Euler(90, 0, 90), {1, 0, 0}), {0, 0, 1});  // z then x
  Quat q = Euler(30, 40, 50);
  // The rightmost factor acts first, so this product rolls by 50, pitches by 30 and then yaws by
  // 40.
  Quat manual = AngleAxis(40, {0, 1, 0}) * AngleAxis(30, {1, 0, 0}) * AngleAxis(50, {0, 0, 1});
  EXPECT_LT(Angle(q, manual), 0.01f);
}

TEST(MathEuler, EulerAnglesRoundTripsInZeroTo360) {
  // Pitches stay within -89 to 89, because beyond 90 the same rotation comes back as different
  // angles. The last case wraps on each axis: -10, 370 and 725 return as 350, 10 and 5.
  const Vec3 cases[] = {{0, 0, 0},      {10, 20, 30},         {-30, 45, -60}, {89, 359, 1}, {-89, -179, 179},
                        {45, 180, 270}, {0.5f, -0.5f, 0.25f}, {60, 0, 0},     {0, 0, -90},  {-10, 370, 725}};
  for (Vec3 e : cases) {
    SCOPED_TRACE(testing::Message() << "euler " << e.x << "," << e.y << "," << e.z);
    Vec3 back = EulerAngles(Euler(e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
      // An input of -30 comes back as 330, so the comparison has to go around the circle instead
      // of subtracting.
      EXPECT_LT(WrapDiff(back[i], e[i]), 0.01f) << "axis " << i << " got " << back[i];
    }
  }
}

TEST(MathEuler, EulerAnglesAtGimbalLockStillReproducesTheRotation) {
  // At a pitch of 90 or -90, yaw and roll turn about the same line, so many angle pairs give one
  // rotation. The angles are therefore not compared, only the rotation rebuilt from them.
  for (Vec3 e : {Vec3(90, 30, 20), Vec3(-90, 10, 70)}) {
    Quat q = Euler(e);
    Vec3 back = EulerAngles(q);
    EXPECT_LT(Angle(Euler(back), q), 0.05f);
  }
}

TEST(MathQuat, LookRotationPointsForwardAndKeepsUpClose) {
  struct Case {
    Vec3 forward, up;
  };
  const Case cases[] = {{{1, 0, 0}, {0, 1, 0}},
                        {{0, -1, 0}, {0, 0, 1}},
                        {{1, 2, 3}, {0, 1, 0}},
                        {{0, 0, 1}, {0, 1, 1}},
                        {{-3, 0.5f, -1}, {1, 1, 0}}};
  for (const auto& c : cases) {
    Quat q = LookRotation(c.forward, c.up);
    ExpectVec(Rotate(q, {0, 0, 1}), glm::normalize(c.forward));
    Vec3 up = Rotate(q, {0, 1, 0});
    // The up passed in need not be perpendicular to forward. Its part along forward is removed
    // first: forward (0, 0, 1) with up (0, 1, 1) gives (0, 1, 0).
    Vec3 expectedUp = glm::normalize(ProjectOnPlane(c.up, glm::normalize(c.forward)));
    ExpectVec(up, expectedUp);
  }
  EXPECT_LT(Angle(LookRotation({1, 0, 0}), Euler(0, 90, 0)), 0.01f);
  EXPECT_LT(Angle(LookRotation({0, -1, 0}, {0, 0, 1}), Euler(90, 0, 0)), 0.01f);
}

TEST(MathQuat, LookRotationDegenerateInputs) {
  // A zero vector has no direction to look in, so the result is the identity.
  EXPECT_LT(Angle(LookRotation({0, 0, 0}), Identity()), 0.01f);
  // With forward parallel to up the roll is undetermined, so only the forward direction is
  // checked.
  ExpectVec(Rotate(LookRotation({0, 1, 0}, {0, 1, 0}), {0, 0, 1}), {0, 1, 0});
  ExpectVec(Rotate(LookRotation({0, 0, -1}), {0, 0, 1}), {0, 0, -1});
}

TEST(MathQuat, FromToRotationIncludingOpposite) {
  // For opposite vectors the cross product is zero and gives no axis, so a perpendicular one has
  // to be found in another way. The lengths of the inputs do not matter, as (-2, 0, 0) and (0, 3,
  // 3) show.
  const std::pair<Vec3, Vec3> cases[] = {{{0, 0, 1}, {1, 0, 0}},
                                         {{0, 0, 1}, {0, 0, -1}},
                                         {{1, 0, 0}, {-2, 0, 0}},
                                         {{1, 1, 0}, {0, 3, 3}},
                                         {{0, 1, 0}, {0, 1, 0}}};
  for (auto [from, to] : cases) ExpectVec(Rotate(FromToRotation(from, to), glm::normalize(from)), glm::normalize(to));
}

TEST(MathQuat, AngleSlerpRotateTowards) {
  Quat target = Euler(0, 90, 0);
  EXPECT_NEAR(Angle(Identity(), target), 90, 0.01f);
  EXPECT_EQ(Angle(target, target), 0);
  EXPECT_LT(Angle(Slerp(Identity(), target, 0.5f), Euler(0, 45, 0)), 0.01f);
  EXPECT_LT(Angle(Slerp(Identity(), target, 2.0f), target), 0.01f);  // t clamped
  // Without the clamp, t = 2 carries the 90 degree turn on to 180.
  EXPECT_LT(Angle(SlerpUnclamped(Identity(), target, 2.0f), Euler(0, 180, 0)), 0.05f);
  EXPECT_LT(Angle(Lerp(Identity(), target, 0.5f), Euler(0, 45, 0)), 0.01f);
  // The last argument is the most degrees to turn: 30 of the 90 are covered here, while 100 in the
  // next check ends on the target and not past it.
  EXPECT_NEAR(Angle(RotateTowards(Identity(), target, 30), Identity()), 30, 0.01f);
  EXPECT_LT(Angle(RotateTowards(Identity(), target, 100), target), 0.01f);
  // q and -q are the same rotation.
  EXPECT_EQ(Angle(target, -target), 0);
  ExpectVec(Rotate(Inverse(Euler(10, 20, 30)) * Euler(10, 20, 30), {1, 2, 3}), {1, 2, 3});
}

TEST(MathScalar, RoundToIntRoundsHalvesToEven) {
  // Ties go to the even neighbour, so 0.5 and 2.5 round down but 1.5 and 3.5 round up. 0.49999997
  // guards against adding 0.5 and flooring, since that sum rounds to 1 in float. Values outside
  // the int range give the nearest limit.
  const std::pair<float, int> cases[] = {{0.5f, 0},        {1.5f, 2},        {2.5f, 2},        {3.5f, 4}, {-0.5f, 0},
                                         {-1.5f, -2},      {-2.5f, -2},      {2.4f, 2},        {2.6f, 3}, {-2.6f, -3},
                                         {0.49999997f, 0}, {1e20f, INT_MAX}, {-1e20f, INT_MIN}};
  for (auto [in, out] : cases) EXPECT_EQ(RoundToInt(in), out) << in;
  EXPECT_EQ(FloorToInt(-0.5f), -1);
  EXPECT_EQ(CeilToInt(-0.5f), 0);
  EXPECT_EQ(CeilToInt(1.0001f), 2);
}

TEST(MathScalar, Approximately) {
  struct Case {
    float a, b;
    bool expected;
  };
  // The tolerance grows with the size of the numbers, about one part in a million: 0.5 is ignored
  // at 1e6 but 2 is not, and 0.001 is too much at 100. Against zero, 9e-7 still counts as equal
  // and 1e-6 does not.
  const Case cases[] = {
      {1.0f, 1.0f + 1e-7f, true}, {0, 9e-7f, true}, {0, 1e-6f, false},         {1e6f, 1e6f + 0.5f, true},
      {1e6f, 1e6f + 2, false},    {-1, 1, false},   {0.1f + 0.2f, 0.3f, true}, {100, 100.001f, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(MathScalar, RepeatPingPongDeltaAngle) {
  struct Case {
    float t, len, repeat, pingPong;
  };
  // Repeat wraps into the range from 0 up to the length, so -0.5 with length 2 gives 1.5. PingPong
  // runs back instead of jumping: at 2.5 it is 0.5 past the turning point, so 1.5.
  const Case cases[] = {{5.5f, 2, 1.5f, 1.5f}, {-0.5f, 2, 1.5f, 0.5f}, {4, 2, 0, 0},
                        {3, 2, 1, 1},          {2.5f, 2, 0.5f, 1.5f},  {0, 3, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(Repeat(c.t, c.len), c.repeat, 1e-5f) << c.t;
    EXPECT_NEAR(PingPong(c.t, c.len), c.pingPong, 1e-5f) << c.t;
  }
  // The result is the shortest signed turn, and an exact half turn comes out as 180: 540 is one
  // full turn plus 180, and 0 to -190 is shorter as +170.
  const std::tuple<float, float, float> deltas[] = {{10, 350, -20}, {350, 10, 20},  {0, 180, 180},
                                                    {0, 540, 180},  {0, -190, 170}, {720, 0, 0}};
  for (auto [from, to, d] : deltas) EXPECT_NEAR(DeltaAngle(from, to), d, 1e-4f) << from << "->" << to;
  // Adds half of the 20 degree turn to 350, and the result is 360, not wrapped to 0.
  EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360, 1e-4f);
  EXPECT_NEAR(MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
  // The step of 50 is more than the 20 degrees left, so the target comes back as it was given, 10
  // and not 370.
  EXPECT_NEAR(MoveTowardsAngle(350, 10, 50), 10, 1e-4f);
}

TEST(MathScalar, ClampLerpMoveTowards) {
  EXPECT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10);
  EXPECT_EQ(Lerp(0.0f, 10.0f, -1.0f), 0);
  EXPECT_EQ(LerpUnclamped(0.0f, 10.0f, 1.5f), 15);
  EXPECT_EQ(InverseLerp(10, 20, 15), 0.5f);
  EXPECT_EQ(InverseLerp(10, 20, 30), 1);
  // An empty range gives 0 and not a division by zero.
  EXPECT_EQ(InverseLerp(5, 5, 5), 0);
  EXPECT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3);
  // The step is a distance, so it stays positive even when moving down.
  EXPECT_EQ(MoveTowards(0.0f, -10.0f, 3.0f), -3);
  EXPECT_EQ(MoveTowards(9.0f, 10.0f, 3.0f), 10);
  EXPECT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_EQ(Clamp(-1.0f, 0.0f, 3.0f), 0);
  // Zero counts as positive, so the result is never 0.
  EXPECT_EQ(Sign(0.0f), 1);
  EXPECT_EQ(Sign(-0.1f), -1);
  EXPECT_EQ(SmoothStep(0, 10, 0.5f), 5);
  // The way is 5 long, so a step of 2.5 ends half way. The step is measured along the line, not
  // per axis.
  ExpectVec(MoveTowards(Vec3(0), Vec3(3, 4, 0), 2.5f), {1.5f, 2, 0});
  ExpectVec(MoveTowards(Vec3(0), Vec3(3, 4, 0), 9), {3, 4, 0});
}

// Approaches the target from below and from above for 4 s. Every step has to stay on its side of
// the target and must not move back, with prev holding the position of the step before.
TEST(MathScalar, SmoothDampConvergesWithoutOvershoot) {
  for (float start : {0.0f, 20.0f}) {
    // The velocity is passed by reference and must be kept between calls; each step continues from
    // the speed the last one left.
    float x = start, v = 0;
    const float target = 10, dt = 1.0f / 60;
    float prev = x;
    for (int i = 0; i < 240; ++i) {
      x = SmoothDamp(x, target, v, 0.3f, INFINITY, dt);
      if (start < target) {
        EXPECT_LE(x, target);
        EXPECT_GE(x, prev);
      } else {
        EXPECT_GE(x, target);
        EXPECT_LE(x, prev);
      }
      prev = x;
    }
    EXPECT_NEAR(x, target, 0.01f);
  }
}

TEST(MathScalar, SmoothDampSpeedLimitAndLargeStep) {
  float x = 0, v = 0;
  for (int i = 0; i < 60; ++i) x = SmoothDamp(x, 100, v, 0.5f, 2.0f, 1.0f / 60);
  EXPECT_LE(x, 2.05f);  // about one second at 2 units per second at most
  EXPECT_GT(x, 0.5f);
  // A fast approach that would pass the target stops on it with no velocity left.
  float y = 0, w = 100;
  // A velocity of 100 over 0.1 s would carry y about 10 units, far beyond the target 1. The exact
  // comparisons require y to be set to the target, not merely near it.
  y = SmoothDamp(y, 1, w, 1, INFINITY, 0.1f);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(w, 0);
  // Uses the zero velocity left in w by the call above. A 10 s step against a smoothing time of
  // 0.1 s must still land just short of the target or on it.
  float big = SmoothDamp(0, 1, w, 0.1f, INFINITY, 10);
  EXPECT_LE(big, 1);
  EXPECT_NEAR(big, 1, 1e-3f);
  // No time passing leaves everything as it was.
  float z = 3, u = 0;
  EXPECT_EQ(SmoothDamp(z, 3, u, 0.3f, INFINITY, 0), 3);
  // Working out a velocity by dividing by the time step would give 0 / 0 here, and the NaN would
  // spoil every later call that is handed u.
  EXPECT_FALSE(std::isnan(u));
}

TEST(MathScalar, SmoothDampVectorConverges) {
  Vec3 p(0), v(0), target(3, -4, 12);
  for (int i = 0; i < 300; ++i) {
    p = SmoothDamp(p, target, v, 0.25f, INFINITY, 1.0f / 60);
    // The dot product with the target measures progress along its direction. At the target it is 9
    // + 16 + 144 = 169, so a larger value would mean the point had gone past.
    EXPECT_LE(glm::dot(p, target), glm::dot(target, target) + 1e-3f);
  }
  ExpectVec(p, target, 1e-3f);
}

TEST(MathVector, AnglesProjectionsReflections) {
  EXPECT_NEAR(Angle(Vec3(1, 0, 0), Vec3(0, 0, 5)), 90, 1e-4f);
  EXPECT_NEAR(Angle(Vec3(1, 0, 0), Vec3(-1, 0, 0)), 180, 1e-4f);
  EXPECT_EQ(Angle(Vec3(0), Vec3(1, 0, 0)), 0);
  EXPECT_NEAR(SignedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90, 1e-4f);  // matches Euler(0, 90, 0)
  EXPECT_NEAR(SignedAngle({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90, 1e-4f);
  // The axis need not have length 1: the dot product 8 over the squared length 4 gives 2, and 2 *
  // (0, 2, 0) is (0, 4, 0). A zero axis gives the zero vector.
  ExpectVec(Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0});
  ExpectVec(Project({3, 4, 5}, {0, 0, 0}), {0, 0, 0});
  ExpectVec(ProjectOnPlane({3, 4, 5}, {0, 1, 0}), {3, 0, 5});
  ExpectVec(Reflect({1, -1, 0}, {0, 1, 0}), {1, 1, 0});
  ExpectVec(ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0});
  ExpectVec(ClampMagnitude({3, 4, 0}, 10), {3, 4, 0});
  // A vector this short is treated as having no direction and becomes zero instead of being scaled
  // up to length 1.
  ExpectVec(Normalized(Vec3(1e-7f, 0, 0)), {0, 0, 0});
}

TEST(MathMatrix, TrsAndPointTransforms) {
  Mat4 m = TRS({1, 2, 3}, Euler(0, 90, 0), {2, 2, 2});
  // The point (0, 0, 1) scales to (0, 0, 2), turns to (2, 0, 0) and moves to (3, 2, 3).
  ExpectVec(MultiplyPoint3x4(m, {0, 0, 1}), {3, 2, 3});  // scale, rotate, then translate
  ExpectVec(MultiplyPoint(m, {0, 0, 1}), {3, 2, 3});
  // A direction is scaled and rotated but not moved, so the translation (1, 2, 3) leaves no trace.
  ExpectVec(MultiplyVector(m, {0, 0, 1}), {2, 0, 0});
  Mat4 projective(1.0f);
  // Makes w come out as 2, so MultiplyPoint has to halve the result. The identity in the rest of
  // the matrix shows that division alone.
  projective[3][3] = 2;
  ExpectVec(MultiplyPoint(projective, {2, 4, 6}), {1, 2, 3});
}

TEST(MathPlane, ConstructionAndQueries) {
  Plane p({0, 2, 0}, Vec3(0, 2, 0));  // normal is normalised
  EXPECT_EQ(p.normal, Vec3(0, 1, 0));
  // The distance is minus the dot product of normal and point, which is why a plane 2 above the
  // origin stores -2. A point's signed distance is then the dot product plus this value: -1 - 2 =
  // -3.
  EXPECT_EQ(p.distance, -2);
  EXPECT_TRUE(p.GetSide({0, 3, 0}));
  EXPECT_FALSE(p.GetSide({0, 1, 0}));
  EXPECT_EQ(p.GetDistanceToPoint({5, -1, 5}), -3);
  ExpectVec(p.ClosestPointOnPlane({5, -1, 7}), {5, 2, 7});

  // The order of the corners decides the side: the normal is the cross product of the edges from
  // the first corner to the second and third, here (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Swapping two
  // corners would flip it.
  Plane tri({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  ExpectVec(tri.normal, {0, 1, 0});
  EXPECT_EQ(tri.distance, 0);
  Plane wall({0, 0, 5}, {0, 1, 5}, {1, 0, 5});
  ExpectVec(wall.normal, {0, 0, -1});
  EXPECT_NEAR(wall.distance, 5, 1e-6f);
}

TEST(MathPlane, Raycast) {
  // The plane y = 2, with its normal pointing up.
  Plane p({0, 1, 0}, Vec3(0, 2, 0));
  struct Case {
    Vec3 origin, dir;
    bool hit;
    float enter;
  };
  const Case cases[] = {
      {{0, 5, 0}, {0, -1, 0}, true, 3},          {{0, 0, 0}, {0, 1, 0}, true, 2},  // from the back side
      {{0, 5, 0}, {0, 1, 0}, false, -3},  // pointing away: the negative distance is still reported
      {{0, 5, 0}, {1, 0, 0}, false, 0},   // parallel
      {{0, 4, 0}, {0, -1, 1}, true, 2.8284271f},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, which shows that Raycast writes the distance even when it
    // returns false. In the slanted case the drop is 2 along a normalised (0, -1, 1), so the
    // distance is 2 * sqrt(2).
    float enter = 123;
    EXPECT_EQ(p.Raycast(Ray(c.origin, c.dir), enter), c.hit);
    EXPECT_NEAR(enter, c.enter, 1e-4f);
  }
}

TEST(MathBounds, EncapsulateContainsIntersects) {
  // Built from centre and full size, so a size of 2 reaches 1 to each side.
  Bounds b({0, 0, 0}, {2, 2, 2});
  ExpectVec(b.min(), {-1, -1, -1});
  EXPECT_TRUE(b.Contains({1, 1, 1}));  // faces count as inside
  EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
  // Only the x maximum grows, from 1 to 3, so the centre moves to 1 and the minimum stays.
  b.Encapsulate(Vec3(3, 0, 0));
  ExpectVec(b.min(), {-1, -1, -1});
  ExpectVec(b.max(), {3, 1, 1});
  ExpectVec(b.center, {1, 0, 0});
  b.Encapsulate(Bounds({0, 10, 0}, {1, 1, 1}));
  ExpectVec(b.max(), {3, 10.5f, 1});
  b.Expand(2);
  // Expand adds its amount to the whole size, half on each side: (4, 11.5, 2) becomes (6, 13.5,
  // 4).
  ExpectVec(b.size(), {6, 13.5f, 4});
  EXPECT_TRUE(Bounds({0, 0, 0}, {2, 2, 2}).Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching
  EXPECT_FALSE(Bounds({0, 0, 0}, {2, 2, 2}).Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
  // Each axis is clamped by itself, so 0.5, already within the box, is kept.
  ExpectVec(Bounds({0, 0, 0}, {2, 2, 2}).ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1});
}

TEST(MathBounds, IntersectRay) {
  Bounds b({0, 0, 10}, {2, 2, 2});
  float d = -1;
  EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, 1}), &d));
  // The near face lies at z = 10 - 1 = 9.
  EXPECT_NEAR(d, 9, 1e-5f);
  EXPECT_FALSE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, -1}), &d));
  EXPECT_FALSE(b.IntersectRay(Ray({0, 5, 0}, {0, 0, 1}), &d));
  // A ray that starts inside the box hits at once, with distance 0.
  EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 10}, {1, 0, 0}), &d));
  EXPECT_EQ(d, 0);
  // The distance pointer can be left out when only the hit matters. This diagonal meets the box at
  // its edge x = -1, z = 9 and goes on through the centre.
  EXPECT_TRUE(b.IntersectRay(Ray({-5, 0, 5}, {1, 0, 1})));
}

TEST(MathRectColor, RectEdgesAndColorConversion) {
  // Holds x, y, width and height. The lower edges belong to the rectangle and the upper ones do
  // not, so adjoining rectangles never both contain a point.
  Rect r{0, 0, 10, 5};
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_FALSE(r.Contains({10, 2}));
  EXPECT_FALSE(r.Contains({2, 5}));
  EXPECT_TRUE(r.Contains({9.99f, 4.99f}));
  EXPECT_TRUE(r.Overlaps({9, 4, 5, 5}));
  EXPECT_FALSE(r.Overlaps({10, 0, 5, 5}));  // sharing an edge is not overlapping
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), (Rect{1, 2, 3, 4}));

  // Channels are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, and 0.2
  // gives 51.
  EXPECT_EQ(Color32::FromColor({0.5f, 1.2f, -0.1f, 0.2f}), (Color32{128, 255, 0, 51}));
  EXPECT_EQ((Color32{255, 0, 51, 255}.ToColor()), (Color{1, 0, 0.2f, 1}));
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 2), Color::White());
  Color half = Color::LerpUnclamped(Color::Clear(), Color::White(), 0.5f);
  EXPECT_EQ(half, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(MathColor, HsvConversions) {
  struct Case {
    float h, s, v;
    Color rgb;
  };
  // Hue runs from 0 to 1, not in degrees. For (0.5, 0.5, 0.5) the largest channel is the value 0.5
  // and the smallest is 0.5 * (1 - 0.5) = 0.25, which lands in red because the hue is cyan.
  const Case cases[] = {{0, 1, 1, {1, 0, 0}},
                        {1.0f / 3, 1, 1, {0, 1, 0}},
                        {2.0f / 3, 1, 1, {0, 0, 1}},
                        {1.0f / 6, 1, 1, {1, 1, 0}},
                        {0.5f, 0.5f, 0.5f, {0.25f, 0.5f, 0.5f}},
                        {0.3f, 0, 0.7f, {0.7f, 0.7f, 0.7f}}};
  for (const auto& c : cases) {
    Color got = math::HSVToRGB(c.h, c.s, c.v);
    EXPECT_NEAR(got.r, c.rgb.r, 1e-5f);
    EXPECT_NEAR(got.g, c.rgb.g, 1e-5f);
    EXPECT_NEAR(got.b, c.rgb.b, 1e-5f);
    float h, s, v;
    math::RGBToHSV(got, h, s, v);
    // A grey has no hue of its own, so the 0.3 that went in cannot come back; saturation and value
    // still must.
    if (c.s > 0) {
      EXPECT_NEAR(h, c.h, 1e-5f);
    }
    EXPECT_NEAR(s, c.s, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
  }
  Color wrapped = math::HSVToRGB(1.0f, 1, 1);  // hue 1 is hue 0
  EXPECT_NEAR(wrapped.r, 1, 1e-5f);
  EXPECT_NEAR(wrapped.b, 0, 1e-5f);
}

}  // namespace
}  // namespace engine
