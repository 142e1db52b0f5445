/*
 * Finds where UI objects stand on the screen and what a tap there would meet. World corners of a
 * rect transform go through the event camera of the object's root canvas to become screen points.
 * A hit test asks the current event system for its raycast hits, takes the first one and climbs
 * its parents to see whose subtree it belongs to. Nothing is stored between calls, so an answer
 * holds only until the UI moves.
 */
#include "ui_probe.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_utility.hpp"

namespace zolt::app::uiprobe {

// The search starts at the object itself, and a nested canvas answers with its root canvas.
engine::Canvas* CanvasOf(const engine::GameObject& go) {
  for (const engine::Transform* t = &go.transform(); t; t = t->parent())
    if (auto* canvas = t->gameObject().GetComponent<engine::Canvas>()) return canvas->rootCanvas();
  return nullptr;
}

const engine::Camera* EventCamera(const engine::GameObject& go) {
  const engine::Canvas* canvas = CanvasOf(go);
  return canvas ? canvas->eventCamera() : nullptr;
}

std::optional<ScreenRect> RectOnScreen(const engine::GameObject& go) {
  const auto* rect = dynamic_cast<const engine::RectTransform*>(&go.transform());
  if (!rect) return std::nullopt;
  const auto corners = rect->GetWorldCorners();
  const engine::Camera* camera = EventCamera(go);
  ScreenRect r;
  for (size_t i = 0; i < corners.size(); ++i) {
    const engine::Vec2 p = engine::RectTransformUtility::WorldToScreenPoint(camera, corners[i]);
    // The first corner sets both ends, so the zeros ScreenRect starts with can't stretch the
    // result: corners from (100, 200) to (300, 260) give just that, not a box reaching back to (0,
    // 0).
    r.min = i == 0 ? p : engine::Vec2(std::min(r.min.x, p.x), std::min(r.min.y, p.y));
    r.max = i == 0 ? p : engine::Vec2(std::max(r.max.x, p.x), std::max(r.max.y, p.y));
  }
  return r;
}

std::optional<engine::Vec2> ScreenCentre(const engine::GameObject& go) {
  const auto* rect = dynamic_cast<const engine::RectTransform*>(&go.transform());
  if (!rect) return std::nullopt;
  const auto corners = rect->GetWorldCorners();
  // Corners 0 and 2 are diagonal, so their midpoint is the centre even of a rotated rectangle.
  const engine::Vec3 mid = (corners[0] + corners[2]) * 0.5f;
  return engine::RectTransformUtility::WorldToScreenPoint(EventCamera(go), mid);
}

// The root counts as under itself; a null hit is under nothing.
bool IsUnder(const engine::GameObject* hit, const engine::GameObject& root) {
  for (const engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

const engine::GameObject* TopHit(engine::Vec2 screen) {
  const engine::EventSystem* events = engine::EventSystem::current();
  if (!events) return nullptr;
  engine::PointerEventData probe;
  probe.position = screen;
  std::vector<engine::RaycastResult> hits;
  events->RaycastAll(probe, hits);
  return hits.empty() ? nullptr : hits.front().gameObject.Get();
}

bool OnTop(engine::Vec2 screen, const engine::GameObject& root) {
  const engine::GameObject* hit = TopHit(screen);
  return hit && IsUnder(hit, root);
}

bool OnScreen(engine::Vec2 p) {
  // The far edges are outside: at a width of 1080, x = 1079.5 passes and x = 1080 does not.
  return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(engine::Screen::width()) &&
         p.y < static_cast<float>(engine::Screen::height());
}

}  // namespace zolt::app::uiprobe
