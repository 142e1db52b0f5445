/*
 * Implements the property writes behind the tweens. TweenBase turns time into a factor and hands
 * it to UpdateTweenWithFactor, which blends start and end and writes the result to the target, or
 * does nothing when there is none. OnCreated fills an empty target from the component's own
 * object. The static starters find or add a tween, take the current value as the start and then
 * call SetEndState, which resets the clock and enables the component.
 */
#include "ui/tween_components.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math.hpp"

namespace Zolt::Tweens {

namespace {

float Clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }

// Reusing the component means a second MoveTo or ScaleTo redirects the running tween instead of
// adding a rival that writes the same property.
template <class T>
T& Ensure(engine::GameObject& obj) {
  if (T* t = obj.GetComponent<T>()) return *t;
  return *obj.AddComponent<T>();
}

}  // namespace

// ---------------------------------------------------------------- positions

void TweenPosition::OnCreated() {
  // The base start writes the begin state. With no target assigned yet that write is skipped, so
  // the object stays where it is until the tween's first step after the delay.
  TweenBase::OnCreated();
  if (!target) target = &transform();
}

void TweenPosition::UpdateTweenWithFactor(float f) {
  // A factor of 1.1 between 0 and 10 gives 11, which is how an overshooting curve shows.
  if (target) target->SetLocalPosition(startPosition + (endPosition - startPosition) * f);
}

TweenPosition& TweenPosition::MoveTo(engine::GameObject& obj, engine::Vec3 targetPos, float duration) {
  TweenPosition& t = Ensure<TweenPosition>(obj);
  // The tween may be left from an earlier move, whose listeners would otherwise be called when
  // this one ends. Easing, looping and OnCompleteAction carry over.
  t.OnBeginStateSet = {};
  t.OnEndStateSet = {};
  t.endPosition = targetPos;
  // Read at the moment of the call, so redirecting a move halfway continues from there without a
  // jump.
  t.startPosition = obj.transform().localPosition();
  t.duration = duration;
  t.target = &obj.transform();
  t.SetEndState(t.delay, duration);
  return t;
}

void TweenPositionGlobal::OnCreated() {
  TweenBase::OnCreated();
  if (!target) target = &transform();
}

void TweenPositionGlobal::UpdateTweenWithFactor(float f) {
  if (!target) return;
  target->SetPosition(startPosition + (endPosition - startPosition) * f);
  // Reports the position read back from the transform after the write.
  if (OnUpdateValue) OnUpdateValue(target->position());
}

TweenPositionGlobal& TweenPositionGlobal::MoveTo(engine::GameObject& obj, engine::Vec3 targetPos, float duration) {
  TweenPositionGlobal& t = Ensure<TweenPositionGlobal>(obj);
  t.OnBeginStateSet = {};
  t.OnEndStateSet = {};
  t.endPosition = targetPos;
  t.startPosition = obj.transform().position();
  t.duration = duration;
  t.target = &obj.transform();
  t.SetEndState(t.delay, duration);
  return t;
}

// The begin state applies during the base start, before the default target is taken: that first step is skipped.
void TweenRectTransformPosition::OnCreated() {
  TweenBase::OnCreated();
  // An object with a plain Transform gives null here, and the updates then do nothing.
  if (!target) target = dynamic_cast<engine::RectTransform*>(&transform());
}

void TweenRectTransformPosition::UpdateTweenWithFactor(float f) {
  if (target) target->SetAnchoredPosition(startPosition + (endPosition - startPosition) * f);
}

void TweenRectTransformSize::OnCreated() {
  TweenBase::OnCreated();
  if (!target) target = dynamic_cast<engine::RectTransform*>(&transform());
}

void TweenRectTransformSize::UpdateTweenWithFactor(float f) {
  // A factor of 1.2 is cut to 1, so the size stops at endSize.
  if (target) target->SetSizeDelta(startSize + (endSize - startSize) * Clamp01(f));
}

void TweenUiPosition::OnCreated() {
  TweenBase::OnCreated();
  if (!target) target = dynamic_cast<engine::RectTransform*>(&transform());
}

void TweenUiPosition::UpdateTweenWithFactor(float f) {
  if (!target) return;
  const engine::Vec3 p = startPosition + (endPosition - startPosition) * f;
  // The z of both ends is blended but dropped, as an anchored position has two coordinates.
  target->SetAnchoredPosition({p.x, p.y});
}

TweenUiPosition& TweenUiPosition::MoveTo(engine::RectTransform& obj, engine::Vec3 targetPos, float duration) {
  TweenUiPosition& t = Ensure<TweenUiPosition>(obj.gameObject());
  t.OnBeginStateSet = {};
  t.OnEndStateSet = {};
  t.endPosition = targetPos;
  const engine::Vec2 at = obj.anchoredPosition();
  t.startPosition = {at.x, at.y, 0};
  t.duration = duration;
  t.target = &obj;
  t.SetEndState(t.delay, duration);
  return t;
}

// ---------------------------------------------------------------- alpha, colour, field of view

void TweenCanvasGroup::UpdateTweenWithFactor(float f) {
  if (target) target->alpha = startAlpha + (endAlpha - startAlpha) * f;
}

void TweenColor::OnCreated() {
  TweenBase::OnCreated();
  // The target is where the graphic and the renderer are looked up; the colour itself goes to
  // those two.
  engine::GameObject& from = target ? *target : gameObject();
  if (!uiGraphicElement) uiGraphicElement = from.GetComponent<engine::Graphic>();
  if (auto* renderer = from.GetComponent<engine::MeshRenderer>()) {
    // A renderer's materials replace the list set in the fields; without a renderer that list
    // stays. This follows the base start, so the begin colour reached just what was already
    // assigned.
    materials.clear();
    for (engine::Material* m : renderer->sharedMaterials()) materials.emplace_back(m);
  }
}

engine::Color TweenColor::Color() const {
  if (uiGraphicElement) return uiGraphicElement->color;
  // Empty slots are passed over, so the first material present decides.
  for (const auto& m : materials)
    if (m) return m->color();
  return endColor;
}

void TweenColor::SetColor(engine::Color c) {
  if (uiGraphicElement) uiGraphicElement->color = c;
  for (const auto& m : materials)
    if (m) m->SetColor(c);
}

void TweenColor::UpdateTweenWithFactor(float f) { SetColor(engine::Color::Lerp(startColor, endColor, f)); }

void TweenFov::OnCreated() {
  TweenBase::OnCreated();
  if (!target) target = GetComponent<engine::Camera>();
}

void TweenFov::UpdateTweenWithFactor(float f) {
  if (target) target->fieldOfView = startFOV + (endFOV - startFOV) * Clamp01(f);
}

TweenFov& TweenFov::ChangeFOVTo(engine::Camera& camera, float fov, float duration) {
  TweenFov& t = Ensure<TweenFov>(camera.gameObject());
  t.target = &camera;
  t.startFOV = camera.fieldOfView;
  t.endFOV = fov;
  // Target and ends are set first because SetEndState raises OnEndStateSetStarted at once, and a
  // listener may read them.
  t.SetEndState(0, duration);
  return t;
}

// ---------------------------------------------------------------- rotation and scale

// The default target is taken before the base start, so the begin rotation applies at once.
void TweenRotation::OnCreated() {
  if (!target) target = &transform();
  TweenBase::OnCreated();
}

void TweenRotation::UpdateTweenWithFactor(float f) {
  if (target)
    target->SetLocalRotation(
        engine::math::Slerp(engine::math::Euler(startRotation), engine::math::Euler(endRotation), Clamp01(f)));
}

TweenRotation& TweenRotation::RotateTo(engine::Transform& target, engine::Vec3 rotation, float duration) {
  TweenRotation& t = Ensure<TweenRotation>(target.gameObject());
  t.startRotation = target.localEulerAngles();
  t.endRotation = rotation;
  t.SetEndState(0, duration);
  return t;
}

void TweenRotationEulers::OnCreated() {
  if (!target) target = &transform();
  TweenBase::OnCreated();
}

void TweenRotationEulers::UpdateTweenWithFactor(float f) {
  // Each angle is blended by itself, so the path follows the numbers: ends two full turns apart
  // pass through one full turn at factor 0.5 and really spin twice.
  if (target) target->SetLocalRotation(engine::math::Euler(startRotation + (endRotation - startRotation) * Clamp01(f)));
}

TweenRotationEulers& TweenRotationEulers::RotateTo(engine::Transform& target, engine::Vec3 rotation, float duration) {
  TweenRotationEulers& t = Ensure<TweenRotationEulers>(target.gameObject());
  t.startRotation = target.localEulerAngles();
  t.endRotation = rotation;
  t.SetEndState(0, duration);
  return t;
}

void TweenScale::OnCreated() {
  TweenBase::OnCreated();
  if (!target) target = &transform();
}

void TweenScale::UpdateTweenWithFactor(float f) {
  if (target) SetScale(startScale + (endScale - startScale) * f);
}

TweenScale& TweenScale::ScaleTo(engine::Transform& target, engine::Vec3 scale, float duration) {
  TweenScale& t = Ensure<TweenScale>(target.gameObject());
  t.OnBeginStateSet = {};
  t.OnEndStateSet = {};
  t.endScale = scale;
  t.startScale = target.localScale();
  t.duration = duration;
  t.target = &target;
  t.SetEndState(0, duration);
  return t;
}

TweenScale& TweenScale::ScaleTo(engine::Transform& target, engine::Vec3 scale, float duration, float delay) {
  // This call has already started the tween without a delay; the second SetEndState restarts it
  // with one, so OnEndStateSetStarted is raised twice. The delay is also stored because a looping
  // tween restarts with the stored value.
  TweenScale& t = ScaleTo(target, scale, duration);
  t.delay = delay;
  t.SetEndState(delay, duration);
  return t;
}

// ---------------------------------------------------------------- shader properties and sprites

engine::MaterialPropertyBlock& TweenShader::PropertyBlock() {
  // Built on first use and then kept, so later updates reuse the same block.
  if (!_materialPropertyBlock) _materialPropertyBlock.emplace();
  return *_materialPropertyBlock;
}

template <class Set>
void TweenShader::WriteToRenderers(Set set) {
  engine::MaterialPropertyBlock& block = PropertyBlock();
  for (const auto& r : renderers) {
    if (!r) continue;
    // Reading the renderer's block first keeps its other properties when the block is written
    // back.
    r->GetPropertyBlock(block);
    set(block);
    r->SetPropertyBlock(block);
  }
}

void TweenShaderColor::UpdateTweenWithFactor(float f) {
  const engine::Color c = engine::Color::Lerp(startColor, endColor, f);
  WriteToRenderers([&](engine::MaterialPropertyBlock& b) { b.SetColor(propertyName, c); });
}

void TweenShaderFloat::UpdateTweenWithFactor(float f) {
  const float v = startParam + (endParam - startParam) * Clamp01(f);
  WriteToRenderers([&](engine::MaterialPropertyBlock& b) { b.SetFloat(propertyName, v); });
}

int TweenSpriteAnimation::SpriteIndex(float f, int count) {
  if (count <= 0) return -1;
  // With 4 sprites a slice is 0.25 wide: factor 0.6 gives 2.4 and so index 2, while factor 1 gives
  // 4, past the last sprite.
  const int index = static_cast<int>(std::floor(f / (1.0f / static_cast<float>(count))));
  // Covers the finished tween as well as curves that leave the range on either side; both show
  // sprite 0.
  return index >= count || index < 0 ? 0 : index;
}

void TweenSpriteAnimation::UpdateTweenWithFactor(float f) {
  const int index = SpriteIndex(f, static_cast<int>(sprites.size()));
  // The index is negative just for an empty list, so the lookup below stays in range.
  if (index < 0 || !targetImage) return;
  targetImage->sprite = sprites[static_cast<size_t>(index)].Get();
}

}  // namespace Zolt::Tweens
