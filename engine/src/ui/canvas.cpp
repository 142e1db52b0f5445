/*
 * Fits root canvases to the screen or a camera's view and answers what nested canvases and groups
 * inherit by walking up the transforms. A nested canvas takes its scale, render mode and camera
 * from its root. UpdateRootRect does the fitting: it picks the effective mode, gets the scale,
 * from an active CanvasScaler if there is one, then writes size and pose where they differ.
 * Enabling a canvas or switching its scaler on or off runs it again.
 */
#include "engine/ui/canvas.hpp"

#include <cmath>
#include <stdexcept>

#include "engine/assets/assets.hpp"
#include "ui_service.hpp"

namespace engine {

namespace {
// Disabled canvases are passed over, so a canvas below one attaches to the next enabled canvas
// above, or becomes a root itself.
Canvas* EnabledCanvasOn(const GameObject& go) {
  for (auto& c : go.components())
    if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->isActiveAndEnabled()) return canvas;
  return nullptr;
}

Canvas* ParentCanvas(const Canvas& c) {
  for (Transform* t = c.transform().parent(); t; t = t->parent())
    if (Canvas* p = EnabledCanvasOn(t->gameObject())) return p;
  return nullptr;
}

// Sets a world pose, writing only what differs so that a steady canvas causes no change notices.
void SetWorldPose(Transform& t, Vec3 position, Quat rotation, float scale) {
  // A quaternion and its negation are the same rotation, hence the absolute value of the dot
  // product.
  if (std::abs(glm::dot(t.rotation(), rotation)) < 1 - 1e-6f) t.SetRotation(rotation);
  Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3(1);
  // Divides out the parent's scale to reach the wanted world scale: 0.5 under a parent of 2
  // becomes 0.25 locally. A zero parent axis uses the scale as it is, avoiding a division by zero.
  Vec3 local(parentScale.x != 0 ? scale / parentScale.x : scale, parentScale.y != 0 ? scale / parentScale.y : scale,
             parentScale.z != 0 ? scale / parentScale.z : scale);
  if (t.localScale() != local) t.SetLocalScale(local);
  // The tolerance grows with distance from the origin, where floats are coarser: at 1000 units it
  // is 0.1.
  if (glm::distance(t.position(), position) > 1e-4f * std::max(1.0f, glm::length(position))) t.SetPosition(position);
}
}  // namespace

// ---------------------------------------------------------------- Canvas

RectTransform& Canvas::rectTransform() const {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) throw std::runtime_error("Canvas on " + gameObject().Name() + " needs a RectTransform");
  return *rt;
}

bool Canvas::isRootCanvas() const { return ParentCanvas(*this) == nullptr; }

Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (Canvas* p = ParentCanvas(*this); p; p = ParentCanvas(*p)) root = p;
  return const_cast<Canvas*>(root);
}

float Canvas::scaleFactor() const {
  Canvas* root = rootCanvas();
  if (root != this) return root->scaleFactor();
  // The scaler has no say in world space. Elsewhere a zero, negative or non-finite result falls
  // back to scaleFactor_.
  if (effectiveRenderMode() != RenderMode::WorldSpace)
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) {
      float s = scaler->ComputeScale();
      if (s > 0 && std::isfinite(s)) return s;
    }
  return scaleFactor_;
}

void Canvas::SetScaleFactor(float s) {
  // Written as a negated comparison so that NaN is rejected too.
  if (!(s > 0) || !std::isfinite(s)) throw std::invalid_argument("canvas scale factor must be positive");
  scaleFactor_ = s;
  if (isActiveAndEnabled()) UpdateRootRect();
}

int Canvas::renderSortingOrder() const {
  // The nearest canvas that overrides sorting decides; failing that, the root does.
  for (const Canvas* c = this; c; c = ParentCanvas(*c))
    if (c->overrideSorting || !ParentCanvas(*c)) return c->sortingOrder;
  return sortingOrder;
}

RenderMode Canvas::effectiveRenderMode() const {
  Canvas* root = rootCanvas();
  // Camera mode without a camera behaves as an overlay.
  if (root->renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera) return RenderMode::ScreenSpaceOverlay;
  return root->renderMode;
}

Camera* Canvas::eventCamera() const {
  Canvas* root = rootCanvas();
  switch (effectiveRenderMode()) {
    case RenderMode::ScreenSpaceOverlay:
      return nullptr;
    case RenderMode::ScreenSpaceCamera:
      return root->worldCamera.Get();
    case RenderMode::WorldSpace:
      return root->worldCamera ? root->worldCamera.Get() : Camera::main();
  }
  return nullptr;
}

Rect Canvas::pixelRect() const {
  if (effectiveRenderMode() != RenderMode::ScreenSpaceOverlay)
    if (Camera* cam = eventCamera()) return cam->pixelRect();
  return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::UpdateRootRect() {
  if (!isActiveAndEnabled() || !isRootCanvas()) return;
  RenderMode mode = effectiveRenderMode();
  if (mode == RenderMode::WorldSpace) return;
  RectTransform& rt = rectTransform();
  float s = scaleFactor();
  if (mode == RenderMode::ScreenSpaceOverlay) {
    Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // With both anchors at one point, sizeDelta is the full size and does not stretch with a
    // parent.
    if (rt.anchorMin() != Vec2(0) || rt.anchorMax() != Vec2(0)) rt.SetAnchors(Vec2(0), Vec2(0));
    if (rt.pivot() != Vec2(0.5f)) rt.SetPivot(Vec2(0.5f));
    // A 1920 by 1080 screen at scale 2 gives a canvas of 960 by 540 units, which the pose below
    // scales by 2 and centers at (960, 540) to cover the screen.
    if (rt.sizeDelta() != screen / s) rt.SetSizeDelta(screen / s);
    SetWorldPose(rt, Vec3(screen * 0.5f, 0), Quat(1, 0, 0, 0), s);
    return;
  }
  // Not null here, since effectiveRenderMode would have answered overlay without a camera.
  Camera* cam = worldCamera.Get();
  Rect pix = cam->pixelRect();
  Vec2 size = pix.size() / s;
  if (rt.anchorMin() != Vec2(0) || rt.anchorMax() != Vec2(0)) rt.SetAnchors(Vec2(0), Vec2(0));
  if (rt.pivot() != Vec2(0.5f)) rt.SetPivot(Vec2(0.5f));
  if (rt.sizeDelta() != size) rt.SetSizeDelta(size);
  // World units per canvas unit: if the view is 10 high at planeDistance and the canvas 1080, the
  // scale is about 0.00926, so the canvas just fills the view.
  float unit = size.y > 0 ? cam->FrustumHeightAtDistance(planeDistance) / size.y : 1.0f;
  Transform& ct = cam->transform();
  SetWorldPose(rt, ct.position() + ct.forward() * planeDistance, ct.rotation(), unit);
}

void Canvas::ForceUpdateCanvases() {
  auto& svc = ui::UiService::Get();
  // Roots come first because layout depends on their size.
  svc.DriveRootCanvases();
  svc.UpdateLayout();
}

void Canvas::OnEnable() {
  auto& svc = ui::UiService::Get();
  svc.canvases.push_back(this);
  UpdateRootRect();
}

void Canvas::OnDisable() { std::erase(ui::UiService::Get().canvases, this); }

// ---------------------------------------------------------------- CanvasScaler

CanvasScaler::CanvasScaler() {
  // Without a running engine the member keeps its initial value.
  if (auto* e = Engine::CurrentOrNull()) referenceResolution = e->Project().referenceResolution;
}

float CanvasScaler::ComputeScale() const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  if (auto* canvas = GetComponent<Canvas>();
      canvas && canvas->renderMode == RenderMode::ScreenSpaceCamera && canvas->worldCamera)
    screen = canvas->worldCamera->pixelRect().size();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blending in log space makes doubling and halving cancel out: ratios of 2 and 0.5 at a match of
  // 0.5 give 1, where a plain average would give 1.25.
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  return std::exp2(math::LerpUnclamped(logW, logH, math::Clamp01(matchWidthOrHeight)));
}

void CanvasScaler::OnEnable() {
  if (auto* c = GetComponent<Canvas>()) c->UpdateRootRect();
}

void CanvasScaler::OnDisable() {
  if (auto* c = GetComponent<Canvas>()) c->UpdateRootRect();
}

// ---------------------------------------------------------------- CanvasGroup

float CanvasGroup::EffectiveAlpha(const Transform& t) {
  // Alphas multiply on the way up, so 0.5 inside 0.5 gives 0.25. A group that ignores its parents
  // still counts its own alpha before the walk stops.
  float a = 1;
  for (const Transform* p = &t; p; p = p->parent())
    for (auto& c : p->gameObject().components())
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) {
        a *= g->alpha;
        if (g->ignoreParentGroups) return a;
      }
  return a;
}

bool CanvasGroup::AllowsInteraction(const Transform& t) {
  for (const Transform* p = &t; p; p = p->parent())
    for (auto& c : p->gameObject().components())
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) {
        // Tested before ignoreParentGroups, so a group can cut off its parents but not its own
        // refusal. With no group at all, interaction is allowed.
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) return true;
      }
  return true;
}

bool CanvasGroup::AllowsRaycasts(const Transform& t) {
  for (const Transform* p = &t; p; p = p->parent())
    for (auto& c : p->gameObject().components())
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) {
        // Same walk as AllowsInteraction, but the two flags are independent: a group can refuse
        // interaction and still block raycasts.
        if (!g->blocksRaycasts) return false;
        if (g->ignoreParentGroups) return true;
      }
  return true;
}

// ---------------------------------------------------------------- Screen

int Screen::width() { return Engine::Current().Config().screen.width; }
int Screen::height() { return Engine::Current().Config().screen.height; }
float Screen::dpi() { return Engine::Current().Config().screen.dpi; }
Rect Screen::safeArea() { return Engine::Current().Config().screen.safeArea; }
ScreenOrientation Screen::orientation() { return Engine::Current().Config().screen.orientation; }

}  // namespace engine
