/*
 * Finds where the camera's view meets the plane z = depth and measures points from those edges.
 * FromSpace refreshes the anchors on each anchored call and remembers the camera; Calculate and
 * GetAlign then work with that camera, so an anchored FromSpace has to come first.
 */
#include "flow/screen_space.hpp"

void ScreenSpace::CalculcateAnchors(const engine::Camera* camera) {
  if (!camera) camera = engine::Camera::main();
  if (!camera) return;
  _camera = const_cast<engine::Camera*>(camera);
  const engine::Plane plane(engine::Vec3(0, 0, -1), engine::Vec3(0, 0, depth));
  engine::Vec3 hits[4];
  // Viewport corners in the order bottom left, top left, top right, bottom right. The left and
  // right anchors use the bottom corners, and the top anchor is the middle of the two upper ones.
  const engine::Vec3 corners[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    const engine::Ray ray = camera->ViewportPointToRay(corners[i]);
    float enter = 0;
    if (!plane.Raycast(ray, enter)) return;  // keep the previous anchors
    hits[i] = ray.GetPoint(enter);
  }
  _left = {hits[0].x, 0, hits[0].z};
  _right = {hits[3].x, 0, hits[3].z};
  _top = (hits[1] + hits[2]) * 0.5f;
}

engine::Vec3 ScreenSpace::FromSpace(engine::Vec2 point, Zolt::RuntimeFlow::ScreenSpaceAnchor anchor,
                                    const engine::Camera* camera) {
  CalculcateAnchors(camera);
  using A = Zolt::RuntimeFlow::ScreenSpaceAnchor;
  switch (anchor) {
    case A::Left:
      // With the left edge at x -5, an offset of 2 gives -7; at the right edge, 5 becomes 7.
      return _left + engine::Vec3(-point.x, point.y, 0);
    case A::Right:
      return _right + engine::Vec3(point.x, point.y, 0);
    case A::Top:
      return _top + engine::Vec3(point.x, point.y, 0);
  }
  return engine::Vec3(0);
}

void ScreenSpace::Calculate() {
  if (const engine::Camera* camera = _camera.Get()) planes = engine::GeometryUtility::CalculateFrustumPlanes(*camera);
}

// A point inside only the right plane lies beyond the left edge, hence Left, and the reverse gives
// Right. Outside both gives None.
ScreenSpace::Align ScreenSpace::GetAlign(engine::Vec3 point) const {
  if (!_camera.Get()) return Align::None;
  const bool a = planes[0].GetSide(point);  // inside of the left plane
  const bool b = planes[1].GetSide(point);  // inside of the right plane
  if (a && b) return Align::Between;
  if (b) return Align::Left;
  if (a) return Align::Right;
  return Align::None;
}
