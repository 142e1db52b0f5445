/*
 * Places a rectangle relative to its parent's and keeps the anchored position and the transform's
 * local position in step. Pull turns a local position changed from outside into an anchored one;
 * Place goes the other way. Setters run through Change, which pulls, edits the fields, then places
 * this rect and, if the rect changed, its children. applying_ keeps Place's own writes from being
 * pulled back. Changes of the rect or the child list also mark the object for layout.
 */
#include "engine/ui/rect_transform.hpp"

#include <algorithm>

#include "engine/serial/serial.hpp"
#include "engine/ui/layout_element.hpp"
#include "ui_service.hpp"

namespace engine {

namespace {
Vec2 XY(Vec3 v) { return {v.x, v.y}; }

void MarkLayout(RectTransform& rt) {
  if (rt.IsDestroying() || rt.gameObject().IsTemplate()) return;
  auto& svc = ui::UiService::Get();
  if (!svc.Rebuilding()) svc.Mark(rt);
}
}  // namespace

RectTransform* RectTransform::parentRect() const { return dynamic_cast<RectTransform*>(parent()); }

Vec2 RectTransform::ParentSize() const {
  if (auto* p = parentRect()) return p->rect().size();
  return {0, 0};
}

// The point in the parent's space that the anchored position is measured from. With a parent from
// -100 to 100, anchors 0 and 0.5 and pivot 0.5, it lies at -100 + 200 * 0.25 = -50.
Vec2 RectTransform::AnchorReference() const {
  auto* p = parentRect();
  if (!p) return {0, 0};
  Rect pr = p->rect();
  Vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return pr.min() + pr.size() * anchor;
}

// Local space with the pivot at the origin; sizes come recursively from the parents. A parent
// width of 200, anchors 0.25 and 0.75, size delta 10 and pivot 0.5 give a width of 110 from x =
// -55.
Rect RectTransform::rect() const {
  Vec2 size = ParentSize() * (anchorMax_ - anchorMin_) + sizeDelta_;
  Vec2 pos = -pivot_ * size;
  return {pos.x, pos.y, size.x, size.y};
}

// Must run before anchoredPosition_ is read. lastLocal_ holds the local position of the last sync,
// so a difference means the transform was moved directly.
void RectTransform::Pull() const {
  if (applying_) return;
  Vec2 lp = XY(localPosition());
  if (parent() != syncedParent_) {
    syncedParent_ = parent();
    if (lp == lastLocal_) {
      // Moved under another parent with its local pose kept: the anchored position stays.
      const_cast<RectTransform*>(this)->Place();
      return;
    }
  }
  if (lp != lastLocal_) {
    anchoredPosition_ = lp - AnchorReference();
    lastLocal_ = lp;
  }
}

void RectTransform::Place() {
  Vec2 want = AnchorReference() + anchoredPosition_;
  Vec3 lp = localPosition();
  syncedParent_ = parent();
  // Recorded here so that the next Pull sees no difference and leaves the anchored position alone.
  lastLocal_ = want;
  if (XY(lp) != want) {
    applying_ = true;
    SetLocalPosition({want.x, want.y, lp.z});
    applying_ = false;
  }
  // Keep the world matrix fresh: the core reports changes only of clean transforms, and moves made through the
  // Transform API must reach Pull.
  localToWorldMatrix();
  // A stretched rect also changes size when it moves to another parent: its children were placed in the old frame.
  if (rect() != childrenFrame_) {
    PlaceChildren();
    MarkLayout(*this);
  }
}

void RectTransform::PlaceChildren() {
  childrenFrame_ = rect();
  for (Transform* c : children()) {
    auto* r = dynamic_cast<RectTransform*>(c);
    if (!r) continue;
    r->Place();
    // A child stretched between its anchors changed size with this rect, and so did its own children's frame.
    if (r->anchorMin_ != r->anchorMax_) {
      r->PlaceChildren();
      MarkLayout(*r);
    }
  }
}

template <class F>
void RectTransform::Change(F&& f) {
  // Moves made through the Transform API are taken over first, for the children too, while the old
  // frame still holds; otherwise Place would overwrite them or they would be measured against the
  // new rect.
  Pull();
  for (Transform* c : children())
    if (auto* r = dynamic_cast<RectTransform*>(c)) r->Pull();
  Rect before = rect();
  f();
  Place();
  if (rect() != before) {
    PlaceChildren();
    MarkLayout(*this);
  }
}

Vec2 RectTransform::anchoredPosition() const {
  Pull();
  return anchoredPosition_;
}

Vec3 RectTransform::anchoredPosition3D() const {
  Pull();
  return {anchoredPosition_.x, anchoredPosition_.y, localPosition().z};
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vec2(1) - pivot_); }

void RectTransform::SetAnchorMin(Vec2 v) {
  Change([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vec2 v) {
  Change([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  Change([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  Change([&] { anchoredPosition_ = v; });
}
void RectTransform::SetAnchoredPosition3D(Vec3 v) {
  Change([&] { anchoredPosition_ = XY(v); });
  Vec3 lp = localPosition();
  if (lp.z != v.z) SetLocalPosition({lp.x, lp.y, v.z});
}
void RectTransform::SetSizeDelta(Vec2 v) {
  Change([&] { sizeDelta_ = v; });
}
void RectTransform::SetPivot(Vec2 v) {
  Change([&] { pivot_ = v; });
}

void RectTransform::SetOffsetMin(Vec2 v) {
  Change([&] {
    // The upper corner stays where it is. With pivot 0.5, size 100 and position 0, setting -30
    // gives an offset of 20, so the size becomes 80 and the position 10: the edges are then -30
    // and 50.
    Vec2 offset = v - (anchoredPosition_ - sizeDelta_ * pivot_);
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (Vec2(1) - pivot_);
  });
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Change([&] {
    Vec2 offset = v - (anchoredPosition_ + sizeDelta_ * (Vec2(1) - pivot_));
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
  });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int a = static_cast<int>(axis);
  // Solves the size formula of rect() for sizeDelta_: a size of 150 between anchors 0.25 and 0.75
  // of a 200 wide parent needs 150 - 100 = 50.
  Change([&] { sizeDelta_[a] = size - ParentSize()[a] * (anchorMax_[a] - anchorMin_[a]); });
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
  int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
  bool end = edge == RectEdge::Top || edge == RectEdge::Right;
  Change([&] {
    // Both anchors go to the same edge, so the size delta is the size itself. For the right edge
    // with inset 10, size 100 and pivot 0.5, the position is -10 - 50 = -60.
    float anchor = end ? 1.0f : 0.0f;
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    anchoredPosition_[axis] = end ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
  });
}

std::array<Vec3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vec3(r.xMin(), r.yMin(), 0), Vec3(r.xMin(), r.yMax(), 0), Vec3(r.xMax(), r.yMax(), 0),
          Vec3(r.xMax(), r.yMin(), 0)};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  // Pull may place the rect anew after a change of parent, so it has to come before the corners
  // are transformed.
  Pull();
  auto c = GetLocalCorners();
  for (auto& p : c) p = TransformPoint(p);
  return c;
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  auto c = GetWorldCorners();
  for (int i = 0; i < 4; ++i) out[i] = c[static_cast<size_t>(i)];
}

void RectTransform::OnTransformChanged() {
  if (!applying_) {
    // Children just attached keep their anchored positions in their new parent's frame. This runs before the core
    // applies a kept world pose, so that case ends in Pull deriving the anchored position from it.
    for (Transform* c : children())
      if (auto* r = dynamic_cast<RectTransform*>(c); r && r->syncedParent_ != this) r->Place();
    Pull();
  }
  const auto& kids = children();
  if (!std::equal(kids.begin(), kids.end(), laidOutChildren_.begin(), laidOutChildren_.end())) {
    laidOutChildren_.assign(kids.begin(), kids.end());
    MarkLayout(*this);
  }
  localToWorldMatrix();
}

void RectTransform::OnEnable() { MarkLayout(*this); }
void RectTransform::OnDisable() { MarkLayout(*this); }

void RectTransform::WriteFields(json& out, WriteContext& ctx) const {
  Transform::WriteFields(out, ctx);
  Pull();
  WriteField(out, "anchorMin", anchorMin_, ctx);
  WriteField(out, "anchorMax", anchorMax_, ctx);
  WriteField(out, "anchoredPosition", anchoredPosition_, ctx);
  WriteField(out, "sizeDelta", sizeDelta_, ctx);
  WriteField(out, "pivot", pivot_, ctx);
}

void RectTransform::ReadFields(const json& in, ReadContext& ctx) {
  Transform::ReadFields(in, ctx);
  ReadField(in, "anchorMin", anchorMin_, ctx);
  ReadField(in, "anchorMax", anchorMax_, ctx);
  ReadField(in, "sizeDelta", sizeDelta_, ctx);
  ReadField(in, "pivot", pivot_, ctx);
  syncedParent_ = parent();
  // An explicit anchored position wins over the local one. With only a local position, the
  // anchored one is derived from it, which needs the anchors and pivot read above.
  if (in.is_object() && in.contains("anchoredPosition")) {
    ReadField(in, "anchoredPosition", anchoredPosition_, ctx);
  } else if (in.is_object() && in.contains("p")) {
    Vec2 lp = XY(localPosition());
    anchoredPosition_ = lp - AnchorReference();
  }
  Place();
  PlaceChildren();
}

namespace ui {
GameObject* NewObject(std::string name, Transform* parent) {
  GameObject* go = GameObject::CreateWithTransform(std::move(name), "engine.RectTransform", parent);
  if (!dynamic_cast<RectTransform*>(&go->transform()))
    throw std::runtime_error("engine.RectTransform is not registered");
  // Computing the matrix leaves the new transform clean, so that its first change gets reported.
  static_cast<RectTransform&>(go->transform()).localToWorldMatrix();
  return go;
}
}  // namespace ui

}  // namespace engine
