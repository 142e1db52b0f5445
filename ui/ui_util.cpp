/*
 * Turns a UI widget's position into a screen point using its root canvas, then follows a world
 * camera's ray through that point to a given distance.
 */
#include "ui/ui_util.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_utility.hpp"

engine::Vec2 UIUtil::ScreenPointOf(const engine::Transform& widget) {
  const engine::Camera* camera = nullptr;
  if (auto* canvas = widget.gameObject().GetComponentInParent<engine::Canvas>()) {
    // The root canvas decides the render mode, so a widget in a nested canvas is projected with
    // the root's camera.
    engine::Canvas* root = canvas->rootCanvas();
    if (root && root->effectiveRenderMode() != engine::RenderMode::ScreenSpaceOverlay) camera = root->worldCamera.Get();
  }
  return engine::RectTransformUtility::WorldToScreenPoint(camera, widget.position());
}

engine::Vec3 UIUtil::GetUIWdigetWorldPos(const engine::Transform& widget, const engine::Camera& worldCamera,
                                         float dist) {
  const engine::Ray ray = worldCamera.ScreenPointToRay(engine::Vec3(ScreenPointOf(widget), 0));
  const engine::Vec3 atDist = ray.GetPoint(dist);
  float enter = 0;
  // The plane faces along z and passes through atDist, so the point returned shares its z.
  if (engine::Plane(engine::Vec3(0, 0, -1), atDist).Raycast(ray, enter)) return ray.GetPoint(enter);
  return atDist;  // a ray along the plane: the point at the distance itself
}
