#pragma once
// A scrolling view: dragging moves `content` inside `viewport` (this object's rect when unset).
//
// Content smaller than the view cannot scroll on that axis. Elastic lets the content be pulled past its edges with
// growing resistance and springs it back (elasticity: the spring's smooth time, seconds); Clamped keeps it inside;
// Unrestricted lets it go anywhere. With inertia the content keeps the release velocity, multiplied by
// decelerationRate every second. Movement runs in LateUpdate on real time, so it works while the game is paused.
//
// Normalised positions run from 0 to 1 across the scrollable range: horizontal 0 = left edge, vertical 0 = bottom
// edge and 1 = top.
#include "engine/core/messages.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  ENGINE_TYPE(ScrollRect, Behaviour, "engine.ScrollRect")
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  UiEvent<Vec2> onValueChanged;  // the normalised position, whenever content or view moved
  ENGINE_FIELDS(content, viewport, horizontal, vertical, movementType, elasticity, inertia, decelerationRate,
                onValueChanged)
 public:
  Vec2 velocity{0};  // content units per second

  RectTransform& viewRect() const;
  bool isDragging() const { return dragging_; }
  Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  void StopMovement() { velocity = Vec2(0); }

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

  void LateUpdate() override;

 protected:
  void OnDisable() override;

 private:
  struct Box {
    Vec2 min{0}, max{0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    friend bool operator==(const Box&, const Box&) = default;
  };
  void UpdateBounds() const;
  Box ContentBoundsInView() const;
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentAnchoredPosition(Vec2 p);
  void SetNormalizedPosition(float value, int axis);
  float NormalizedPosition(int axis) const;
  void UpdatePrevData();

  mutable Box viewBounds_, contentBounds_;
  Box prevViewBounds_, prevContentBounds_;
  Vec2 prevPosition_{0};
  Vec2 pointerStartLocal_{0};
  Vec2 contentStartPosition_{0};
  bool dragging_ = false;
  bool hasPrev_ = false;
};

}  // namespace engine
