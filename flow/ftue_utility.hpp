#pragma once
// The tutorial overlay: a finger that taps over a screen point or an object, a blackout with one object lifted above
// it, a speech-bubble tooltip, and a repeating bounce. Each of the four replaces its own running request. The showing
// fades and the blackout run on real time; the finger's and the tooltip's hiding fades on scaled time.
//
// isTapActive and toolTipShown say what was last asked for (a hide clears them at once, while the fade still runs);
// the finger's and the tooltip's objects go inactive when their hiding fade ends.
#include <string>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/log/log.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "foundation/singleton.hpp"

enum class FTUEType { Default = 0, Attack = 1, Backdash = 2, LabUnlock = 3 };
ENGINE_ENUM(FTUEType, (Default, 0), (Attack, 1), (Backdash, 2), (LabUnlock, 3));

// A component of a highlighted object told when the overlay lifts it (with the lift's drawing order) and drops it.
class IFTUEListerner {
 public:
  virtual ~IFTUEListerner() = default;
  virtual void OnFTUEShown(int rootSortingOrder) = 0;
  virtual void OnFTUEHidden() = 0;
};

class FTUEUtility : public Zolt::Singleton<FTUEUtility> {
  ENGINE_TYPE(FTUEUtility, Zolt::Singleton<FTUEUtility>, "FTUEUtility")

 public:
  struct FTUEColor {
    FTUEType fTUEType = FTUEType::Default;
    engine::Color blackoutColor{0, 0, 0, 0.392f};
    ENGINE_STRUCT_FIELDS(fTUEType, blackoutColor)
  };

  engine::Color _defaultColor{0, 0, 0, 0.392f};
  engine::Ref<engine::RectTransform> _tapRoot;
  engine::Ref<engine::CanvasGroup> _tapGroup;
  engine::Vec3 _fingerRotation{0};  // Euler angles
  engine::Ref<engine::CanvasGroup> _blackout;
  engine::Ref<engine::Image> _blackoutImage;
  std::vector<FTUEColor> _fTUEColors;
  engine::Vec3 _flipRightFingerRotation{180, 180, 120};
  engine::Vec3 _flipLeftFingerRotation{0};
  int _sortingOrder = 2;
  engine::Ref<engine::RectTransform> _toolTipBeakRoot;
  engine::Ref<engine::RectTransform> _toolTipRoot;
  engine::Ref<engine::CanvasGroup> _toolTipGroup;
  engine::Ref<engine::Text> _toolTipText;

  ENGINE_FIELDS(_defaultColor, _tapRoot, _tapGroup, _fingerRotation, _blackout, _blackoutImage, _fTUEColors,
                _flipRightFingerRotation, _flipLeftFingerRotation, _sortingOrder, _toolTipBeakRoot, _toolTipRoot,
                _toolTipGroup, _toolTipText)

 public:
  bool isTapActive = false;

  void ShowTap(engine::Vec2 screenPoint, engine::Vec2 offset);
  void ShowTap(engine::Transform& target, engine::Vec2 offset);
  void ShowTap(engine::Transform& target) { ShowTap(target, engine::Vec2(0)); }
  // After `delay` seconds of real time, at the target's screen point of that moment; replaces a pending one.
  void ShowTap(engine::Transform& target, float delay) { ShowTap(target, engine::Vec2(0), delay); }
  void ShowTap(engine::Transform& target, engine::Vec2 offset, float delay);
  void FlipRightTap();
  void FlipLeftTap();
  void HideTap();

  void BeginHighlight(engine::Transform& target, FTUEType type);
  void EndHighlight(engine::Transform& target);

  // The object's scale punched again and again until EndBounce.
  void StartBounce(engine::Transform& target, float punch, float duration, float delay);
  void EndBounce(engine::Transform& target);

  void ShowToolTip(const std::string& text, engine::Vec2 screenPoint, engine::Vec2 offset);
  void ShowToolTip(const std::string& text, engine::Transform& target, engine::Vec2 offset);
  void ShowToolTip(const std::string& text, engine::Transform& target) { ShowToolTip(text, target, engine::Vec2(0)); }
  void ShowTestToolTip();
  void HideToolTip();

  // The screen point of a world position through the canvas's camera.
  engine::Vec2 ScreenPoint(const engine::Transform& target) const;
  // A screen point in the overlay rectangle's local space.
  engine::Vec2 LocalPoint(engine::Vec2 screenPoint) const;

  engine::Transform* TapTarget() const { return tapTarget_.Get(); }
  engine::Vec2 TapOffset() const { return tapOffset_; }
  bool TapFlippedLeft() const { return tapFlippedLeft_; }
  bool TapPending() const { return static_cast<bool>(tapRoutine_); }
  bool Highlighted(const engine::Transform& target) const;
  // The objects lifted above the blackout, in the order they were lifted.
  const std::vector<engine::Ref<engine::Transform>>& Lifted() const { return highlighted_; }
  bool Bouncing() const { return static_cast<bool>(_bounceTweener); }
  // The blackout colour a kind gets.
  engine::Color BlackoutColor(FTUEType type) const;

  std::string toolTipText;
  bool toolTipShown = false;
  engine::Ref<engine::Transform> toolTipTarget;
  engine::Vec2 toolTipOffset{0};

 protected:
  void Setup() override;
  // A finger or tooltip aimed at an object keeps to it: layouts and scrolling move objects after the request.
  void LateUpdate() override;

 private:
  void PlaceTap(engine::Vec2 screenPoint, engine::Vec2 offset);
  void PlaceToolTip(engine::Vec2 screenPoint, engine::Vec2 offset);
  void StopTapRoutine();
  engine::Routine DelayedTap(engine::Ref<engine::Transform> target, engine::Vec2 offset, float delay);
  void Bounce(engine::Ref<engine::Transform> target, float punch, float duration, float delay);
  engine::RectTransform* OwnRect() const;

  engine::Ref<engine::Canvas> _canvas;
  engine::TweenRef _toolTipFadeTweener, _toolTipScaleTweener, _tapTweener, _blackoutTweener, _bounceTweener;
  engine::RoutineHandle tapRoutine_;
  engine::Ref<engine::Transform> tapTarget_;
  engine::Ref<engine::Transform> bounceTarget_;
  engine::Vec2 tapOffset_{0};
  bool tapFlippedLeft_ = false;
  std::vector<engine::Ref<engine::Transform>> highlighted_;
  bool lessonAway_ = false;  // every highlighted object is off screen: blackout and finger wait
  // Canvases the overlay added to lifted objects, removed again when their highlight ends.
  std::vector<engine::Ref<engine::Canvas>> addedCanvases_;
};
