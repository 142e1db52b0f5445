/*
 * Supplies layout sizes set by hand and resolves the final size of an object when several of its
 * components offer one. LayoutUtility asks each active ILayoutElement on the object, and the three
 * size getters build on that lookup. A negative value means that the component has no say.
 */
#include "engine/ui/layout_element.hpp"

#include <algorithm>

namespace engine {

float LayoutElement::LayoutValue(LayoutProperty p) const {
  switch (p) {
    case LayoutProperty::MinWidth:
      return minWidth;
    case LayoutProperty::PreferredWidth:
      return preferredWidth;
    case LayoutProperty::FlexibleWidth:
      return flexibleWidth;
    case LayoutProperty::MinHeight:
      return minHeight;
    case LayoutProperty::PreferredHeight:
      return preferredHeight;
    case LayoutProperty::FlexibleHeight:
      return flexibleHeight;
  }
  return -1;
}

// Covers each value that LayoutValue can return, plus priority and ignoreLayout, so changing one
// of them changes the hash.
uint64_t LayoutElement::LayoutInputHash() const {
  ui::detail::LayoutHash h;
  h.Add(ignoreLayout).Add(minWidth).Add(minHeight).Add(preferredWidth).Add(preferredHeight);
  h.Add(flexibleWidth).Add(flexibleHeight).Add(priority);
  return h.h;
}

void LayoutElement::OnEnable() { ui::detail::WatchLayoutInput(*this, *this); }
void LayoutElement::OnDisable() { ui::detail::UnwatchLayoutInput(*this); }

// The highest priority wins, and among equals the largest value. Offers of 50 and 80 at priority 0
// give 80, but a 30 at priority 1 beats both.
float LayoutUtility::GetLayoutProperty(const RectTransform& rect, LayoutProperty property, float defaultValue) {
  float best = defaultValue;
  int bestPriority = std::numeric_limits<int>::min();
  for (auto& c : rect.gameObject().components()) {
    auto* e = dynamic_cast<ILayoutElement*>(c.get());
    if (!e || c->IsDestroying()) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
    if (!c->gameObject().activeInHierarchy()) continue;
    int priority = e->layoutPriority();
    if (priority < bestPriority) continue;
    float v = e->LayoutValue(property);
    // Skipped before bestPriority is raised, so an element without a value does not hide lower
    // priorities.
    if (v < 0) continue;
    if (priority > bestPriority) {
      bestPriority = priority;
      best = v;
    } else if (v > best) {
      best = v;
    }
  }
  return best;
}

namespace {
LayoutProperty Prop(int axis, int which) {  // which: 0 min, 1 preferred, 2 flexible
  static constexpr LayoutProperty table[2][3] = {
      {LayoutProperty::MinWidth, LayoutProperty::PreferredWidth, LayoutProperty::FlexibleWidth},
      {LayoutProperty::MinHeight, LayoutProperty::PreferredHeight, LayoutProperty::FlexibleHeight}};
  // Axis 0 is width; any other value is height.
  return table[axis != 0][which];
}
}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
  return GetLayoutProperty(rect, Prop(axis, 0), 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  // Never below the minimum: a minimum of 50 with a preferred size of 30 gives 50.
  return std::max(GetLayoutProperty(rect, Prop(axis, 0), 0), GetLayoutProperty(rect, Prop(axis, 1), 0));
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return GetLayoutProperty(rect, Prop(axis, 2), 0);
}

}  // namespace engine
