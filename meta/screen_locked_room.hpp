/*
 * Declares the door's two halves: LockItem is a single lock, and ScreenLockedRoom creates the
 * locks and decides what follows. The screen calls Init on each new lock and OpenFromScreen when
 * opening them all; a lock answers through _screenLockedRoom by calling OnLockOpened. Init must
 * come before Open, which relies on the index, the opened flag and the owner it sets.
 */
#pragma once
// The door in front of the laboratory until it is opened: one lock per key. The first visit tops the keys up once
// and walks the player through the locks; the last lock opens the laboratory for good.
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "ui/buttons.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class ScreenLockedRoom;

class LockItem : public engine::Behaviour {
  ENGINE_TYPE(LockItem, engine::Behaviour, "Zolt.UI.LockItem")

 public:
  engine::Ref<engine::GameObject> openedRoot;
  engine::Ref<engine::RectTransform> openedRT;
  engine::Ref<engine::GameObject> lockedRoot;
  engine::Ref<engine::Button> btn;
  engine::Ref<ButtonScaleBehaviour> bsb;
  float punchAngle = 45;
  float punchDuration = 0.3f;
  engine::Ease punchEase = engine::Ease::InOutBounce;
  float rotationAngle = 45;
  float rotateDuration = 0.15f;
  engine::Ease rotateEase = engine::Ease::Linear;
  engine::Curve fallCurve;
  float fallDuration = 0.5f;
  // Open works this out again before the fall, so a value set beforehand is overwritten.
  float finalPosY = 0;

  ENGINE_FIELDS(openedRoot, openedRT, lockedRoot, btn, bsb, punchAngle, punchDuration, punchEase, rotationAngle,
                rotateDuration, rotateEase, fallCurve, fallDuration, finalPosY)

 public:
  // The lock's place in the saved list of opened locks, which is not always its place in items.
  int index = 0;
  bool opened = false;
  engine::TweenRef punchTween;
  engine::Ref<ScreenLockedRoom> _screenLockedRoom;

  void Init(bool opened, int index, ScreenLockedRoom* owner);
  void Show();
  void Open();
  void OpenFromScreen();
};

class ScreenLockedRoom : public Screen {
  ENGINE_TYPE(ScreenLockedRoom, Screen, "Zolt.UI.ScreenLockedRoom")

 public:
  engine::Ref<engine::GameObject> lockItemPfb;
  engine::Ref<engine::Transform> locksRoot;
  engine::Ref<engine::Button> openAllLocksBtn;
  engine::Ref<engine::Button> backBtn;
  // Waited before every lock, the first included. With timeLockUp the defaults give 0.65 seconds
  // per lock, so three locks take about 1.95.
  float delayBetweenOpen = 0.5f;
  float timeLockUp = 0.15f;

  ENGINE_FIELDS(lockItemPfb, locksRoot, openAllLocksBtn, backBtn, delayBetweenOpen, timeLockUp)

 public:
  // Holds the locks that were closed when the screen was built; those opened since then stay in it
  // with opened set.
  std::vector<engine::Ref<LockItem>> items;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::LOCKS_SCREEN; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Back();
  engine::Routine OpenAll();
  void FTUECheck();
  void OnLockOpened(LockItem& lock);
  void OpenRoom();
  int ClosedCount() const;

 private:
  void Showing();
};

}  // namespace Zolt::UI
