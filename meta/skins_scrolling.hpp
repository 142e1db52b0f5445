#pragma once
// The skins screen's drag: the first movement of a gesture decides whether it moves the strip of tabs sideways or the
// rows of the shown tab up and down, and the release snaps to a whole tab or row, one further once the drag passed
// its swipe threshold. A snap turns its tab's toggle on, and turning a toggle on snaps to its tab.
#include <vector>

#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"

namespace Zolt::UI {

class NewScreenSkins;

class NewSkinScrollingMan : public engine::Behaviour, public engine::IDragHandler, public engine::IEndDragHandler {
  ENGINE_TYPE(NewSkinScrollingMan, engine::Behaviour, "Zolt.UI.NewSkinScrollingMan")

 public:
  engine::Ref<engine::RectTransform> horizontal;
  std::vector<engine::Ref<engine::RectTransform>> vertical;
  engine::Vec2 direction{0, 0};
  int dragVerticalTab = -1;
  float snapHorizontalTime = 0.3f;
  engine::Ease snapHorizontalEase = engine::Ease::InBack;
  float horizontalSwipeThreshold = 0.1f;
  float snapVerticalTime = 0.35f;
  engine::Ease snapVerticalEase = engine::Ease::OutExpo;
  float verticalSnapHeight = 400;
  float verticalSwipeThreshold = 0.1f;

  ENGINE_FIELDS(horizontal, snapHorizontalTime, snapHorizontalEase, horizontalSwipeThreshold, snapVerticalTime,
                snapVerticalEase, verticalSnapHeight, verticalSwipeThreshold)

 public:
  engine::TweenRef snapTween;
  engine::Ref<NewScreenSkins> owner;
  bool ignoreTabUpdate = false;

  void InitializeScreen();
  void SnapHorizontal(int tab);
  void SnapVertical(int row);
  void SnapInstantVertical(int tab, int row);
  void SnapInstantHorizontal(int tab);
  static bool InRange(float a, float b, float x) { return a <= x && x <= b; }

  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

  // Where a release at this strip position settles, and at this rows position with this many rows.
  int HorizontalTarget(float x) const;
  int VerticalTarget(float y, int rows) const;
  bool Snapping() const { return snapTween && snapTween->IsActive(); }

 protected:
  void OnDestroy() override;

 private:
  int TabCount() const;
  float PageWidth() const;
  // Drags arrive in screen pixels; the rectangles move in canvas units.
  float Units() const;
};

}  // namespace Zolt::UI
