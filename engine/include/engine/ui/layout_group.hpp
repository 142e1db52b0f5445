#pragma once
// Layout groups arrange their active children (those without LayoutElement.ignoreLayout) and report their own
// sizes; ContentSizeFitter sizes its own rect from those sizes. A rebuild computes minimum, preferred and flexible
// sizes bottom-up and sets rects top-down, widths before heights, so a wrapped text's height follows its width.
//
// Horizontal and vertical groups place children in a row or column from the padding's start edge, spacing apart.
// With childControlWidth/Height they set the children's sizes: between minimum and preferred as space allows, and
// flexible children share what is left (childForceExpand makes every child at least flexible 1). Without it the
// children keep their sizes and only move. Space left over is distributed by childAlignment.
//
// The grid places cells of cellSize, spacing apart, from startCorner along startAxis; the constraint fixes the
// column or row count, else as many fit the rect's width as possible.
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/ui/layout_element.hpp"

namespace engine {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  ENGINE_STRUCT_FIELDS(left, right, top, bottom)
};

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutGroup {
  ENGINE_TYPE(LayoutGroup, Behaviour, "engine.LayoutGroup")
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  ENGINE_FIELDS(padding, childAlignment)
 public:
  RectTransform& rectTransform() const;
  // The children this group arranges, as of the last width pass.
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

  void CalculateLayoutInputHorizontal() override;  // collects the children
  float LayoutValue(LayoutProperty p) const override;
  uint64_t LayoutInputHash() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  virtual void HashInputs(ui::detail::LayoutHash& h) const;
  void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
  float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
  float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
  float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
  // Where content of the given size starts along the axis, after padding and alignment.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float GetAlignmentOnAxis(int axis) const;
  void SetChildAlongAxis(RectTransform& child, int axis, float pos);
  void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);

  std::vector<RectTransform*> rectChildren_;

 private:
  Vec2 totalMin_{0}, totalPreferred_{0}, totalFlexible_{0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  ENGINE_TYPE(HorizontalOrVerticalLayoutGroup, LayoutGroup, "engine.HorizontalOrVerticalLayoutGroup")
 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool reverseArrangement = false;
  ENGINE_FIELDS(spacing, childForceExpandWidth, childForceExpandHeight, childControlWidth, childControlHeight,
                reverseArrangement)

 protected:
  void HashInputs(ui::detail::LayoutHash& h) const override;
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void GetChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min,
                     float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_TYPE(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup, "engine.HorizontalLayoutGroup")
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_TYPE(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup, "engine.VerticalLayoutGroup")
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

enum class GridCorner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
enum class GridAxis { Horizontal = 0, Vertical = 1 };
enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

class GridLayoutGroup : public LayoutGroup {
  ENGINE_TYPE(GridLayoutGroup, LayoutGroup, "engine.GridLayoutGroup")
 public:
  GridCorner startCorner = GridCorner::UpperLeft;
  GridAxis startAxis = GridAxis::Horizontal;
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;  // at least 1
  ENGINE_FIELDS(startCorner, startAxis, cellSize, spacing, constraint, constraintCount)
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  void HashInputs(ui::detail::LayoutHash& h) const override;

 private:
  void SetCellsAlongAxis(int axis);
};

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

class ContentSizeFitter : public Behaviour, public ILayoutSelfController {
  ENGINE_TYPE(ContentSizeFitter, Behaviour, "engine.ContentSizeFitter")
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  ENGINE_FIELDS(horizontalFit, verticalFit)
 public:
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  uint64_t LayoutInputHash() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Fit(int axis);
};

}  // namespace engine
