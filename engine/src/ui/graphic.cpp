/*
 * Provides the tint, hit testing and layout size of UI graphics, and the masks that limit hits. A
 * cross-fade stores its end points and lists the graphic with the UI service, and StepFade then
 * moves the tint until the target is reached. Raycast checks the graphic's own rectangle first and
 * then lets groups and masks on its ancestors reject the point.
 */
#include "engine/ui/graphic.hpp"

#include <stdexcept>

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_utility.hpp"
#include "ui_service.hpp"

namespace engine {

// ---------------------------------------------------------------- Graphic

RectTransform& Graphic::rectTransform() const {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) throw std::runtime_error(GetType().name + " on " + gameObject().Name() + " needs a RectTransform");
  return *rt;
}

// Searches from this object upward and skips disabled canvases, so the nearest active one wins.
Canvas* Graphic::canvas() const {
  for (Transform* t = &transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->isActiveAndEnabled()) return canvas;
  return nullptr;
}

void Graphic::SetTint(Color c) {
  tint_ = c;
  // A duration of zero marks "no fade", so setting a tint directly also cancels a running fade.
  fadeDuration_ = 0;
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  if (!useAlpha) target.a = tint_.a;
  if (duration <= 0) {
    SetTint(target);
    return;
  }
  // Starts from the current tint, so a fade that interrupts another goes on without a jump.
  fadeFrom_ = tint_;
  fadeTo_ = target;
  fadeDuration_ = duration;
  fadeElapsed_ = 0;
  fadeUnscaled_ = ignoreTimeScale;
  auto& fading = ui::UiService::Get().fading;
  // Restarting a fade keeps the existing entry instead of listing the graphic twice.
  for (auto& g : fading)
    if (g.Get() == this) return;
  fading.emplace_back(this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color target = tint_;
  target.a = alpha;
  CrossFadeColor(target, duration, ignoreTimeScale, true);
}

void Graphic::StepFade(float deltaTime, float unscaledDeltaTime) {
  // Also keeps the division below from dividing by zero.
  if (fadeDuration_ <= 0) return;
  fadeElapsed_ += fadeUnscaled_ ? unscaledDeltaTime : deltaTime;
  float t = fadeElapsed_ / fadeDuration_;
  if (t >= 1) {
    // Lands exactly on the target and, through SetTint, ends the fade.
    SetTint(fadeTo_);
    return;
  }
  tint_ = Color::Lerp(fadeFrom_, fadeTo_, t);
}

Color Graphic::drawColor() const {
  Color c = color * tint_;
  c.a *= CanvasGroup::EffectiveAlpha(transform());
  return c;
}

bool Graphic::Raycast(Vec2 screenPoint, const Camera* eventCamera) const {
  if (!raycastTarget || !isActiveAndEnabled()) return false;
  auto* rt = dynamic_cast<const RectTransform*>(&transform());
  if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera)) return false;
  bool ignoreParentGroups = false;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    // Breaking is put off until all components here are checked, so a group or mask beside the
    // overriding canvas still counts.
    bool stop = false;
    for (auto& comp : t->gameObject().components()) {
      Component* c = comp.get();
      if (auto* canvas = dynamic_cast<Canvas*>(c)) {
        // An overriding canvas starts a new sorting scope: filters above it do not apply.
        if (canvas->isActiveAndEnabled() && canvas->overrideSorting) stop = true;
      } else if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
        // Skips further groups only; masks higher up still apply.
        if (ignoreParentGroups) continue;
        if (!group->blocksRaycasts) return false;
        if (group->ignoreParentGroups) ignoreParentGroups = true;
      } else if (auto* mask = dynamic_cast<Mask*>(c)) {
        if (!mask->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
      } else if (auto* rmask = dynamic_cast<RectMask2D*>(c)) {
        if (!rmask->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
      }
    }
    if (stop) break;
  }
  return true;
}

// ---------------------------------------------------------------- Image

float Image::clampedFillAmount() const { return math::Clamp01(fillAmount); }

// Sprite pixels per canvas unit. A sprite at 200 under a reference of 100 gives 2, so 64 pixels
// span 32 units. A value of zero or less on either side falls back to 1, which keeps the result
// fit as a divisor.
float Image::pixelsPerUnit() const {
  float spritePpu = sprite ? sprite->pixelsPerUnit() : 100.0f;
  float reference = 100;
  if (Canvas* c = canvas()) reference = c->referencePixelsPerUnit;
  if (reference <= 0 || spritePpu <= 0) return 1;
  return spritePpu / reference;
}

void Image::SetNativeSize() {
  if (!sprite) return;
  RectTransform& rt = rectTransform();
  Vec2 size = sprite->size() / pixelsPerUnit();
  // With both anchors at one point, sizeDelta is the size itself and not an offset from the
  // parent's size.
  rt.SetAnchorMax(rt.anchorMin());
  rt.SetSizeDelta(size);
}

float Image::LayoutValue(LayoutProperty p) const {
  switch (p) {
    case LayoutProperty::MinWidth:
    case LayoutProperty::MinHeight:
      return 0;
    case LayoutProperty::FlexibleWidth:
    case LayoutProperty::FlexibleHeight:
      // Negative means "no value", which LayoutUtility::GetLayoutProperty skips.
      return -1;
    case LayoutProperty::PreferredWidth:
    case LayoutProperty::PreferredHeight: {
      // Sprites carry no slice borders here, so sliced and tiled images prefer no size of their own.
      if (!sprite || type == ImageType::Sliced || type == ImageType::Tiled) return 0;
      Vec2 size = sprite->size() / pixelsPerUnit();
      return p == LayoutProperty::PreferredWidth ? size.x : size.y;
    }
  }
  return -1;
}

uint64_t Image::LayoutInputHash() const {
  ui::detail::LayoutHash h;
  h.Add(static_cast<const void*>(sprite)).Add(static_cast<int>(type));
  // Hashed besides the pointer, so a change inside the same sprite object alters the hash as well.
  if (sprite) h.Add(sprite->size().x).Add(sprite->size().y).Add(sprite->pixelsPerUnit());
  return h.h;
}

void Image::OnEnable() {
  Graphic::OnEnable();
  ui::detail::WatchLayoutInput(*this, *this);
}

void Image::OnDisable() {
  // Undoes OnEnable in reverse order.
  ui::detail::UnwatchLayoutInput(*this);
  Graphic::OnDisable();
}

// ---------------------------------------------------------------- masks

bool Mask::IsRaycastLocationValid(Vec2 screenPoint, const Camera* eventCamera) const {
  // A disabled mask lets every point through.
  if (!isActiveAndEnabled()) return true;
  auto* rt = dynamic_cast<const RectTransform*>(&transform());
  return !rt || RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera);
}

Rect RectMask2D::clipRect() const {
  auto* rt = dynamic_cast<const RectTransform*>(&transform());
  if (!rt) return {};
  Rect r = rt->rect();
  // Padding x, y, z and w shrink the left, bottom, right and top edges. A rect from 0 to 100 with
  // x = 10 and z = 20 clips to 10 to 80.
  return Rect::MinMaxRect(r.xMin() + padding.x, r.yMin() + padding.y, r.xMax() - padding.z, r.yMax() - padding.w);
}

bool RectMask2D::IsRaycastLocationValid(Vec2 screenPoint, const Camera* eventCamera) const {
  if (!isActiveAndEnabled()) return true;
  auto* rt = dynamic_cast<const RectTransform*>(&transform());
  if (!rt) return true;
  Vec2 local;
  // A point that cannot be mapped onto the rectangle's plane counts as outside.
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screenPoint, eventCamera, local)) return false;
  return clipRect().Contains(local);
}

}  // namespace engine
