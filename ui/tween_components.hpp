/*
 * Declares one component per animated property on top of TweenBase, which owns time, easing,
 * looping and events. A derived class keeps the two ends and the target, and turns a factor into a
 * write in UpdateTweenWithFactor. The ends are read again at each update, so changing them during
 * a run takes effect at the next one. Shader tweens share their renderer access through
 * TweenShader.
 */
#pragma once
// The concrete tweens: each writes its start-to-end interpolation of one property into its target. Positions and
// scales follow the factor unclamped (an overshooting curve carries them past the ends); colours, sizes, angles and
// fields of view clamp it. Some add themselves to an object and start from its current value (MoveTo, ScaleTo...).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shader.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "ui/tweens.hpp"

namespace Zolt::Tweens {

// Works in local space: both ends are relative to the parent, so the object still follows a parent
// that moves.
class TweenPosition : public TweenBase {
  ENGINE_TYPE(TweenPosition, TweenBase, "Zolt.Tweens.TweenPosition")
 public:
  engine::Vec3 startPosition{0};
  engine::Vec3 endPosition{0};
  // Left empty, it becomes the component's own transform in OnCreated.
  engine::Ref<engine::Transform> target;
  ENGINE_FIELDS(startPosition, endPosition, target)

 public:
  engine::Vec3 StartPosition() const { return startPosition; }
  // Stores the value without moving anything; the transform changes at the next
  // UpdateTweenWithFactor.
  void SetStartPosition(engine::Vec3 v) { startPosition = v; }
  engine::Vec3 EndPosition() const { return endPosition; }
  void SetEndPosition(engine::Vec3 v) { endPosition = v; }
  void UpdateTweenWithFactor(float f) override;
  // The object's own tween (added when missing) runs from where the object is; listeners of its end events drop.
  static TweenPosition& MoveTo(engine::GameObject& obj, engine::Vec3 targetPos, float duration);

 protected:
  void OnCreated() override;
};

// Blends the alpha of a canvas group without clamping: from 0 to 1, a factor of 1.1 writes 1.1.
class TweenCanvasGroup : public TweenBase {
  ENGINE_TYPE(TweenCanvasGroup, TweenBase, "Zolt.Tweens.TweenCanvasGroup")
 public:
  float startAlpha = 0;
  float endAlpha = 1;
  // Has to be assigned: this class has no OnCreated of its own to look one up, and without a
  // target the updates do nothing.
  engine::Ref<engine::CanvasGroup> target;
  ENGINE_FIELDS(startAlpha, endAlpha, target)

 public:
  void UpdateTweenWithFactor(float f) override;
};

// Colours a UI graphic, a set of materials, or both at once. OnCreated finds them on the target
// object.
class TweenColor : public TweenBase {
  ENGINE_TYPE(TweenColor, TweenBase, "Zolt.Tweens.TweenColor")
 public:
  engine::Color startColor = engine::Color::White();
  engine::Color endColor = engine::Color::White();
  // The object searched for a graphic and a mesh renderer; empty means the component's own object.
  engine::Ref<engine::GameObject> target;
  // Refilled from the mesh renderer's shared materials when one is found, otherwise used as
  // assigned.
  std::vector<engine::Ref<engine::Material>> materials;
  // An assigned graphic is kept; OnCreated searches for one just when this is empty. It also takes
  // precedence when the colour is read.
  engine::Ref<engine::Graphic> uiGraphicElement;
  ENGINE_FIELDS(startColor, endColor, target, materials, uiGraphicElement)

 public:
  engine::Color StartColor() const { return startColor; }
  void SetStartColor(engine::Color c) { startColor = c; }
  engine::Color EndColor() const { return endColor; }
  void SetEndColor(engine::Color c) { endColor = c; }
  // The graphic's colour, else the first material's, else the end colour.
  engine::Color Color() const;
  // Written to the graphic and every material: shared materials change for every object using them.
  void SetColor(engine::Color c);
  void UpdateTweenWithFactor(float f) override;

 protected:
  void OnCreated() override;
};

// Changes a camera's field of view. Without a target it uses the camera on its own object, if
// there is one.
class TweenFov : public TweenBase {
  ENGINE_TYPE(TweenFov, TweenBase, "Zolt.Tweens.TweenFov")
 public:
  float startFOV = 60;
  float endFOV = 60;
  engine::Ref<engine::Camera> target;
  ENGINE_FIELDS(startFOV, endFOV, target)

 public:
  void UpdateTweenWithFactor(float f) override;
  // Starts from the camera's present field of view with no delay. Unlike MoveTo it keeps the
  // listeners of the end events, so a caller that adds one on each call collects them.
  static TweenFov& ChangeFOVTo(engine::Camera& camera, float fov, float duration);

 protected:
  void OnCreated() override;
};

// Works in world space: while it runs, each update puts the object back on the path even if its
// parent has moved.
class TweenPositionGlobal : public TweenBase {
  ENGINE_TYPE(TweenPositionGlobal, TweenBase, "Zolt.Tweens.TweenPositionGlobal")
 public:
  engine::Vec3 startPosition{0};
  engine::Vec3 endPosition{0};
  engine::Ref<engine::Transform> target;
  ENGINE_FIELDS(startPosition, endPosition, target)

 public:
  // Called after each write with the resulting world position, and not called while there is no
  // target. It is absent from ENGINE_FIELDS, so it has to be set from code.
  std::function<void(engine::Vec3)> OnUpdateValue;
  engine::Vec3 StartPosition() const { return startPosition; }
  void SetStartPosition(engine::Vec3 v) { startPosition = v; }
  engine::Vec3 EndPosition() const { return endPosition; }
  void SetEndPosition(engine::Vec3 v) { endPosition = v; }
  void UpdateTweenWithFactor(float f) override;
  // Takes a world position, where TweenPosition::MoveTo takes a local one; both reuse the object's
  // tween and its stored delay.
  static TweenPositionGlobal& MoveTo(engine::GameObject& obj, engine::Vec3 targetPos, float duration);

 protected:
  void OnCreated() override;
};

// Moves a rect transform by its anchored position. It has no static starter, so the ends come from
// the fields or the setters.
class TweenRectTransformPosition : public TweenBase {
  ENGINE_TYPE(TweenRectTransformPosition, TweenBase, "Zolt.Tweens.TweenRectTransformPosition")
 public:
  engine::Vec2 startPosition{0};
  engine::Vec2 endPosition{0};
  // When empty, filled with the object's own transform if that is a RectTransform; otherwise it
  // stays empty.
  engine::Ref<engine::RectTransform> target;
  ENGINE_FIELDS(startPosition, endPosition, target)

 public:
  engine::Vec2 StartPosition() const { return startPosition; }
  void SetStartPosition(engine::Vec2 v) { startPosition = v; }
  engine::Vec2 EndPosition() const { return endPosition; }
  void SetEndPosition(engine::Vec2 v) { endPosition = v; }
  void UpdateTweenWithFactor(float f) override;

 protected:
  void OnCreated() override;
};

// Blends the size delta of a rect transform. The clamped factor keeps the result between the two
// sizes even with an overshooting curve.
class TweenRectTransformSize : public TweenBase {
  ENGINE_TYPE(TweenRectTransformSize, TweenBase, "Zolt.Tweens.TweenRectTransformSize")
 public:
  engine::Vec2 startSize{0};
  engine::Vec2 endSize{0};
  engine::Ref<engine::RectTransform> target;
  ENGINE_FIELDS(startSize, endSize, target)

 public:
  void UpdateTweenWithFactor(float f) override;

 protected:
  void OnCreated() override;
};

// Turns the target from one orientation to another by spherical interpolation, so the angles in
// between need not follow the numbers in the two fields.
class TweenRotation : public TweenBase {
  ENGINE_TYPE(TweenRotation, TweenBase, "Zolt.Tweens.TweenRotation")
 public:
  // Euler angles, converted to a rotation at each update.
  engine::Vec3 startRotation{0};
  engine::Vec3 endRotation{0};
  engine::Ref<engine::Transform> target;
  ENGINE_FIELDS(startRotation, endRotation, target)

 public:
  void UpdateTweenWithFactor(float f) override;
  // Events and target are left as they are.
  static TweenRotation& RotateTo(engine::Transform& target, engine::Vec3 rotation, float duration);

 protected:
  void OnCreated() override;
};

// Blends the three Euler angles one by one, which suits turns of more than a full circle.
// TweenRotation treats such ends as plain orientations.
class TweenRotationEulers : public TweenBase {
  ENGINE_TYPE(TweenRotationEulers, TweenBase, "Zolt.Tweens.TweenRotationEulers")
 public:
  engine::Vec3 startRotation{0};
  engine::Vec3 endRotation{0};
  engine::Ref<engine::Transform> target;
  ENGINE_FIELDS(startRotation, endRotation, target)

 public:
  engine::Vec3 StartRotation() const { return startRotation; }
  void SetStartRotation(engine::Vec3 v) { startRotation = v; }
  engine::Vec3 EndRotation() const { return endRotation; }
  void SetEndRotation(engine::Vec3 v) { endRotation = v; }
  void UpdateTweenWithFactor(float f) override;
  // Drops no listeners and leaves the target field alone, so a tween aimed at another transform
  // goes on turning that one.
  static TweenRotationEulers& RotateTo(engine::Transform& target, engine::Vec3 rotation, float duration);

 protected:
  void OnCreated() override;
};

// Scales in local space. Both ends default to 1, so a tween left at its defaults writes unit
// scale.
class TweenScale : public TweenBase {
  ENGINE_TYPE(TweenScale, TweenBase, "Zolt.Tweens.TweenScale")
 public:
  engine::Vec3 startScale{1};
  engine::Vec3 endScale{1};
  engine::Ref<engine::Transform> target;
  ENGINE_FIELDS(startScale, endScale, target)

 public:
  // The target's local scale, zero without a target; writing needs a target.
  engine::Vec3 Scale() const { return target ? target->localScale() : engine::Vec3(0); }
  void SetScale(engine::Vec3 s) {
    if (target) target->SetLocalScale(s);
  }
  void UpdateTweenWithFactor(float f) override;
  // Starts without a delay even if the component has one stored; a looping tween still uses the
  // stored delay on its later rounds.
  static TweenScale& ScaleTo(engine::Transform& target, engine::Vec3 scale, float duration);
  static TweenScale& ScaleTo(engine::Transform& target, engine::Vec3 scale, float duration, float delay);

 protected:
  void OnCreated() override;
};

// Base of the tweens that write a shader property through property blocks, which leaves the
// materials shared with other objects unchanged. It holds the renderers and the property name, and
// the derived classes supply the value.
class TweenShader : public TweenBase {
  ENGINE_TYPE(TweenShader, TweenBase, "Zolt.Tweens.TweenShader")
 public:
  std::vector<engine::Ref<engine::Renderer>> renderers;
  // Passed on as it is at each write, so a new name takes effect at the next update. The property
  // last written under the old name keeps its value.
  std::string propertyName;
  ENGINE_FIELDS(renderers, propertyName)

 public:
  // Hands out the list itself: renderers added or removed through it count from the next write on.
  std::vector<engine::Ref<engine::Renderer>>& Renderers() { return renderers; }
  void SetRenderers(std::vector<engine::Ref<engine::Renderer>> r) { renderers = std::move(r); }
  const std::string& PropertyName() const { return propertyName; }
  void SetPropertyName(std::string name) { propertyName = std::move(name); }
  engine::MaterialPropertyBlock& PropertyBlock();

 protected:
  // Each renderer's block, read into the shared one, changed by set and written back.
  template <class Set>
  void WriteToRenderers(Set set);

 private:
  // Scratch space shared by the renderers in turn. After a write it holds the values of the last
  // renderer visited, so it is no record of what the others contain.
  std::optional<engine::MaterialPropertyBlock> _materialPropertyBlock;
};

// Computes one colour per update and writes it to each renderer.
class TweenShaderColor : public TweenShader {
  ENGINE_TYPE(TweenShaderColor, TweenShader, "Zolt.Tweens.TweenShaderColor")
 public:
  engine::Color startColor = engine::Color::Black();
  engine::Color endColor = engine::Color::Black();
  ENGINE_FIELDS(startColor, endColor)

 public:
  void UpdateTweenWithFactor(float f) override;
};

// Writes a float property with the factor clamped, so the value stays between the two parameters.
class TweenShaderFloat : public TweenShader {
  ENGINE_TYPE(TweenShaderFloat, TweenShader, "Zolt.Tweens.TweenShaderFloat")
 public:
  float startParam = 0;
  float endParam = 0;
  ENGINE_FIELDS(startParam, endParam)

 public:
  float StartParam() const { return startParam; }
  void SetStartParam(float v) { startParam = v; }
  float EndParam() const { return endParam; }
  void SetEndParam(float v) { endParam = v; }
  void UpdateTweenWithFactor(float f) override;
};

// Plays a list of sprites on an image as a flipbook, spread evenly over the factor rather than
// over time: easing makes some frames last longer than others.
class TweenSpriteAnimation : public TweenBase {
  ENGINE_TYPE(TweenSpriteAnimation, TweenBase, "Zolt.Tweens.TweenSpriteAnimation")
 public:
  engine::Ref<engine::Image> targetImage;
  // In playing order. An empty list leaves the image as it is.
  std::vector<engine::Ref<engine::Sprite>> sprites;
  ENGINE_FIELDS(targetImage, sprites)

 public:
  // The sprite shown at a factor: n equal slices, and the first one again from the end on.
  static int SpriteIndex(float f, int count);
  void UpdateTweenWithFactor(float f) override;
};

// Moves a rect transform by its anchored position like TweenRectTransformPosition, but takes
// three-part vectors, whose z has no effect, and offers MoveTo.
class TweenUiPosition : public TweenBase {
  ENGINE_TYPE(TweenUiPosition, TweenBase, "Zolt.Tweens.TweenUiPosition")
 public:
  engine::Vec3 startPosition{0};
  engine::Vec3 endPosition{0};
  engine::Ref<engine::RectTransform> target;
  ENGINE_FIELDS(startPosition, endPosition, target)

 public:
  engine::Vec3 StartPosition() const { return startPosition; }
  void SetStartPosition(engine::Vec3 v) { startPosition = v; }
  engine::Vec3 EndPosition() const { return endPosition; }
  void SetEndPosition(engine::Vec3 v) { endPosition = v; }
  void UpdateTweenWithFactor(float f) override;
  // The target is in anchored coordinates, not world ones. The run starts from the current
  // anchored position and keeps the tween's stored delay.
  static TweenUiPosition& MoveTo(engine::RectTransform& obj, engine::Vec3 targetPos, float duration);

 protected:
  void OnCreated() override;
};

}  // namespace Zolt::Tweens
