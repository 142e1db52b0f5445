/*
 * Turns keys into opened locks and, after the last one, into an opened laboratory.
 * InitializeScreen builds a LockItem for each lock the save still has closed; a lock that opens
 * spends a key, records itself in laboratoryStatus and reports to OnLockOpened, which calls
 * OpenRoom when none is left closed. Show and ShowInstant both end in Showing, which sets up the
 * keys, the buttons and the tutorial. ClosedCount looks at the built locks, not at the save, so
 * InitializeScreen has to run before the screen is shown.
 */
#include "meta/screen_locked_room.hpp"

#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "flow/ftue_utility.hpp"
#include "foundation/behaviour_extensions.hpp"
#include "fx/fx_pool.hpp"
#include "meta/laboratory.hpp"
#include "meta/screen_laboratory.hpp"
#include "save/inventory.hpp"
#include "services/notification_manager.hpp"
#include "ui/buttons.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

namespace {

// The same number sets how many locks are built and how many keys the top-up reaches; without a
// laboratory table it is 3.
int KeysToUnlock() {
  const auto* table = Zolt::Data::DB::Instance()->laboratory();
  return table ? table->keysToUnlock : 3;
}

bool TutorialDone() { return ::Inventory::Instance()->ftueStages.Value().laboratoryKeys; }

}  // namespace

// ---------------------------------------------------------------- one lock

void LockItem::Init(bool isOpened, int at, ScreenLockedRoom* owner) {
  // Call this once per lock, as each call adds another tap listener. The fields are set before
  // Show because Show reads opened.
  index = at;
  opened = isOpened;
  _screenLockedRoom = owner;
  if (openedRoot) openedRoot->SetActive(false);
  Show();
  if (btn) {
    engine::Ref<LockItem> self(this);
    btn->onClick.AddListener([self] {
      if (self) self->Open();
    });
  }
}

void LockItem::Show() {
  if (lockedRoot) lockedRoot->SetActive(!opened);
  if (opened) {
    if (btn) btn->interactable = false;
    if (bsb) bsb->allow = false;
  }
}

// Without a key the lock only shakes and nothing is saved. With one, the key is spent, the lock is
// marked and saved as opened, and the screen is told last, so that its count no longer includes
// this lock.
void LockItem::Open() {
  if (opened) return;
  ::Inventory* inventory = ::Inventory::Instance();
  if (inventory->Keys.Value() < 1) {
    // Finishing the running shake first leaves the lock in its end pose, so quick taps don't start
    // a new shake from a half-turned lock.
    if (punchTween) {
      punchTween->Complete();
      punchTween->Kill();
    }
    // Picks the side at random: with a punchAngle of 45 the shake is 45 or -45 degrees around z.
    const float sign = engine::Random::value() < 0.5f ? -1.0f : 1.0f;
    punchTween = engine::tw::Punch(transform(), engine::PunchKind::Rotation, engine::Vec3(0, 0, sign * punchAngle),
                                   punchDuration, 10, 1);
    punchTween->SetEase(punchEase);
    return;
  }
  inventory->Keys = inventory->Keys.Value() - 1;
  if (btn) btn->interactable = false;
  Zolt::FX::FXPool::Play(Zolt::FX::FXType::LockOpen, &transform());
  if (openedRoot) {
    openedRoot->SetActive(true);
    engine::tw::LocalRotate(openedRoot->transform(), engine::Vec3(0, 0, rotationAngle), rotateDuration)
        ->SetEase(rotateEase);
  }
  if (lockedRoot) lockedRoot->SetActive(false);
  if (openedRT) {
    const engine::RectTransform* canvas = UIManager::Instance()->canvasTransform.Get();
    // The target is one canvas height below the anchor: a canvas 1920 high gives -1920. Without a
    // canvas it is 0.
    finalPosY = canvas ? -canvas->rect().height : 0.0f;
    engine::Ref<engine::RectTransform> rt = openedRT;
    const float fromY = rt->anchoredPosition().y;
    // Only y is animated; x is read again at each step, so another change to x is kept.
    auto fall = engine::tw::Float(fromY, finalPosY, fallDuration, [rt](float y) {
      if (rt) rt->SetAnchoredPosition(engine::Vec2(rt->anchoredPosition().x, y));
    });
    // The ! applies before the ==, so this is true when the curve's length is not zero. An empty
    // curve leaves the tween's own ease in place.
    if (!fallCurve.length() == 0) fall->SetEase(fallCurve);
  }
  opened = true;
  auto& status = inventory->laboratoryStatus.Value();
  // status refers to the saved value itself, so the change is made in place and needs the Save
  // below. A negative index turns into a huge unsigned number and fails the size check.
  if (static_cast<size_t>(index) < status._openedLocks.size()) status._openedLocks[static_cast<size_t>(index)] = true;
  inventory->laboratoryStatus.Save();
  if (_screenLockedRoom) _screenLockedRoom->OnLockOpened(*this);
}

void LockItem::OpenFromScreen() {
  // Only presses the button down; OpenAll releases it after timeLockUp.
  if (bsb) bsb->PointerDown();
  Open();
}

// ---------------------------------------------------------------- the door

void ScreenLockedRoom::InitializeScreen() {
  engine::Ref<ScreenLockedRoom> self(this);
  if (backBtn)
    backBtn->onClick.AddListener([self] {
      if (self) self->Back();
    });
  if (openAllLocksBtn)
    openAllLocksBtn->onClick.AddListener([self] {
      if (!self) return;
      if (self->backBtn) self->backBtn->interactable = false;
      if (self->openAllLocksBtn) self->openAllLocksBtn->interactable = false;
      self->StartRoutine(self->OpenAll());
    });
  if (!lockItemPfb) {
    engine::Log::Error("ScreenLockedRoom " + gameObject().Name() + ": lockItemPfb is not set");
    return;
  }
  auto& locks = ::Inventory::Instance()->laboratoryStatus.Value()._openedLocks;
  const int count = KeysToUnlock();
  // A save from a door with fewer locks keeps its short list: without room for every lock, an opened one would
  // not be remembered and would take another key next time.
  if (locks.size() < static_cast<size_t>(count)) locks.resize(static_cast<size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    const bool wasOpened = static_cast<size_t>(i) < locks.size() && locks[static_cast<size_t>(i)];
    // Locks opened on an earlier visit get no object, so a position in items can differ from the
    // lock's index. With lock 0 already open, items[0] is lock 1.
    if (wasOpened) continue;
    engine::GameObject* made =
        engine::Object::Instantiate(*lockItemPfb, locksRoot ? locksRoot.Get() : &transform(), false);
    made->SetActive(true);
    auto* lock = made->GetComponent<LockItem>();
    if (!lock) {
      engine::Log::Error("ScreenLockedRoom: the lock template has no LockItem");
      engine::Object::Destroy(made);
      // Every lock comes from the same template, so the next copies would fail as well.
      return;
    }
    made->SetName("LockItem" + std::to_string(i));
    lock->Init(wasOpened, i, this);
    items.emplace_back(lock);
  }
}

int ScreenLockedRoom::ClosedCount() const {
  int closed = 0;
  for (const auto& lock : items)
    if (lock && !lock->opened) ++closed;
  return closed;
}

void ScreenLockedRoom::Showing() {
  UIManager::Instance()->HideFade();
  // OpenAll and Back switch these buttons off, so each showing starts by switching them on again.
  if (backBtn) backBtn->interactable = true;
  if (openAllLocksBtn) openAllLocksBtn->interactable = true;
  ::Inventory* inventory = ::Inventory::Instance();
  const int closed = ClosedCount();
  // Opening everything is offered only when the keys cover every closed lock: with two closed, two
  // keys show the button and one key hides it.
  if (openAllLocksBtn) openAllLocksBtn->gameObject().SetActive(closed > 0 && inventory->Keys.Value() >= closed);
  auto& status = inventory->laboratoryStatus.Value();
  // The saved flag keeps later visits from topping up again. With three needed, a player holding
  // one goes to three and a player holding five stays at five.
  if (!status._keysReceived) {
    const int needed = KeysToUnlock();
    // A top-up, never a cut: players who already hold more keep them.
    if (inventory->Keys.Value() < needed) inventory->Keys = needed;
    status._keysReceived = true;
    inventory->laboratoryStatus.Save();
  }
  if (!TutorialDone()) {
    if (openAllLocksBtn) openAllLocksBtn->gameObject().SetActive(false);
    if (backBtn) backBtn->gameObject().SetActive(false);
  }
  Laboratory::Instance()->Show();
  engine::Ref<ScreenLockedRoom> self(this);
  // The tutorial highlight waits until the transition image is inactive or absent.
  BehaviourExtensions::WaitFor(
      *this,
      [] {
        auto* image = UIManager::Instance()->transitionImage.Get();
        return !image || !image->gameObject().activeInHierarchy();
      },
      [self] {
        if (self) self->FTUECheck();
      });
}

void ScreenLockedRoom::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  Showing();
}

void ScreenLockedRoom::ShowInstant() {
  Screen::ShowInstant();
  Showing();
}

// Points at the first closed lock only. OnLockOpened calls it again after each opening, which
// walks the player through the locks one at a time.
void ScreenLockedRoom::FTUECheck() {
  if (TutorialDone()) return;
  for (const auto& lock : items) {
    if (!lock || lock->opened) continue;
    FTUEUtility* ftue = FTUEUtility::Instance();
    ftue->BeginHighlight(lock->transform(), FTUEType::LabUnlock);
    ftue->ShowTap(lock->transform(), 0.3f);
    return;
  }
}

void ScreenLockedRoom::OnLockOpened(LockItem& lock) {
  const int closed = ClosedCount();
  ::Inventory* inventory = ::Inventory::Instance();
  // The old highlight ends before FTUECheck starts the next. The tutorial flag is set only after
  // the last lock, so leaving halfway resumes at the first lock still closed.
  if (!TutorialDone()) {
    FTUEUtility* ftue = FTUEUtility::Instance();
    ftue->EndHighlight(lock.transform());
    ftue->HideTap();
    FTUECheck();
  }
  if (closed > 0) return;
  if (!inventory->ftueStages.Value().laboratoryKeys) {
    inventory->ftueStages.Value().laboratoryKeys = true;
    inventory->ftueStages.Save();
  }
  OpenRoom();
}

void ScreenLockedRoom::OpenRoom() {
  ::Inventory* inventory = ::Inventory::Instance();
  // Saved before the 0.3 second wait, so the room counts as opened even if the wait never
  // finishes.
  inventory->laboratoryStatus.Value()._laboratoryOpened = true;
  inventory->laboratoryStatus.Save();
  if (inventory->ABGroupSprint20.Value() == 1) NotificationManager::Instance()->ScheduleWeekendOfferNotifications();
  BehaviourExtensions::Wait(*this, 0.3f, [] { Laboratory::Instance()->ShowUI(); });
}

// Opens the closed locks one after another, waiting before each one and again before its release.
// The loop walks items across those waits, so items must not gain or lose entries while it runs.
engine::Routine ScreenLockedRoom::OpenAll() {
  for (const auto& lock : items)
    if (lock && lock->btn) lock->btn->interactable = false;
  for (const auto& lock : items) {
    if (!lock || lock->opened) continue;
    co_await engine::Wait::Seconds(delayBetweenOpen);
    // The lock may have been destroyed during the wait, so the reference is tested again.
    if (!lock) continue;
    lock->OpenFromScreen();
    co_await engine::Wait::Seconds(timeLockUp);
    if (lock && lock->bsb) {
      lock->bsb->PointerUp();
      lock->bsb->allow = false;
    }
  }
  if (backBtn) backBtn->interactable = true;
}

void ScreenLockedRoom::Back() {
  if (backBtn) backBtn->interactable = false;
  if (openAllLocksBtn) openAllLocksBtn->interactable = false;
  engine::Ref<ScreenLockedRoom> self(this);
  // The buttons stay off during the transition so a second tap can't start another. The callback
  // leaves for the menu even if this screen is gone by then.
  UIManager::Instance()->TransitionFromHeroBase([self] {
    if (self) {
      if (self->backBtn) self->backBtn->interactable = true;
      if (self->openAllLocksBtn) self->openAllLocksBtn->interactable = true;
    }
    if (Laboratory::HasInstance()) Laboratory::Instance()->Hide();
    RestoreMenuHeroIdle();
    UIManager::UnlockMainMenuButtons();
    UIManager::Instance()->GoToComposition(Composition::META_MAIN);
  });
}

}  // namespace Zolt::UI
