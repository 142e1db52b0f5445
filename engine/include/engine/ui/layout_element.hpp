#pragma once
// What the layout system asks of the objects it arranges.
//
// Each object's minimum, preferred and flexible sizes come from its ILayoutElement components (Image, Text,
// layout groups, LayoutElement): for each property the component with the highest layoutPriority that sets it
// (value >= 0) wins, ties taking the largest value. Layout inputs are plain fields: the layout phase (F14) hashes
// the inputs of every enabled layout component and rebuilds the layout around the ones that changed, so writing
// a field is enough.
#include <cstdint>
#include <string_view>

#include "engine/core/gameobject.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

enum class LayoutProperty { MinWidth, PreferredWidth, FlexibleWidth, MinHeight, PreferredHeight, FlexibleHeight };

// A component whose fields feed the layout.
class ILayoutInput {
 public:
  virtual ~ILayoutInput() = default;
  virtual uint64_t LayoutInputHash() const = 0;
};

class ILayoutElement : public virtual ILayoutInput {
 public:
  // Called bottom-up before sizes are read, width pass first.
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float LayoutValue(LayoutProperty p) const = 0;  // below 0: not set
  virtual int layoutPriority() const { return 0; }
};

// Sets rectangles, top-down: SetLayoutHorizontal for the whole tree, then SetLayoutVertical.
class ILayoutController : public virtual ILayoutInput {
 public:
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};
class ILayoutGroup : public ILayoutController {};           // arranges its children
class ILayoutSelfController : public ILayoutController {};  // sizes its own rect; runs before groups on an object

class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  virtual bool IgnoresLayout() const = 0;
};

// Overrides the sizes an object reports, or takes it out of its parent's layout.
class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer {
  ENGINE_TYPE(LayoutElement, Component, "engine.LayoutElement")
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  int priority = 1;
  ENGINE_FIELDS(ignoreLayout, minWidth, minHeight, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight,
                priority)
 public:
  float LayoutValue(LayoutProperty p) const override;
  int layoutPriority() const override { return priority; }
  bool IgnoresLayout() const override { return ignoreLayout; }
  uint64_t LayoutInputHash() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

struct LayoutUtility {
  static float GetMinSize(const RectTransform& rect, int axis);
  static float GetPreferredSize(const RectTransform& rect, int axis);  // at least the minimum
  static float GetFlexibleSize(const RectTransform& rect, int axis);
  static float GetMinWidth(const RectTransform& r) { return GetMinSize(r, 0); }
  static float GetMinHeight(const RectTransform& r) { return GetMinSize(r, 1); }
  static float GetPreferredWidth(const RectTransform& r) { return GetPreferredSize(r, 0); }
  static float GetPreferredHeight(const RectTransform& r) { return GetPreferredSize(r, 1); }
  static float GetFlexibleWidth(const RectTransform& r) { return GetFlexibleSize(r, 0); }
  static float GetFlexibleHeight(const RectTransform& r) { return GetFlexibleSize(r, 1); }
  // The winning value of property among the object's enabled layout elements, or defaultValue when none sets it.
  static float GetLayoutProperty(const RectTransform& rect, LayoutProperty property, float defaultValue);
};

struct LayoutRebuilder {
  // Rebuilds the layout that rect belongs to now.
  static void ForceRebuildLayoutImmediate(RectTransform& rect);
  // Queues that layout for the next layout phase (F14).
  static void MarkLayoutForRebuild(RectTransform& rect);
};

namespace ui::detail {
// FNV-1a over the values a layout component reports; equal inputs give equal hashes.
struct LayoutHash {
  uint64_t h = 1469598103934665603ull;
  LayoutHash& Bytes(const void* p, size_t n);
  LayoutHash& Add(float v) { return Bytes(&v, sizeof v); }
  LayoutHash& Add(int v) { return Bytes(&v, sizeof v); }
  LayoutHash& Add(bool v) { return Bytes(&v, sizeof v); }
  LayoutHash& Add(const void* p) { return Bytes(&p, sizeof p); }
  LayoutHash& Add(std::string_view s) { return Bytes(s.data(), s.size()).Add(static_cast<int>(s.size())); }
};
// Layout components call these from OnEnable and OnDisable.
void WatchLayoutInput(Component& c, const ILayoutInput& input);
void UnwatchLayoutInput(Component& c);
}  // namespace ui::detail

}  // namespace engine
