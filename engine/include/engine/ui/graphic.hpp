#pragma once
// Graphics: what a canvas draws and what the event system hits. Graphic alone is an invisible hit target;
// Image draws a sprite (simple, sliced, tiled or filled), RawImage a texture.
//
// A graphic's drawn colour is color × its tint × the alpha of the canvas groups above. The tint belongs to the
// graphic's state, not its authored data: selectables set it for their colour transitions and CrossFadeColor /
// CrossFadeAlpha fade it over time.
#include <cstdint>

#include "engine/core/gameobject.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/layout_element.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class Canvas;
class Camera;

class Graphic : public Behaviour {
  ENGINE_TYPE(Graphic, Behaviour, "engine.Graphic")
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  ENGINE_FIELDS(color, raycastTarget)
 public:
  // Throws std::runtime_error when the object has a plain Transform.
  RectTransform& rectTransform() const;
  // The nearest enabled canvas above (this object included); null outside any canvas.
  Canvas* canvas() const;

  Color tint() const { return tint_; }
  void SetTint(Color c);  // at once, ending any fade
  // Fades the tint's colour (and alpha when useAlpha) to target over duration seconds, on real time when
  // ignoreTimeScale. A duration of 0 applies at once.
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  bool IsFading() const { return fadeDuration_ > 0; }
  // color × tint, alpha × the canvas groups above.
  Color drawColor() const;

  // Whether a screen point hits this graphic: raycastTarget, inside the rect, not clipped by a mask above and not
  // under a canvas group that lets raycasts through.
  virtual bool Raycast(Vec2 screenPoint, const Camera* eventCamera) const;

  // Advances a running fade (the UI service calls it every frame).
  void StepFade(float deltaTime, float unscaledDeltaTime);

 private:
  Color tint_ = Color::White();
  Color fadeFrom_, fadeTo_;
  float fadeDuration_ = 0, fadeElapsed_ = 0;
  bool fadeUnscaled_ = false;
};

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic, public ILayoutElement {
  ENGINE_TYPE(Image, Graphic, "engine.Image")
 public:
  Sprite* sprite = nullptr;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;  // read clamped to [0, 1]
  bool fillClockwise = true;
  ENGINE_FIELDS(sprite, type, preserveAspect, fillCenter, fillMethod, fillOrigin, fillAmount, fillClockwise)
 public:
  float clampedFillAmount() const;
  // Sprite pixels per canvas unit: the sprite's pixelsPerUnit over the canvas's referencePixelsPerUnit.
  float pixelsPerUnit() const;
  // Sizes the rect to the sprite's size in canvas units.
  void SetNativeSize();

  float LayoutValue(LayoutProperty p) const override;
  uint64_t LayoutInputHash() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class RawImage : public Graphic {
  ENGINE_TYPE(RawImage, Graphic, "engine.RawImage")
 public:
  Ref<Texture> texture;  // render textures may be destroyed at run time
  Rect uvRect{0, 0, 1, 1};
  ENGINE_FIELDS(texture, uvRect)
};

// Clips its children to its own rectangle for drawing and hit testing. Mask uses the graphic on its object as the
// clip shape (drawn unless showMaskGraphic is off); RectMask2D clips to the rect shrunk by padding.
class Mask : public Behaviour {
  ENGINE_TYPE(Mask, Behaviour, "engine.Mask")
 public:
  bool showMaskGraphic = true;
  ENGINE_FIELDS(showMaskGraphic)
 public:
  bool IsRaycastLocationValid(Vec2 screenPoint, const Camera* eventCamera) const;
};

class RectMask2D : public Behaviour {
  ENGINE_TYPE(RectMask2D, Behaviour, "engine.RectMask2D")
 public:
  Vec4 padding{0};  // left, bottom, right, top
  ENGINE_FIELDS(padding)
 public:
  // The clip rectangle in the mask's local space.
  Rect clipRect() const;
  bool IsRaycastLocationValid(Vec2 screenPoint, const Camera* eventCamera) const;
};

}  // namespace engine
