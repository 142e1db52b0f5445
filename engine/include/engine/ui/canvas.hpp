#pragma once
// Canvases, the canvas scaler, canvas groups and the Screen facade.
//
// A root canvas drives its own RectTransform. Overlay: the rectangle covers the screen, world x and y are screen
// pixels (origin bottom left) and one canvas unit is scaleFactor pixels. Camera: the same rectangle stands
// planeDistance in front of worldCamera, facing it and filling its view (without a camera it behaves as Overlay).
// World: the rectangle is wherever its transform puts it. The drive runs when the canvas is enabled, before event
// handling (F6) and before layout (F14); Canvas::ForceUpdateCanvases runs it and pending layout at once.
//
// Nested canvases take render mode, camera and scale from the root; with overrideSorting they sort by their own
// sortingOrder, otherwise by their root's.
#include "engine/core/application.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
  ENGINE_TYPE(Canvas, Behaviour, "engine.Canvas")
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 100;
  int sortingOrder = 0;
  bool overrideSorting = false;
  float referencePixelsPerUnit = 100;
  ENGINE_FIELDS(renderMode, worldCamera, planeDistance, sortingOrder, overrideSorting, referencePixelsPerUnit)
 public:
  RectTransform& rectTransform() const;
  bool isRootCanvas() const;
  // The topmost enabled canvas above (or this one).
  Canvas* rootCanvas() const;
  // The root's scale: its CanvasScaler's when it has one, else the value set with SetScaleFactor (1 by default).
  float scaleFactor() const;
  void SetScaleFactor(float s);
  // The sorting order that decides what is on top: own when overriding or root, else the root's.
  int renderSortingOrder() const;
  RenderMode effectiveRenderMode() const;  // the root's mode; Camera without a camera counts as Overlay
  // The camera through which screen points meet this canvas: null for Overlay.
  Camera* eventCamera() const;
  // The pixel rectangle the canvas covers: the screen, or the camera's pixel rect.
  Rect pixelRect() const;

  // Drives every root canvas's rectangle and rebuilds pending layout now.
  static void ForceUpdateCanvases();
  // Drives this root canvas's rectangle from the screen or camera (no effect on World or nested canvases).
  void UpdateRootRect();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float scaleFactor_ = 1;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// Sets its canvas's scale. ScaleWithScreenSize blends log2 of the width and height ratios to the reference
// resolution: scale = 2^lerp(log2(w / refW), log2(h / refH), matchWidthOrHeight).
class CanvasScaler : public Behaviour {
  ENGINE_TYPE(CanvasScaler, Behaviour, "engine.CanvasScaler")
 public:
  CanvasScaler();  // the reference resolution defaults to the project's ("ui": {"referenceResolution"})
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  float scaleFactor = 1;  // ConstantPixelSize
  ENGINE_FIELDS(uiScaleMode, referenceResolution, matchWidthOrHeight, scaleFactor)
 public:
  float ComputeScale() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Alpha, interaction and hit testing for a subtree. Groups multiply down the hierarchy until one that ignores its
// parents' groups.
class CanvasGroup : public Component {
  ENGINE_TYPE(CanvasGroup, Component, "engine.CanvasGroup")
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  ENGINE_FIELDS(alpha, interactable, blocksRaycasts, ignoreParentGroups)
 public:
  // The product of the alphas of the groups over t (t's own included).
  static float EffectiveAlpha(const Transform& t);
  static bool AllowsInteraction(const Transform& t);
  static bool AllowsRaycasts(const Transform& t);
};

struct Screen {
  static int width();
  static int height();
  static float dpi();
  static Rect safeArea();
  static ScreenOrientation orientation();
};

}  // namespace engine
