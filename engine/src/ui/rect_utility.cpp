/*
 * Converts between screen points and points on a rect's plane. The tests build on each other: a
 * screen point becomes a ray, the ray is met with the plane in the rect's own space, and the hit
 * is returned as a local or world point or checked against the rect. Without a camera, screen and
 * world units coincide.
 */
#include "engine/ui/rect_utility.hpp"

#include <cmath>

namespace engine {

Ray RectTransformUtility::ScreenPointToRay(const Camera* cam, Vec2 screenPoint) {
  if (cam) return cam->ScreenPointToRay(Vec3(screenPoint, 0));
  return Ray(Vec3(screenPoint, -100), Vec3(0, 0, 1));
}

namespace {
// Meets the screen point's ray with the rect's plane (local z = 0) in the rect's own space: one inverse matrix
// instead of a world plane, and the ray parameter is the same in both spaces.
bool LocalHit(const RectTransform& rect, Vec2 screenPoint, const Camera* cam, Vec3& local) {
  Ray ray = RectTransformUtility::ScreenPointToRay(cam, screenPoint);
  Mat4 toLocal = rect.worldToLocalMatrix();
  Vec3 o = math::MultiplyPoint3x4(toLocal, ray.origin);
  Vec3 d = math::MultiplyVector(toLocal, ray.direction);
  // A ray parallel to the plane does not meet it, and the division below needs d.z.
  if (std::abs(d.z) < 1e-12f) return false;
  float t = -o.z / d.z;
  // Hits behind the ray's start are rejected, and so is NaN, which fails the comparison. Without a
  // camera, an unrotated, unscaled rect at z = 0 gives t = 100.
  if (!(t > 0)) return false;
  local = o + d * t;
  return true;
}
}  // namespace

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                              const Camera* cam, Vec3& worldPoint) {
  worldPoint = Vec3(0);
  Vec3 local;
  if (!LocalHit(rect, screenPoint, cam, local)) return false;
  worldPoint = rect.TransformPoint(Vec3(local.x, local.y, 0));
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                              const Camera* cam, Vec2& localPoint) {
  // The output is zero, not left unset, when the ray misses.
  localPoint = Vec2(0);
  Vec3 local;
  if (!LocalHit(rect, screenPoint, cam, local)) return false;
  localPoint = Vec2(local.x, local.y);
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                                        const Camera* cam) {
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
  return rect.rect().Contains(local);
}

Vec2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vec3 worldPoint) {
  if (!cam) return {worldPoint.x, worldPoint.y};
  Vec3 s = cam->WorldToScreenPoint(worldPoint);
  return {s.x, s.y};
}

}  // namespace engine
