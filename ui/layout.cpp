/*
 * Fits UI rectangles to the display's safe area, scales objects by depth, and runs a strip of
 * pages that follows the finger and snaps on release. The scroller keeps its position in value,
 * counted in pages; dragging and snapping change that number first and then move the strip to
 * match. A press records the start in dValue, drags measure delta against it, and the release
 * leaves both to Align(), which walks value to a whole page over the following frames.
 */
#include "ui/layout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/instantiate.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/ui/layout_group.hpp"

void SafeAreaPadding::Update() {
  const engine::ScreenOrientation now = engine::Screen::orientation();
  if (fitted_ && now == postOrientation) return;
  postOrientation = now;
  auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  if (!rect || w <= 0 || h <= 0) return;
  // Set only once the rectangle and the display size are usable, so an early frame without them is
  // tried again on the next one.
  fitted_ = true;
  const engine::Rect safe = engine::Screen::safeArea();
  rect->SetSizeDelta({0, 0});
  // With the size delta at zero the anchors alone define the rectangle. On a 1000x2000 display
  // with a safe area from y 100 to 1900 they run from (0, 0.05) to (1, 0.95).
  rect->SetAnchors({safe.x / w, safe.y / h}, {safe.xMax() / w, safe.yMax() / h});
}

void IPhoneXUIFixer::Start() {
  const engine::Rect safe = engine::Screen::safeArea();
  for (const auto& entry : _safeAreasTransform) {
    engine::RectTransform* rect = entry.Get();
    // The first empty entry ends the walk; entries after it are not fitted.
    if (!rect) break;
    engine::Canvas* canvas = rect->gameObject().GetComponentInParent<engine::Canvas>();
    if (canvas) _canvasComponent = canvas;
    engine::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    // the canvas's size in pixels; without one, the display's
    engine::Vec2 pixels(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
    // The root rectangle is measured in canvas units, so its scale turns it into pixels: 540x960
    // at scale 2 gives 1080x1920.
    if (root) {
      if (auto* rootRect = dynamic_cast<engine::RectTransform*>(&root->transform()))
        pixels = rootRect->rect().size() * rootRect->localScale().x;
    }
    if (pixels.x <= 0 || pixels.y <= 0) continue;
    const engine::Vec2 position(safe.x, safe.y);
    const engine::Vec2 size(safe.width, safe.height);
    rect->SetAnchors(position / pixels, (position + size) / pixels);
  }
}

void ScaleByPosition::Update() {
  if (!active) return;
  // Zero would divide the depth below, so it is replaced in the field itself.
  if (ZLengthMul == 0) ZLengthMul = 1;
  engine::Vec3 scale = transform().localScale();
  // Only the depth is divided, not the offset: ZOffset 2, z 10 and ZLengthMul 5 read the curve at
  // 4.
  scale.y = dependence.Evaluate(ZOffset + transform().position().z / ZLengthMul) * Mul;
  transform().SetLocalScale(scale);
}

// ---------------------------------------------------------------- scroller

engine::RectTransform* PagedSlideScroller::Viewport() const {
  // RTr is empty until Start() has run, and the public methods can be called before that.
  if (auto* r = RTr.Get()) return r;
  return dynamic_cast<engine::RectTransform*>(&transform());
}

void PagedSlideScroller::Start() {
  RTr = dynamic_cast<engine::RectTransform*>(&transform());
  SetSize();
  ColorDots(static_cast<int>(value));
}

void PagedSlideScroller::ColorDots(int active) {
  for (size_t i = 0; i < Dots.size(); ++i)
    if (engine::Image* dot = Dots[i].Get())
      dot->color = static_cast<int>(i) == active ? ActiveDotColor : InactiveDotColor;
}

// Resizes the strip, pages and grid cells from the viewport, then puts the strip back at value.
// With a viewport 400 wide and 3 pages the strip is 1200 wide, and value 1.5 places it at x -600.
void PagedSlideScroller::SetSize() {
  engine::RectTransform* viewport = Viewport();
  if (!viewport) return;
  const engine::Vec2 size = viewport->rect().size();
  const float w = size.x, h = size.y;
  if (auto* strip = Container.Get()) {
    strip->SetSizeWithCurrentAnchors(engine::Axis::Horizontal, w * static_cast<float>(Pages.size()));
    strip->SetSizeWithCurrentAnchors(engine::Axis::Vertical, h);
  }
  for (const auto& ref : Pages) {
    engine::RectTransform* page = ref.Get();
    if (!page) continue;
    page->SetSizeWithCurrentAnchors(engine::Axis::Horizontal, w);
    page->SetSizeWithCurrentAnchors(engine::Axis::Vertical, h);
    if (auto* grid = page->gameObject().GetComponent<engine::GridLayoutGroup>()) {
      const auto& pad = grid->padding;
      grid->cellSize = {(w - static_cast<float>(pad.right) - static_cast<float>(pad.left)) / CollumnsCount,
                        (h - static_cast<float>(pad.top) - static_cast<float>(pad.bottom)) / StringsCount};
    }
  }
  if (auto* strip = Container.Get()) strip->SetAnchoredPosition({-value * w, 0});
}

void PagedSlideScroller::OnPointerDown(engine::PointerEventData&) {
  down = true;
  lastClickWasDrag = false;
  dValue = value;
}

void PagedSlideScroller::OnDrag(engine::PointerEventData& data) {
  if (!down) return;
  engine::RectTransform* viewport = Viewport();
  const float w = viewport ? viewport->rect().width : 0;
  if (w <= 0) return;
  // Dragging left raises value: -100 pixels on a 400 wide viewport adds 0.25 page. It is not
  // clamped here, so the strip can be pulled past its ends until Align() picks a page in range.
  value -= data.delta.x / w;
  if (auto* strip = Container.Get()) strip->SetAnchoredPosition({-value * w, 0});
  drag = true;
  lastClickWasDrag = true;
  delta = value - dValue;
}

void PagedSlideScroller::OnPointerUp(engine::PointerEventData&) {
  down = false;
  // A snap still running would go on changing value alongside the new one.
  if (alignCor_.IsRunning()) StopRoutine(alignCor_);
  if (drag) alignCor_ = StartRoutine(Align());
  drag = false;
}

engine::Routine PagedSlideScroller::Align() {
  const float direction = std::fabs(delta) < ScrollSensitivity ? 0.0f : (delta > 0 ? 1.0f : -1.0f);
  const int last = std::max(0, static_cast<int>(Pages.size()) - 1);
  // dValue is rounded because a press can land in the middle of a snap. From page 1, a delta of
  // 0.25 with sensitivity 0.2 heads for page 2, while 0.1 returns to page 1.
  const int target = std::clamp(static_cast<int>(std::nearbyint(dValue)) + static_cast<int>(direction), 0, last);
  alignTarget_ = target;
  ColorDots(target);
  const float goal = static_cast<float>(target);
  while (value != goal) {
    const float step = engine::Time::deltaTime * AlignSpeed;
    value = value < goal ? std::min(goal, value + step) : std::max(goal, value - step);
    SetSize();
    // The last step ends the routine in the same frame instead of waiting for another.
    if (value != goal) co_await engine::Wait::NextFrame();
  }
}

// Copies the last page and dot beside the originals. The strip is not widened here; the new page
// is sized and counted in at the next SetSize().
void PagedSlideScroller::AddPage() {
  if (Pages.empty() || Dots.empty() || !Pages.back() || !Dots.back()) {
    engine::Log::Error(engine::text::Format(
        "{0} '{1}': a page is added as a copy of the last page and dot; it has none", GetType().name, Name()));
    return;
  }
  engine::RectTransform* lastPage = Pages.back().Get();
  engine::Image* lastDot = Dots.back().Get();
  engine::GameObject* page = engine::Object::Instantiate(lastPage->gameObject(), lastPage->parent(), false);
  engine::GameObject* dot = engine::Object::Instantiate(lastDot->gameObject(), lastDot->transform().parent(), false);
  Pages.emplace_back(dynamic_cast<engine::RectTransform*>(&page->transform()));
  Dots.emplace_back(dot->GetComponent<engine::Image>());
}

// With p 2, pages 0 and 1 stay; an index outside the list changes nothing. Removing from 0 leaves
// AddPage() without anything to copy.
void PagedSlideScroller::RemovePagesAt(int p) {
  if (p < 0 || static_cast<int>(Pages.size()) <= p) return;
  // from the last down to p, each object destroyed once; the lists shrink with them
  while (static_cast<int>(Dots.size()) > p) {
    if (engine::Image* dot = Dots.back().Get()) engine::Object::Destroy(&dot->gameObject());
    Dots.pop_back();
  }
  while (static_cast<int>(Pages.size()) > p) {
    if (engine::RectTransform* page = Pages.back().Get()) engine::Object::Destroy(&page->gameObject());
    Pages.pop_back();
  }
  if (p == 0) Dots.clear();
}

// The scroller needs all three events: OnDrag() ignores moves without a press, and the snap starts
// on release.
void OldSlideScrollerButton::OnPointerDown(engine::PointerEventData& data) {
  if (auto* s = scroller.Get()) s->OnPointerDown(data);
}

void OldSlideScrollerButton::OnDrag(engine::PointerEventData& data) {
  if (auto* s = scroller.Get()) s->OnDrag(data);
}

void OldSlideScrollerButton::OnPointerUp(engine::PointerEventData& data) {
  if (auto* s = scroller.Get()) s->OnPointerUp(data);
}
