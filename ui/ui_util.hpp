#pragma once
// Where a UI widget lies in the 3D world: the widget's screen point (through its own canvas's camera) carried along
// a world camera's ray to a depth.
#include "engine/core/gameobject.hpp"
#include "engine/render/camera.hpp"

class UIUtil {
 public:
  // The point of worldCamera's ray through the widget's screen point at the depth of the ray point at `dist`.
  static engine::Vec3 GetUIWdigetWorldPos(const engine::Transform& widget, const engine::Camera& worldCamera,
                                          float dist);
  // The widget's screen point through the camera of its canvas (none for overlay canvases and outside any).
  static engine::Vec2 ScreenPointOf(const engine::Transform& widget);
};
