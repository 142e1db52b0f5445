#pragma once
// Conversions between screen points (pixels, origin bottom left), world points and a RectTransform's local space.
// Pass the canvas's event camera: null for overlay canvases, whose world x and y are screen pixels.
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

struct RectTransformUtility {
  // Through the camera, or straight into the screen (+z) from z = -100 without one.
  static Ray ScreenPointToRay(const Camera* cam, Vec2 screenPoint);
  // Where the screen point's ray meets the rect's plane; false when it runs parallel or the plane is behind.
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Camera* cam,
                                                 Vec3& worldPoint);
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Camera* cam,
                                                 Vec2& localPoint);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint, const Camera* cam = nullptr);
  static Vec2 WorldToScreenPoint(const Camera* cam, Vec3 worldPoint);
};

}  // namespace engine
