/*
 * Runs tweens on a Transform and checks where it stands after a known number of 1/60 s frames. The
 * fixture spawns one object in a fixed start pose; a test starts tweens on it, steps with Frames
 * and reads position, scale or rotation back. Punches and shakes must return to that pose, paths
 * must cover their length evenly, and tweens that share a transform must add up, overwrite or stay
 * apart according to their kind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "engine/tween/tw.hpp"

using namespace engine;
using engine::testing::EngineFixture;

namespace {

class TransformTweenTest : public EngineFixture {
 protected:
  Transform* tr = nullptr;
  void SetUp() override {
    EngineFixture::SetUp();
    tr = &SpawnObject("Moved")->transform();
    // A position and rotation away from zero tell a true return to the start from a mere reset.
    tr->SetLocalPosition({1, 2, 3});
    tr->SetLocalScale({1, 1, 1});
    tr->SetLocalRotation(math::Euler(10, 20, 30));
  }
  // Distance of the driven property from its start value (degrees for rotations).
  float Offset(int kind) const {
    // kind uses the same numbers that are cast to PunchKind and ShakeKind below, so the three must
    // stay in step; values other than 0 and 1 are read as rotation.
    if (kind == 0) return glm::length(tr->localPosition() - Vec3(1, 2, 3));
    if (kind == 1) return glm::length(tr->localScale() - Vec3(1));
    return math::Angle(tr->localRotation(), math::Euler(10, 20, 30));
  }
  void ExpectAtStart() const {
    EXPECT_EQ(tr->localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(tr->localScale(), Vec3(1));
    EXPECT_EQ(tr->localRotation(), math::Euler(10, 20, 30));
  }
};

TEST_F(TransformTweenTest, PunchesAndShakesEndExactlyAtTheStart) {
  const Vec3 punches[] = {Vec3(0, 1, 0), Vec3(0.5f), Vec3(0, 0, 40)};
  const Vec3 shakes[] = {Vec3(1), Vec3(0.5f), Vec3(30)};
  for (int kind = 0; kind < 3; ++kind) {
    for (bool shake : {false, true}) {
      SCOPED_TRACE(std::string(shake ? "shake " : "punch ") + std::to_string(kind));
      const Vec3* amounts = shake ? shakes : punches;
      TweenRef t = shake ? tw::Shake(*tr, static_cast<ShakeKind>(kind), 0.5f, amounts[kind])
                         : tw::Punch(*tr, static_cast<PunchKind>(kind), amounts[kind], 0.5f);
      float largest = 0;
      for (int f = 0; f < 40; ++f) {
        Frames(1);
        largest = std::max(largest, Offset(kind));
      }
      // For the 40 degree punch the peak must lie between 12 and about 40.04 degrees.
      EXPECT_GT(largest, 0.3f * glm::length(amounts[kind])) << "it moved";
      EXPECT_LE(largest, glm::length(amounts[kind]) * 1.001f + 1e-4f) << "never beyond its strength";
      EXPECT_FALSE(t->IsActive());
      // The next round starts from this pose without setting it again, so exact equality matters
      // here.
      ExpectAtStart();
    }
  }
}

TEST_F(TransformTweenTest, PunchSwingsFallLinearlyAndBackSwingsFollowElasticity) {
  // vibrato 10 over 1 s: ten swings, alternating sides, each smaller than the last.
  auto sampleY = [&](float elasticity) {
    tw::Punch(*tr, PunchKind::Position, Vec3(0, 1, 0), 1, 10, elasticity);
    std::vector<float> ys;
    for (int f = 0; f < 70; ++f) {
      Frames(1);
      ys.push_back(tr->localPosition().y - 2);
    }
    return ys;
  };
  std::vector<float> ys = sampleY(1);
  std::vector<float> peaks;  // signed extremes
  // An extreme must be strictly beyond the sample before it but may equal the one after, so a flat
  // top of two equal samples counts once. The 1e-3 floor drops the still tail after the tween's
  // end.
  for (size_t i = 1; i + 1 < ys.size(); ++i)
    if (std::fabs(ys[i]) > 1e-3f &&
        ((ys[i] > ys[i - 1] && ys[i] >= ys[i + 1]) || (ys[i] < ys[i - 1] && ys[i] <= ys[i + 1])))
      peaks.push_back(ys[i]);
  ASSERT_EQ(peaks.size(), 10u);
  for (size_t i = 0; i < peaks.size(); ++i) {
    EXPECT_EQ(peaks[i] > 0, i % 2 == 0) << "swing " << i << " alternates";
    if (i > 0) {
      EXPECT_LT(std::fabs(peaks[i]), std::fabs(peaks[i - 1])) << "swing " << i << " is smaller";
    }
  }
  EXPECT_NEAR(peaks[0], 1, 0.05f);
  std::vector<float> stiff = sampleY(0);
  EXPECT_GE(*std::min_element(stiff.begin(), stiff.end()), -1e-6f) << "no back-swing without elasticity";
}

TEST_F(TransformTweenTest, ShakeFadesOutAndIsRepeatableWithTheSeed) {
  auto run = [&] {
    // Reseeding before each run gives both the same random numbers. The first shake has ended by
    // frame 62, so both also start from the same pose.
    Random::InitState(7);
    tw::Shake(*tr, ShakeKind::Position, 1, 2.0f, 20);
    std::vector<float> d;
    for (int f = 0; f < 62; ++f) {
      Frames(1);
      d.push_back(Offset(0));
    }
    return d;
  };
  std::vector<float> first = run(), second = run();
  EXPECT_EQ(first, second);
  float early = *std::max_element(first.begin(), first.begin() + 15);
  float late = *std::max_element(first.begin() + 45, first.begin() + 60);
  EXPECT_LT(late, early * 0.5f);
}

TEST_F(TransformTweenTest, PathRunsAtConstantSpeedThroughItsWaypoints) {
  tr->SetPosition({0, 0, 0});
  const std::vector<Vec3> waypoints = {{3, 0, 0}, {3, 0, 4}, {0, 1, 4}};
  // The start point is not among the waypoints: the path begins at the transform's position, here
  // the origin. No ease is set, so the even steps also depend on Path not taking the OutQuad
  // default.
  auto path = tw::Path(*tr, waypoints, 2);
  std::vector<Vec3> samples;
  for (int f = 0; f < 125; ++f) {
    Frames(1);
    samples.push_back(tr->position());
  }
  EXPECT_EQ(samples.back(), waypoints.back()) << "ends exactly on the last waypoint";
  // Per-frame distances are equal wherever the tween ran a whole frame.
  std::vector<float> steps;
  for (size_t i = 1; i < samples.size() && path->PathLength() > 0; ++i) {
    float d = glm::length(samples[i] - samples[i - 1]);
    // The last frames are left out, since the step that reaches the end may be a partial one.
    if (d > 0 && i < 119) steps.push_back(d);
  }
  float mean = 0;
  for (float d : steps) mean += d;
  mean /= static_cast<float>(steps.size());
  EXPECT_NEAR(mean, path->PathLength() / 120, path->PathLength() / 120 * 0.01f);
  for (float d : steps) EXPECT_NEAR(d, mean, mean * 0.03f);
  // The curve passes through every waypoint.
  for (const Vec3& w : waypoints) {
    float nearest = 1e9f;
    for (const Vec3& p : samples) nearest = std::min(nearest, glm::length(p - w));
    // Samples are about one mean step apart, so a curve through w must have a sample nearer than
    // that.
    EXPECT_LT(nearest, mean) << w.x << "," << w.y << "," << w.z;
  }
  EXPECT_GT(path->PathLength(), 3 + 4 + std::sqrt(10.0f)) << "a curve through the corners is longer than the polyline";
}

TEST_F(TransformTweenTest, LinearPathAndSpeedBasedPath) {
  tr->SetPosition({0, 0, 0});
  auto path = tw::Path(*tr, {{3, 0, 0}, {3, 0, 4}, {0, 0, 4}}, 2, PathType::Linear);
  Frames(60);  // half the time: 5 of 10 units
  // The legs are 3, 4 and 3 long, so 5 units in is 2 along the second leg, at (3, 0, 2).
  EXPECT_NEAR(glm::length(tr->position() - Vec3(3, 0, 2)), 0, 2e-3);
  EXPECT_FLOAT_EQ(path->PathLength(), 10);
  path->Kill();
  tr->SetPosition({0, 0, 0});
  auto bySpeed = tw::Path(*tr, {{4, 0, 0}}, 2, PathType::Linear);
  // The 2 given to Path now counts as units per second: 4 units take 2 s, and 0.5 s covers 1 unit.
  bySpeed->SetSpeedBased();
  Frames(30);
  EXPECT_FLOAT_EQ(bySpeed->Duration(), 2);
  EXPECT_NEAR(tr->position().x, 1, 2e-3);
}

TEST_F(TransformTweenTest, PathLookAheadFacesAlongThePath) {
  tr->SetPosition({0, 0, 0});
  tw::Path(*tr, {{10, 0, 0}}, 1, PathType::Linear, PathMode::Full3D)->SetLookAhead(0.05f);
  Frames(20);
  EXPECT_NEAR(glm::length(tr->forward() - Vec3(1, 0, 0)), 0, 1e-4);
}

TEST_F(TransformTweenTest, BlendableRotationsAddUpWherePlainOnesFight) {
  tr->SetRotation(math::Identity());
  tw::BlendableRotateBy(*tr, {0, 90, 0}, 1)->SetEase(Ease::Linear);
  tw::BlendableRotateBy(*tr, {0, 45, 0}, 0.5f)->SetEase(Ease::InOutSine);
  Frames(65);
  // Each tween adds its own change, 90 + 45, whatever its ease and duration.
  EXPECT_NEAR(math::Angle(tr->rotation(), math::Euler(0, 135, 0)), 0, 0.01f);
  tr->SetRotation(math::Identity());
  tw::Rotate(*tr, {0, 90, 0}, 1);
  tw::Rotate(*tr, {0, 45, 0}, 1);
  Frames(65);
  EXPECT_NEAR(math::Angle(tr->rotation(), math::Euler(0, 45, 0)), 0, 0.01f) << "the last writer wins";
}

TEST_F(TransformTweenTest, RotateModesChooseTheWay) {
  tr->SetRotation(math::Identity());
  auto spin = tw::Rotate(*tr, {0, 720, 0}, 1, RotateMode::FastBeyond360);
  spin->SetEase(Ease::Linear);
  Frames(15);  // a quarter: 180 degrees
  EXPECT_NEAR(math::Angle(tr->rotation(), math::Euler(0, 180, 0)), 0, 0.1f);
  spin->Kill();
  tr->SetRotation(math::Identity());
  tw::Rotate(*tr, {0, 270, 0}, 1)->SetEase(Ease::Linear);  // the short way is -90
  // Half of the -90 degree way; turning the long way would stand at 135 here.
  Frames(30);
  EXPECT_NEAR(math::Angle(tr->rotation(), math::Euler(0, -45, 0)), 0, 0.1f);
  // Lets the rotation finish, or it would write over the pose set next.
  Frames(31);
  tr->SetLocalRotation(math::Euler(0, 0, 90));
  tw::LocalRotate(*tr, {0, 90, 0}, 0.5f, RotateMode::LocalAxisAdd);
  Frames(31);
  // The added turn multiplies on the right, so it goes around the object's own axes.
  EXPECT_NEAR(math::Angle(tr->localRotation(), math::Euler(0, 0, 90) * math::Euler(0, 90, 0)), 0, 0.01f);
}

TEST_F(TransformTweenTest, AxisMovesLeaveTheOtherAxesToOthers) {
  tr->SetPosition({0, 0, 0});
  tw::MoveX(*tr, 4, 1);
  tw::MoveY(*tr, -2, 0.5f);
  tw::LookAt(*tr, {0, 0, -10}, 0.5f);
  Frames(61);
  EXPECT_EQ(tr->position(), Vec3(4, -2, 0));
  // LookAt takes its direction near the start, when the object is still about at the origin. From
  // the end position (4, -2, 0) the point lies along about (-0.37, 0.18, -0.91), well outside the
  // tolerance.
  EXPECT_NEAR(glm::length(tr->forward() - Vec3(0, 0, -1)), 0, 0.05f);
}

TEST_F(TransformTweenTest, LocalMoveAndScaleUnderAParent) {
  Transform& parent = SpawnObject("Parent")->transform();
  parent.SetPosition({10, 0, 0});
  tr->SetParent(&parent, false);
  tr->SetLocalPosition({0, 0, 0});
  tw::LocalMove(*tr, {1, 0, 0}, 0.5f);
  tw::Scale(*tr, 3.0f, 0.5f);
  Frames(31);
  EXPECT_EQ(tr->localPosition(), Vec3(1, 0, 0));
  // The goal is in the parent's space: 10 from the parent plus 1 local.
  EXPECT_EQ(tr->position(), Vec3(11, 0, 0));
  EXPECT_EQ(tr->localScale(), Vec3(3));
}

}  // namespace
