/*
 * Scrolls a content rect behind a view rect by drag, inertia or a normalized position.
 * UpdateBounds measures both in the view's local space and caches the boxes; CalculateOffset reads
 * that cache to tell how far the content must shift to cover the view again, so the bounds have to
 * be fresh before it is called. The drag handlers move the content directly, while LateUpdate adds
 * inertia, springs back from the edges, samples the drag velocity and reports changes through
 * onValueChanged.
 */
#include "engine/ui/scroll_rect.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/time.hpp"
#include "engine/ui/rect_utility.hpp"
#include "ui_service.hpp"

namespace engine {

namespace {
// Resistance of an elastic edge: the further the content is pulled past it, the less it follows.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result levels off towards viewSize: 100 past the edge of a 200 view gives (1 - 1 / 1.275)
  // * 200, about 43.
  return (1 - (1 / ((std::abs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * math::Sign(overStretching);
}
}  // namespace

RectTransform& ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.Get()) return *v;
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) throw std::runtime_error("ScrollRect on " + gameObject().Name() + " needs a RectTransform");
  return *rt;
}

ScrollRect::Box ScrollRect::ContentBoundsInView() const {
  Mat4 toView = viewRect().worldToLocalMatrix();
  Box b{Vec2(std::numeric_limits<float>::max()), Vec2(std::numeric_limits<float>::lowest())};
  for (const Vec3& corner : content->GetWorldCorners()) {
    Vec3 p = math::MultiplyPoint3x4(toView, corner);
    b.min = glm::min(b.min, Vec2(p.x, p.y));
    b.max = glm::max(b.max, Vec2(p.x, p.y));
  }
  return b;
}

void ScrollRect::UpdateBounds() const {
  Rect vr = viewRect().rect();
  viewBounds_ = {vr.min(), vr.max()};
  if (!content) {
    contentBounds_ = {};
    return;
  }
  Box cb = ContentBoundsInView();
  Vec2 size = cb.size(), pos = cb.center(), pivot = content->pivot();
  // Content smaller than the view counts as exactly as large, grown away from its pivot: it cannot scroll.
  Vec2 excess = viewBounds_.size() - size;
  for (int a = 0; a < 2; ++a)
    if (excess[a] > 0) {
      // Keeps the pivot's side in place. Content from -10 to 50 in a view of 100 with pivot 1 has
      // its centre at 20 and an excess of 40, so the centre moves to 0 and the box becomes -50 to
      // 50.
      pos[a] -= excess[a] * (pivot[a] - 0.5f);
      size[a] = viewBounds_.size()[a];
    }
  contentBounds_ = {pos - size * 0.5f, pos + size * 0.5f};
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset(0);
  if (movementType == MovementType::Unrestricted) return offset;
  // With a view from 0 to 100 and content from -20 to 150, a delta of 30 leaves a gap of 10 on the
  // left, so the offset is -10.
  Vec2 min = contentBounds_.min + delta, max = contentBounds_.max + delta;
  if (horizontal) {
    float maxOffset = viewBounds_.max.x - max.x, minOffset = viewBounds_.min.x - min.x;
    if (minOffset < -0.001f)
      offset.x = minOffset;
    else if (maxOffset > 0.001f)
      offset.x = maxOffset;
  }
  if (vertical) {
    float maxOffset = viewBounds_.max.y - max.y, minOffset = viewBounds_.min.y - min.y;
    if (maxOffset > 0.001f)
      offset.y = maxOffset;
    else if (minOffset < -0.001f)
      offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
  Vec2 now = content->anchoredPosition();
  if (!horizontal) p.x = now.x;
  if (!vertical) p.y = now.y;
  if (p != now) {
    content->SetAnchoredPosition(p);
    UpdateBounds();
  }
}

float ScrollRect::NormalizedPosition(int axis) const {
  UpdateBounds();
  float cs = contentBounds_.size()[axis], vs = viewBounds_.size()[axis];
  // Content that fits has nothing to scroll, and the division below would be by zero or close to
  // it.
  if (cs <= vs || math::Approximately(cs, vs)) return viewBounds_.min[axis] > contentBounds_.min[axis] ? 1.0f : 0.0f;
  // 0 is the left or bottom end: content of 300 starting at -50 in a view from 0 to 100 gives 50 /
  // 200 = 0.25.
  return (viewBounds_.min[axis] - contentBounds_.min[axis]) / (cs - vs);
}

float ScrollRect::horizontalNormalizedPosition() const { return NormalizedPosition(0); }
float ScrollRect::verticalNormalizedPosition() const { return NormalizedPosition(1); }

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  SetNormalizedPosition(p.x, 0);
  SetNormalizedPosition(p.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  if (!content) return;
  // Content filled in this frame must be laid out before it can be measured.
  ui::UiService::Get().UpdateLayout();
  UpdateBounds();
  float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
  // Inverse of NormalizedPosition: a value of 0.25 with 200 hidden puts the content's minimum 50
  // below the view's. The value is not clamped, so one outside 0 to 1 goes past the edge.
  float contentMin = viewBounds_.min[axis] - value * hidden;
  Vec3 lp = content->localPosition();
  float target = lp[axis] + contentMin - contentBounds_.min[axis];
  if (std::abs(lp[axis] - target) > 0.01f) {
    lp[axis] = target;
    content->SetLocalPosition(lp);
    // Leftover speed would carry the content away from the position just set.
    velocity[axis] = 0;
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = Vec2(0); }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (!isActiveAndEnabled()) return;
  UpdateBounds();
  pointerStartLocal_ = Vec2(0);
  RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), data.position, data.pressEventCamera(),
                                                           pointerStartLocal_);
  contentStartPosition_ = content ? content->anchoredPosition() : Vec2(0);
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || !isActiveAndEnabled() || !content) return;
  Vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), data.position, data.pressEventCamera(),
                                                                local))
    return;
  UpdateBounds();
  // Measured from the start of the drag, not added up event by event, so elastic damping and
  // rounding do not pile up.
  Vec2 position = contentStartPosition_ + (local - pointerStartLocal_);
  Vec2 offset = CalculateOffset(position - content->anchoredPosition());
  // This brings the content back to the edge; the elastic case then lets it pass by the damped
  // share, about 43 for a pull of 100 in a view of 200.
  position += offset;
  if (movementType == MovementType::Elastic)
    for (int a = 0; a < 2; ++a)
      if (offset[a] != 0) position[a] -= RubberDelta(offset[a], viewBounds_.size()[a]);
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = Vec2(0);
}

void ScrollRect::UpdatePrevData() {
  prevPosition_ = content ? content->anchoredPosition() : Vec2(0);
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
  hasPrev_ = true;
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  UpdateBounds();
  const float dt = Time::unscaledDeltaTime;
  Vec2 offset = CalculateOffset(Vec2(0));
  if (dt > 0) {
    if (!dragging_ && (offset != Vec2(0) || velocity != Vec2(0))) {
      Vec2 start = content->anchoredPosition();
      Vec2 position = start;
      for (int a = 0; a < 2; ++a) {
        if (movementType == MovementType::Elastic && offset[a] != 0) {
          float speed = velocity[a];
          position[a] = math::SmoothDamp(start[a], start[a] + offset[a], speed, elasticity,
                                         std::numeric_limits<float>::infinity(), dt);
          if (std::abs(speed) < 1) speed = 0;
          velocity[a] = speed;
        } else if (inertia) {
          // The rate is the share of speed left after one second, whatever the frame rate: at 0.1,
          // a speed of 1000 becomes 100 after a second.
          velocity[a] *= std::pow(decelerationRate, dt);
          if (std::abs(velocity[a]) < 1) velocity[a] = 0;
          position[a] += velocity[a] * dt;
        } else {
          velocity[a] = 0;
        }
      }
      // The cached bounds still describe the start position, so the delta is taken from there.
      if (movementType == MovementType::Clamped) position += CalculateOffset(position - start);
      SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia) {
      Vec2 newVelocity = (content->anchoredPosition() - prevPosition_) / dt;
      velocity = math::Lerp(velocity, newVelocity, dt * 10);
    }
  }
  if (!hasPrev_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
      content->anchoredPosition() != prevPosition_) {
    // The snapshot is taken before the callback, so a move made by a listener differs from it and
    // is reported in the next LateUpdate.
    UpdatePrevData();
    onValueChanged.Invoke(normalizedPosition());
  }
}

}  // namespace engine
