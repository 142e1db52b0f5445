#pragma once
// RectTransform: a Transform laid out against its parent's rectangle.
//
// Its anchors (normalised points of the parent's rect), pivot, anchored position and size delta decide both its own
// rectangle and its local position: the pivot sits at anchoredPosition from the anchor reference point (the point of
// the anchor rectangle at the pivot's fraction), and the size is the anchor rectangle's size plus sizeDelta. When the
// parent's rectangle changes, children keep their anchored positions and move or stretch with their anchors.
// Moving it through the Transform API (SetLocalPosition, SetPosition, SetParent keeping the world pose) updates the
// anchored position instead. Reparenting without keeping the world pose keeps the anchored position.
//
// Scene files give the layout in a "rect" object: anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot.
#include <array>
#include <string>
#include <vector>

#include "engine/core/gameobject.hpp"

namespace engine {

enum class Axis { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

class RectTransform : public Transform {
  ENGINE_TYPE(RectTransform, Transform, "engine.RectTransform")
 public:
  RectTransform() = default;

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 anchoredPosition() const;
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 pivot() const { return pivot_; }
  // The lower-left and upper-right corners relative to the anchors' corners.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  Vec3 anchoredPosition3D() const;

  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetAnchoredPosition(Vec2 v);
  void SetAnchoredPosition3D(Vec3 v);
  void SetSizeDelta(Vec2 v);
  void SetPivot(Vec2 v);  // keeps the anchored position, so the rectangle moves around the pivot
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // The rectangle in local space: position -pivot × size, size = parent size × (anchorMax − anchorMin) + sizeDelta.
  Rect rect() const;
  // Corners in local or world space, clockwise from the bottom left: bottom left, top left, top right, bottom right.
  std::array<Vec3, 4> GetLocalCorners() const;
  std::array<Vec3, 4> GetWorldCorners() const;
  void GetWorldCorners(Vec3 out[4]) const;

  // Sets the size along an axis, measured with the current anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one parent edge and places the rect `inset` from it with the given size (what layout groups do).
  void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

  // The parent's rectangle size, or zero when the parent is not a RectTransform.
  Vec2 ParentSize() const;
  RectTransform* parentRect() const;

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformChanged() override;

 private:
  Vec2 AnchorReference() const;
  // Brings anchoredPosition_ up to date with moves made through the Transform API.
  void Pull() const;
  // Writes the local position from the layout values; re-places children when this rectangle changed.
  void Place();
  void PlaceChildren();
  // Runs a change of layout values: Pull first, then change, then Place and tell the layout system.
  template <class F>
  void Change(F&& f);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  mutable Vec2 anchoredPosition_{0, 0};
  Vec2 sizeDelta_{100, 100};
  Vec2 pivot_{0.5f, 0.5f};

  // What the local position was when last written or read, and under which parent.
  mutable Vec2 lastLocal_{0, 0};
  mutable const Transform* syncedParent_ = nullptr;
  Rect childrenFrame_{-50, -50, 100, 100};  // the rect the children were last placed in (the default layout's)
  bool applying_ = false;
  std::vector<const Transform*> laidOutChildren_;  // the children as last seen, to notice adds, removes and reorders
};

namespace ui {
// A new object with a RectTransform, as a child of parent when given (default layout values: centred, 100 × 100).
GameObject* NewObject(std::string name, Transform* parent = nullptr);
}  // namespace ui

}  // namespace engine
