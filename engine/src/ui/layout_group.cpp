/*
 * Measures and places the children of row, column and grid groups, and fits an object to its own
 * content. The horizontal input step must come first, because it gathers rectChildren_, which the
 * later steps of the same group reuse. The calculate steps store minimum, preferred and flexible
 * totals per axis; the set steps read them back, or work from cell sizes in a grid, to position
 * children. Widths should be settled before the vertical input step, as a flexible grid derives
 * its row count from its current width.
 */
#include "engine/ui/layout_group.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
// One live component asking to be ignored is enough, whatever the others say.
bool IgnoredByLayout(const RectTransform& rt) {
  for (auto& c : rt.gameObject().components())
    if (auto* i = dynamic_cast<ILayoutIgnorer*>(c.get()); i && !c->IsDestroying() && i->IgnoresLayout()) return true;
  return false;
}
}  // namespace

// ---------------------------------------------------------------- LayoutGroup

RectTransform& LayoutGroup::rectTransform() const {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) throw std::runtime_error(GetType().name + " on " + gameObject().Name() + " needs a RectTransform");
  return *rt;
}

// Rebuilds the child list from scratch. Inactive, dying and ignored children are left out, so they
// take up neither space nor spacing. The raw pointers do not keep the children alive.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  rectChildren_.clear();
  for (Transform* c : transform().children()) {
    auto* rt = dynamic_cast<RectTransform*>(c);
    if (!rt || !rt->gameObject().activeInHierarchy() || rt->IsDestroying() || IgnoredByLayout(*rt)) continue;
    rectChildren_.push_back(rt);
  }
}

// Returns the totals from the last calculate step and computes nothing itself, so the values are
// only as fresh as that step.
float LayoutGroup::LayoutValue(LayoutProperty p) const {
  switch (p) {
    case LayoutProperty::MinWidth:
      return totalMin_.x;
    case LayoutProperty::PreferredWidth:
      return totalPreferred_.x;
    case LayoutProperty::FlexibleWidth:
      return totalFlexible_.x;
    case LayoutProperty::MinHeight:
      return totalMin_.y;
    case LayoutProperty::PreferredHeight:
      return totalPreferred_.y;
    case LayoutProperty::FlexibleHeight:
      return totalFlexible_.y;
  }
  return -1;
}

// Derived groups extend this and call the base version first, so LayoutInputHash covers their own
// settings without being overridden.
void LayoutGroup::HashInputs(ui::detail::LayoutHash& h) const {
  h.Add(padding.left).Add(padding.right).Add(padding.top).Add(padding.bottom).Add(static_cast<int>(childAlignment));
}

uint64_t LayoutGroup::LayoutInputHash() const {
  ui::detail::LayoutHash h;
  HashInputs(h);
  return h.h;
}

void LayoutGroup::OnEnable() { ui::detail::WatchLayoutInput(*this, *this); }
void LayoutGroup::OnDisable() { ui::detail::UnwatchLayoutInput(*this); }

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
  totalMin_[axis] = min;
  totalPreferred_[axis] = preferred;
  totalFlexible_[axis] = flexible;
}

// Reads the alignment as a row-major 3 by 3 table. Value 5 gives 5 % 3 = 2, so 1.0 (far right),
// and 5 / 3 = 1, so 0.5 (middle).
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  int a = static_cast<int>(childAlignment);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Where content must start to be aligned within the padding. With width 200, padding 10 on both
// sides and content of 100, the surplus is 80, and centering starts at 10 + 40 = 50. Content that
// is too large makes the surplus negative, so centered content sticks out on both sides.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  float required =
      requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  float available = rectTransform().rect().size()[axis];
  float surplus = available - required;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

// Moves the child but keeps its size. Positions count from the left or top edge, so larger values
// go right or down.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectEdge::Left : RectEdge::Top, pos, child.sizeDelta()[axis]);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectEdge::Left : RectEdge::Top, pos, size);
}

// ---------------------------------------------------------------- horizontal and vertical

void HorizontalOrVerticalLayoutGroup::HashInputs(ui::detail::LayoutHash& h) const {
  LayoutGroup::HashInputs(h);
  h.Add(spacing).Add(childForceExpandWidth).Add(childForceExpandHeight).Add(childControlWidth).Add(childControlHeight);
  h.Add(reverseArrangement);
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
  // A child whose size is not controlled is rigid: its current size serves as both minimum and
  // preferred.
  if (!controlSize) {
    min = preferred = child.sizeDelta()[axis];
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Forced expansion gives each child at least one share of the spare space; a larger flexible
  // value is kept.
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

// Adds up the children along the group's direction and takes the largest across it. Three children
// with a minimum of 50, spacing 10 and total padding 20 need 20 + 3 * 60 - 10 = 190 along the
// direction, but only 70 across it.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  float padding = static_cast<float>(axis == 0 ? this->padding.horizontal() : this->padding.vertical());
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
  // True when the axis is not the one children are lined up on: height for a row, width for a
  // column.
  bool alongOtherAxis = isVertical ^ (axis == 1);
  for (RectTransform* child : rectChildren_) {
    float min, preferred, flexible;
    GetChildSizes(*child, axis, control, expand, min, preferred, flexible);
    if (alongOtherAxis) {
      totalMin = std::max(min + padding, totalMin);
      totalPreferred = std::max(preferred + padding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  // The loop adds a gap after each child, so one is taken back. An empty group added none.
  if (!alongOtherAxis && !rectChildren_.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Places the children from the totals stored by CalcAlongAxis, so that step must have run for this
// axis. Across the direction each child is placed on its own; along it they share the space and
// follow one another.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  float size = rectTransform().rect().size()[axis];
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float alignment = GetAlignmentOnAxis(axis);
  bool alongOtherAxis = isVertical ^ (axis == 1);
  size_t n = rectChildren_.size();
  // Reversal only changes the order of placement; rectChildren_ itself stays as it is.
  auto childAt = [&](size_t i) -> RectTransform& { return *rectChildren_[reverseArrangement ? n - 1 - i : i]; };
  if (alongOtherAxis) {
    float inner = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    for (size_t i = 0; i < n; ++i) {
      RectTransform& child = childAt(i);
      float min, preferred, flexible;
      GetChildSizes(child, axis, control, expand, min, preferred, flexible);
      // Clamp as "at least min, else at most max", which also holds when min exceeds max.
      float hi = flexible > 0 ? size : preferred;
      float required = inner < min ? min : (inner > hi ? hi : inner);
      float start = GetStartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(child, axis, start, required);
      } else {
        // The child keeps its own size, so it is aligned inside the slot it would have filled.
        float offsetInCell = (required - child.sizeDelta()[axis]) * alignment;
        SetChildAlongAxis(child, axis, start + offsetInCell);
      }
    }
    return;
  }
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  // Size added per flexible unit. A surplus of 60 over a flexible total of 3 gives 20 each.
  float itemFlexibleMultiplier = 0;
  float surplus = size - GetTotalPreferredSize(axis);
  if (surplus > 0) {
    // Nobody can take the surplus, so the children are aligned as one block. The stored total
    // includes padding, which is subtracted here because GetStartOffset adds it again.
    if (GetTotalFlexibleSize(axis) == 0)
      pos = GetStartOffset(axis, GetTotalPreferredSize(axis) -
                                     static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
    else if (GetTotalFlexibleSize(axis) > 0)
      itemFlexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
  }
  float minMaxLerp = 0;
  // Shows how far the group is between its minimum and preferred size. At size 150 between 100 and
  // 200 it is 0.5, so a child with minimum 40 and preferred 80 gets 60. The test avoids dividing
  // by zero when both totals are equal.
  if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
    minMaxLerp = math::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
  for (size_t i = 0; i < n; ++i) {
    RectTransform& child = childAt(i);
    float min, preferred, flexible;
    GetChildSizes(child, axis, control, expand, min, preferred, flexible);
    float childSize = math::LerpUnclamped(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
    if (control) {
      SetChildAlongAxis(child, axis, pos, childSize);
    } else {
      float offsetInCell = (childSize - child.sizeDelta()[axis]) * alignment;
      SetChildAlongAxis(child, axis, pos + offsetInCell);
    }
    // Advances by the slot size even if the child kept another size, so the slots stay evenly
    // spaced.
    pos += childSize + spacing;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // Must run first: it fills the child list that CalcAlongAxis measures.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
// The child list from the horizontal step is reused as it stands.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

// Same steps as the horizontal group; the true flag swaps which axis is summed and which takes the
// maximum.
void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---------------------------------------------------------------- grid

void GridLayoutGroup::HashInputs(ui::detail::LayoutHash& h) const {
  LayoutGroup::HashInputs(h);
  h.Add(static_cast<int>(startCorner)).Add(static_cast<int>(startAxis)).Add(cellSize.x).Add(cellSize.y);
  h.Add(spacing.x).Add(spacing.y).Add(static_cast<int>(constraint)).Add(constraintCount);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  int n = static_cast<int>(rectChildren_.size());
  // Keeps a count of zero or less from becoming a divisor.
  int count = std::max(1, constraintCount);
  int minColumns = 0, preferredColumns = 0;
  if (constraint == GridConstraint::FixedColumnCount) {
    minColumns = preferredColumns = count;
  } else if (constraint == GridConstraint::FixedRowCount) {
    // Division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
    minColumns = preferredColumns = (n + count - 1) / count;
  } else {
    // A flexible grid can shrink to one column but prefers a near square: 7 children give a root
    // of about 2.65, so 3 columns.
    minColumns = 1;
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  }
  float pad = static_cast<float>(padding.horizontal());
  // The last column has no gap after it, so one spacing is removed. Three columns of 100 with
  // spacing 10 and padding 20 need 20 + 330 - 10 = 340. The -1 leaves the flexible size without a
  // value.
  SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                        pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int n = static_cast<int>(rectChildren_.size());
  int count = std::max(1, constraintCount);
  int minRows = 0;
  if (constraint == GridConstraint::FixedColumnCount) {
    minRows = (n + count - 1) / count;
  } else if (constraint == GridConstraint::FixedRowCount) {
    minRows = count;
  } else {
    // Uses the width the rect has now, so the row count is right only once the width has been
    // applied.
    float width = rectTransform().rect().width;
    // One spacing is added because n cells have only n - 1 gaps: a width of 320 fits (320 + 10) /
    // 110 = 3 cells of 100. The extra 0.001 keeps rounding errors from losing a cell that just
    // fits.
    int cellCountX = std::max(
        1, static_cast<int>(std::floor((width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                                       (cellSize.x + spacing.x))));
    minRows = (n + cellCountX - 1) / cellCountX;
  }
  float space =
      static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
  // Minimum and preferred height are equal, since the row count is already fixed at this point.
  SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  int n = static_cast<int>(rectChildren_.size());
  if (axis == 0) {
    // The width pass sizes the cells; positions need the height pass's sizes.
    for (RectTransform* child : rectChildren_) {
      // Both anchors go to the parent's top left corner, which makes sizeDelta the actual cell
      // size.
      child->SetAnchors({0, 1}, {0, 1});
      child->SetSizeDelta(cellSize);
    }
    return;
  }
  Vec2 size = rectTransform().rect().size();
  int count = std::max(1, constraintCount);
  int cellCountX = 1, cellCountY = 1;
  auto fit = [&](float avail, int pad, float cell, float gap) {
    if (cell + gap <= 0) return INT_MAX;
    return std::max(1, static_cast<int>(std::floor((avail - static_cast<float>(pad) + gap + 0.001f) / (cell + gap))));
  };
  if (constraint == GridConstraint::FixedColumnCount) {
    cellCountX = count;
    // With fewer children than columns a single row is enough, so the count stays 1.
    if (n > cellCountX) cellCountY = (n + cellCountX - 1) / cellCountX;
  } else if (constraint == GridConstraint::FixedRowCount) {
    cellCountY = count;
    if (n > cellCountY) cellCountX = (n + cellCountY - 1) / cellCountY;
  } else {
    cellCountX = fit(size.x, padding.horizontal(), cellSize.x, spacing.x);
    cellCountY = fit(size.y, padding.vertical(), cellSize.y, spacing.y);
  }
  // The corner value holds two choices: the remainder picks left or right, the quotient top or
  // bottom. Value 3 therefore means right and bottom.
  int cornerX = static_cast<int>(startCorner) % 2;
  int cornerY = static_cast<int>(startCorner) / 2;
  int cellsPerMainAxis, actualX, actualY;
  auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };
  if (startAxis == GridAxis::Horizontal) {
    cellsPerMainAxis = cellCountX;
    // Counts only cells in use, so alignment works on the real content. With room for 5 columns
    // but 3 children, actualX is 3 and the block is centered as three cells.
    actualX = std::clamp(cellCountX, 1, std::max(1, n));
    actualY = std::clamp(cellCountY, 1, std::max(1, ceilDiv(n, cellsPerMainAxis)));
  } else {
    cellsPerMainAxis = cellCountY;
    actualY = std::clamp(cellCountY, 1, std::max(1, n));
    actualX = std::clamp(cellCountX, 1, std::max(1, ceilDiv(n, cellsPerMainAxis)));
  }
  Vec2 required(static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
  Vec2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
  for (int i = 0; i < n; ++i) {
    int posX, posY;
    if (startAxis == GridAxis::Horizontal) {
      // The main axis fills first. With 3 cells per row, child 4 lands at column 1, row 1.
      posX = i % cellsPerMainAxis;
      posY = i / cellsPerMainAxis;
    } else {
      posX = i / cellsPerMainAxis;
      posY = i % cellsPerMainAxis;
    }
    // Mirrors the index within the used cells: of 3 columns, 0 becomes 2.
    if (cornerX == 1) posX = actualX - 1 - posX;
    if (cornerY == 1) posY = actualY - 1 - posY;
    RectTransform& child = *rectChildren_[static_cast<size_t>(i)];
    // Both axes are placed here in the vertical pass, because the start offsets need the final
    // width and height.
    SetChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(posX), cellSize.x);
    SetChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(posY), cellSize.y);
  }
}

// ---------------------------------------------------------------- ContentSizeFitter

void ContentSizeFitter::Fit(int axis) {
  FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  // An unconstrained axis is left untouched, so its size can be set elsewhere.
  if (mode == FitMode::Unconstrained) return;
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return;
  float size =
      mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
  rt->SetSizeWithCurrentAnchors(axis == 0 ? Axis::Horizontal : Axis::Vertical, size);
}

void ContentSizeFitter::SetLayoutHorizontal() { Fit(0); }
void ContentSizeFitter::SetLayoutVertical() { Fit(1); }

uint64_t ContentSizeFitter::LayoutInputHash() const {
  ui::detail::LayoutHash h;
  h.Add(static_cast<int>(horizontalFit)).Add(static_cast<int>(verticalFit));
  return h.h;
}

void ContentSizeFitter::OnEnable() { ui::detail::WatchLayoutInput(*this, *this); }
void ContentSizeFitter::OnDisable() { ui::detail::UnwatchLayoutInput(*this); }

}  // namespace engine
