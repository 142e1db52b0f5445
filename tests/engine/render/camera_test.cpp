#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/testing/fixture.hpp"

using namespace engine;

namespace {

constexpr float kTol = 1e-3f;

void ExpectNear(Vec3 a, Vec3 b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public engine::testing::EngineFixture {
 protected:
  Camera* MakeCamera(Vec3 position, Quat rotation, const char* tag = "MainCamera") {
    GameObject* go = SpawnObject("Camera");
    go->SetTag(tag);
    go->transform().SetPositionAndRotation(position, rotation);
    return go->AddComponent<Camera>();
  }
};

// The default screen is 1080 x 1920 (portrait), so the aspect is 0.5625.
TEST_F(CameraTest, PerspectiveMapsKnownPointsToPixelsFromTheBottomLeft) {
  Camera* cam = MakeCamera({0, 0, 0}, math::Identity());
  const float d = 10;
  const float halfH = d * std::tan(30 * math::Deg2Rad);
  const float halfW = halfH * 1080.0f / 1920.0f;
  struct Case {
    Vec3 world;
    Vec3 screen;
  } cases[] = {
      {{0, 0, d}, {540, 960, d}},                        // on the axis: the centre
      {{-halfW, -halfH, d}, {0, 0, d}},                  // bottom left corner of the view
      {{halfW, halfH, d}, {1080, 1920, d}},              // top right
      {{halfW / 2, 0, d}, {810, 960, d}},                // +x is right
      {{0, halfH / 2, d * 2}, {540, 960 + 240, d * 2}},  // farther away: closer to the centre
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "world (" << c.world.x << ", " << c.world.y << ", " << c.world.z << ")");
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.05f);
  }
  EXPECT_NEAR(cam->aspect(), 0.5625f, 1e-6f);
  EXPECT_EQ(cam->pixelWidth(), 1080);
  EXPECT_EQ(cam->pixelHeight(), 1920);
}

TEST_F(CameraTest, WorldPointsSurviveTheTripToTheScreenAndBack) {
  // a camera moved and turned, so that every part of the matrices matters
  Camera* cam = MakeCamera({3, 4, -12}, math::Euler(15, -30, 5));
  cam->fieldOfView = 45;
  const Vec3 points[] = {{0, 0, 0}, {2.5f, -1, 4}, {-7, 3, 10}, {3, 4, 20}};
  for (Vec3 p : points) {
    SCOPED_TRACE(::testing::Message() << "point (" << p.x << ", " << p.y << ", " << p.z << ")");
    Vec3 s = cam->WorldToScreenPoint(p);
    ExpectNear(cam->ScreenToWorldPoint(s), p, 2e-3f);
    Vec3 v = cam->WorldToViewportPoint(p);
    ExpectNear(cam->ViewportToWorldPoint(v), p, 2e-3f);
    // z is the distance along the camera's forward axis
    EXPECT_NEAR(s.z, glm::dot(p - cam->transform().position(), cam->transform().forward()), 1e-3f);
  }
}

// The view follows the camera's pose as it is at the call, however it got there: its own move, a parent's, a
// grandparent's while the parent had already changed. A new root camera at the same world pose is the reference.
TEST_F(CameraTest, ScreenPointsFollowEveryMoveOfTheCameraOrItsParents) {
  GameObject* top = SpawnObject("Rig");
  GameObject* arm = SpawnObject("Arm");
  arm->transform().SetParent(&top->transform());
  Camera* cam = MakeCamera({0, 0, -10}, math::Identity());
  cam->transform().SetParent(&arm->transform());
  Transform& t = cam->transform();
  struct Move {
    const char* what;
    std::function<void()> apply;
  } moves[] = {
      {"unmoved", [] {}},
      {"the camera itself",
       [&] {
         t.SetLocalPosition({1, 2, -8});
       }},
      {"the camera turned", [&] { t.SetLocalRotation(math::Euler(5, 20, 0)); }},
      {"its parent",
       [&] {
         arm->transform().SetLocalPosition({-3, 0, 1});
       }},
      {"the top while the parent had changed",
       [&] {
         arm->transform().SetLocalRotation(math::Euler(0, -15, 0));
         top->transform().SetPositionAndRotation({4, -1, 2}, math::Euler(0, 0, 10));
       }},
      {"the top scaled",
       [&] {
         top->transform().SetLocalScale({2, 2, 2});
       }},
  };
  const Vec3 world(1, 1, 6);
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    m.apply();
    Camera* reference = MakeCamera(t.position(), t.rotation(), "Untagged");
    ExpectNear(cam->WorldToScreenPoint(world), reference->WorldToScreenPoint(world), 0.05f);
  }
}

TEST_F(CameraTest, OrthographicKeepsSizeWithDepthAndCastsParallelRays) {
  Camera* cam = MakeCamera({0, 0, -10}, math::Identity());
  cam->orthographic = true;
  cam->orthographicSize = 4;
  const float halfW = 4 * 0.5625f;
  // the same corner at any depth
  for (float z : {1.0f, 5.0f, 50.0f}) {
    ExpectNear(cam->WorldToViewportPoint({halfW, 4, -10 + z}), {1, 1, z});
    ExpectNear(cam->ScreenToWorldPoint({0, 0, z}), {-halfW, -4, -10 + z});
  }
  Ray a = cam->ViewportPointToRay({0, 0, 0});
  Ray b = cam->ViewportPointToRay({1, 1, 0});
  ExpectNear(a.direction, {0, 0, 1});
  ExpectNear(b.direction, {0, 0, 1});
  ExpectNear(a.origin, {-halfW, -4, -10 + cam->nearClipPlane});
  EXPECT_FLOAT_EQ(cam->FrustumHeightAtDistance(100), 8);
}

TEST_F(CameraTest, RaysLeaveTheNearPlaneThroughTheViewportPoint) {
  Camera* cam = MakeCamera({1, 2, 3}, math::Euler(0, 90, 0));  // looking along +x
  for (Vec3 v : {Vec3(0.5f, 0.5f, 0), Vec3(0, 0, 0), Vec3(1, 0.25f, 0)}) {
    Ray r = cam->ViewportPointToRay(v);
    ExpectNear(cam->WorldToViewportPoint(r.origin), {v.x, v.y, cam->nearClipPlane});
    Vec3 far = cam->ViewportToWorldPoint({v.x, v.y, 25});
    // the far point lies on the ray
    Vec3 along = r.origin + r.direction * glm::dot(far - r.origin, r.direction);
    ExpectNear(along, far, 2e-3f);
  }
  Ray centre = cam->ScreenPointToRay({540, 960, 0});
  ExpectNear(centre.direction, {1, 0, 0});
}

TEST_F(CameraTest, TargetTextureGivesThePixelSizeAndAspect) {
  Camera* cam = MakeCamera({0, 0, 0}, math::Identity(), "Untagged");
  auto* rt = RenderTexture::New(200, 100, 16);
  cam->targetTexture = rt;
  EXPECT_FLOAT_EQ(cam->aspect(), 2);
  EXPECT_EQ(cam->pixelWidth(), 200);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {100, 50, 5});
  // the texture destroyed: back to the screen, no dangling target
  Object::Destroy(rt);
  Frames(1);
  EXPECT_FALSE(cam->targetTexture);
  EXPECT_NEAR(cam->aspect(), 0.5625f, 1e-6f);
}

// World to screen in one step is the world to viewport step followed by the viewport to screen step, bit for bit,
// whatever sets the view's shape; each change between two calls shows in the next.
TEST_F(CameraTest, WorldToScreenAgreesWithItsTwoStepsThroughEveryChangeOfTheView) {
  Camera* cam = MakeCamera({1, 2, -3}, math::Euler(Vec3(10, 20, 0)), "Untagged");
  const std::function<void(Camera&)> changes[] = {
      [](Camera&) {},
      [](Camera& c) { c.fieldOfView = 35; },
      [](Camera& c) {
        c.rect = Rect{0.25f, 0.1f, 0.5f, 0.6f};
      },
      [](Camera& c) { c.SetAspect(1.5f); },
      [](Camera& c) { c.ResetAspect(); },
      [](Camera& c) { c.targetTexture = RenderTexture::New(320, 200, 16); },
      [](Camera& c) { c.orthographic = true; },
      [](Camera& c) { c.orthographicSize = 2.5f; },
      [](Camera& c) {
        c.transform().SetPosition({-4, 0, 1});
      },
  };
  const Vec3 points[] = {{0, 0, 5}, {1.5f, -2, 12}, {-3, 1, 0.5f}};
  int step = 0;
  for (const auto& change : changes) {
    change(*cam);
    SCOPED_TRACE(step++);
    for (const Vec3& p : points) {
      const Vec3 one = cam->WorldToScreenPoint(p);
      const Vec3 two = cam->ViewportToScreenPoint(cam->WorldToViewportPoint(p));
      EXPECT_EQ(one.x, two.x);
      EXPECT_EQ(one.y, two.y);
      EXPECT_EQ(one.z, two.z);
    }
  }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = MakeCamera({0, 0, 0}, math::Identity(), "Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({0, 0, 0}, math::Identity());
  Camera* second = MakeCamera({0, 0, 0}, math::Identity());
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  first->SetEnabled(true);  // enabled again: now after the second
  EXPECT_EQ(Camera::main(), second);
  second->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  untagged->gameObject().SetTag("MainCamera");  // the tag is read at the call
  EXPECT_EQ(Camera::main(), untagged);
  Object::Destroy(&untagged->gameObject());  // destroyed this frame: already not the main camera
  EXPECT_EQ(Camera::main(), first);
  Frames(1);
  EXPECT_EQ(Camera::main(), first);
  EXPECT_EQ(Camera::allCamerasCount(), 1);
}

// ---------------------------------------------------------------- frustum

class FrustumTest : public CameraTest {};

TEST_F(FrustumTest, PlanesComeLeftRightBottomTopNearFarWithInwardNormals) {
  Camera* cam = MakeCamera({0, 0, 0}, math::Identity());
  cam->nearClipPlane = 1;
  cam->farClipPlane = 100;
  auto planes = GeometryUtility::CalculateFrustumPlanes(*cam);
  const Vec3 inside(0, 0, 50);
  for (const Plane& p : planes) EXPECT_GT(p.GetDistanceToPoint(inside), 0);
  // each plane's normal leans away from its own side
  EXPECT_GT(planes[0].normal.x, 0);  // left
  EXPECT_LT(planes[1].normal.x, 0);  // right
  EXPECT_GT(planes[2].normal.y, 0);  // bottom
  EXPECT_LT(planes[3].normal.y, 0);  // top
  ExpectNear(planes[4].normal, {0, 0, 1});
  EXPECT_NEAR(planes[4].distance, -1, 1e-4f);  // near plane at z = 1
  ExpectNear(planes[5].normal, {0, 0, -1});
  EXPECT_NEAR(planes[5].distance, 100, 1e-3f);  // far plane at z = 100
  for (const Plane& p : planes) EXPECT_NEAR(glm::length(p.normal), 1, 1e-5f);
}

TEST_F(FrustumTest, BoxJustOutsideEachSideIsRejectedAndJustInsideAccepted) {
  Camera* cam = MakeCamera({2, 1, -5}, math::Euler(0, 20, 0));
  cam->nearClipPlane = 1;
  cam->farClipPlane = 60;
  auto planes = GeometryUtility::CalculateFrustumPlanes(*cam);
  const float d = 20;
  const Vec3 half(0.25f);
  // viewport points just beyond each side, at depth d (near and far: along the axis)
  struct Case {
    const char* side;
    Vec3 outside;  // viewport coordinates with depth
    Vec3 inside;
  } cases[] = {
      {"left", {-0.03f, 0.5f, d}, {0.03f, 0.5f, d}},
      {"right", {1.03f, 0.5f, d}, {0.97f, 0.5f, d}},
      {"bottom", {0.5f, -0.03f, d}, {0.5f, 0.03f, d}},
      {"top", {0.5f, 1.03f, d}, {0.5f, 0.97f, d}},
      {"near", {0.5f, 0.5f, 1 - 0.3f}, {0.5f, 0.5f, 1 + 0.3f}},
      {"far", {0.5f, 0.5f, 60 + 0.3f}, {0.5f, 0.5f, 60 - 0.3f}},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    // boxes small enough to sit wholly on one side: the offset of 3 % of the view is larger than the box
    Vec3 outCentre = cam->ViewportToWorldPoint(c.outside);
    Vec3 inCentre = cam->ViewportToWorldPoint(c.inside);
    Vec3 outward = outCentre - inCentre;
    Vec3 outBox = outCentre + math::Normalized(outward) * 0.5f;  // its nearest face stays beyond the plane
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, Bounds(outBox, half * 0.5f)));
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds(inCentre, half * 0.5f)));
    // the plane of that index is the one the outside box is behind
    EXPECT_LT(planes[index].GetDistanceToPoint(outBox), 0);
    EXPECT_GT(planes[index].GetDistanceToPoint(inCentre), 0);
    ++index;
  }
  // a box straddling a side counts as visible
  Vec3 edge = cam->ViewportToWorldPoint({1, 0.5f, d});
  EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds(edge, Vec3(1))));
}

TEST_F(FrustumTest, RayFromInsideMeetsTheSidePlaneWhereTheViewEnds) {
  // the spheres' escape path: a ray to the right from a point in view meets plane 1 on the screen's right edge
  Camera* cam = MakeCamera({0, 0, -10}, math::Identity());
  auto planes = GeometryUtility::CalculateFrustumPlanes(*cam);
  Ray right({0, 0, 0}, {1, 0, 0});
  Ray up({0, 0, 0}, {0, 1, 0});
  float eRight = 0, eUp = 0;
  ASSERT_TRUE(planes[1].Raycast(right, eRight));
  EXPECT_NEAR(eRight, cam->FrustumHeightAtDistance(10) / 2 * cam->aspect(), 1e-3f);
  EXPECT_NEAR(cam->WorldToViewportPoint(right.GetPoint(eRight)).x, 1, 1e-4f);
  ASSERT_TRUE(planes[3].Raycast(up, eUp));
  EXPECT_NEAR(eUp, cam->FrustumHeightAtDistance(10) / 2, 1e-3f);
  // the left plane lies behind a rightward ray
  float eLeft = 0;
  EXPECT_FALSE(planes[0].Raycast(right, eLeft));
}

}  // namespace
