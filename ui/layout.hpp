#pragma once
// Fitting the UI to the device and moving it: the safe-area fitters, scale by depth, and the paged horizontal
// scroller with page dots of the skins screens, with the item component that forwards its presses to it.
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/core/application.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

// Keeps its rectangle on the display's safe area, refitted whenever the orientation changes.
class SafeAreaPadding : public engine::Behaviour {
  ENGINE_TYPE(SafeAreaPadding, engine::Behaviour, "SafeAreaPadding")

 public:
  bool fitted() const { return fitted_; }
  engine::ScreenOrientation postOrientation = engine::ScreenOrientation::Portrait;

 protected:
  void Update() override;

 private:
  bool fitted_ = false;
};

// Fits the listed rectangles to the safe area once, at start.
class IPhoneXUIFixer : public engine::Behaviour {
  ENGINE_TYPE(IPhoneXUIFixer, engine::Behaviour, "IPhoneXUIFixer")

 public:
  std::vector<engine::Ref<engine::RectTransform>> _safeAreasTransform;
  ENGINE_FIELDS(_safeAreasTransform)

 protected:
  void Start() override;

 private:
  engine::Ref<engine::Canvas> _canvasComponent;
};

// Scales the object's height by a curve of its world depth.
class ScaleByPosition : public engine::Behaviour {
  ENGINE_TYPE(ScaleByPosition, engine::Behaviour, "ScaleByPosition")

 public:
  engine::Curve dependence = engine::Curve::Constant(1);
  float ZOffset = 0;
  float ZLengthMul = 1;
  float Mul = 1;
  ENGINE_FIELDS(dependence, ZOffset, ZLengthMul, Mul)

 public:
  bool active = false;

 protected:
  void Start() override { active = true; }
  void Update() override;
};

// Pages laid side by side in a strip; a drag moves the strip and a release snaps to the page of the press, or one
// page further in the drag's direction once the drag passed ScrollSensitivity pages.
class PagedSlideScroller : public engine::Behaviour,
                           public engine::IPointerDownHandler,
                           public engine::IDragHandler,
                           public engine::IPointerUpHandler {
  ENGINE_TYPE(PagedSlideScroller, engine::Behaviour, "PagedSlideScroller")

 public:
  std::vector<engine::Ref<engine::RectTransform>> Pages;
  std::vector<engine::Ref<engine::Image>> Dots;
  engine::Color ActiveDotColor = engine::Color::White();
  engine::Color InactiveDotColor{1, 1, 1, 0.4f};
  engine::Ref<engine::RectTransform> Container;
  float AlignSpeed = 1;
  float ScrollSensitivity = 0.2f;
  float CollumnsCount = 4;
  float StringsCount = 2;
  ENGINE_FIELDS(Pages, Dots, ActiveDotColor, InactiveDotColor, Container, AlignSpeed, ScrollSensitivity, CollumnsCount,
                StringsCount)

 public:
  bool down = false;
  float value = 0;
  float dValue = 0;
  float delta = 0;
  bool drag = true;
  bool lastClickWasDrag = false;

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void SetSize();
  void AddPage();
  // Removes the dots and the pages from the last down to index p.
  void RemovePagesAt(int p);
  bool Aligning() const { return alignCor_.IsRunning(); }
  // The page a snap is heading for (meaningful while Aligning).
  int AlignTarget() const { return alignTarget_; }

 protected:
  void Start() override;

 private:
  engine::Routine Align();
  void ColorDots(int active);
  engine::RectTransform* Viewport() const;
  engine::Ref<engine::RectTransform> RTr;
  engine::RoutineHandle alignCor_;
  int alignTarget_ = 0;
};

class OldSlideScroller : public PagedSlideScroller {
  ENGINE_TYPE(OldSlideScroller, PagedSlideScroller, "OldSlideScroller")
};

class SlideScroller : public PagedSlideScroller {
  ENGINE_TYPE(SlideScroller, PagedSlideScroller, "SlideScroller")
};

// An item on an old scroller's page: its presses and drags go to the scroller as well, so an item can be pressed
// without blocking the page drag.
class OldSlideScrollerButton : public engine::Behaviour,
                               public engine::IPointerDownHandler,
                               public engine::IDragHandler,
                               public engine::IPointerUpHandler {
  ENGINE_TYPE(OldSlideScrollerButton, engine::Behaviour, "OldSlideScrollerButton")

 public:
  engine::Ref<OldSlideScroller> scroller;
  ENGINE_FIELDS(scroller)

 public:
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
};

// Links an item to its scroller for the click sound only; it handles nothing itself.
class SlideScrollerButton : public engine::Behaviour {
  ENGINE_TYPE(SlideScrollerButton, engine::Behaviour, "SlideScrollerButton")

 public:
  engine::Ref<SlideScroller> scroller;
  ENGINE_FIELDS(scroller)
};
