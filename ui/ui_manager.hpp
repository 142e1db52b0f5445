#pragma once
// The screen manager: compositions, the queue, popups and the main-menu lock. It answers the fight's HUD events
// (combat/hud.hpp, the combo counter's) with its overlay, combo display and announcer.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "combat/hud.hpp"
#include "data/item_ids.hpp"
#include "data/neighbour_types.hpp"
#include "data/screen_type.hpp"
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/log/log.hpp"
#include "engine/routine/routine.hpp"
#include "engine/text/format.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "foundation/singleton.hpp"
#include "ui/announcer.hpp"
#include "ui/combo_counter.hpp"
#include "ui/health_bar.hpp"
#include "ui/hp_overlay.hpp"
#include "ui/low_hp_indicator.hpp"
#include "ui/notifications.hpp"
#include "ui/popup.hpp"
#include "ui/screen.hpp"
#include "ui/up_bar_counter.hpp"

class Parametr;
class Health;

namespace Zolt::UI {

class Counter;

// The one screen manager of the level scene. Screens are placed in the scene and registered in `screens`; the
// manager only decides which are visible: a composition is a named set of screen types, and a switch fades out the
// screens only in the old set before the new ones fade in (one switch at a time, later requests queue). Popups open
// over the current composition, one per screen type, with a typed result callback.
class UIManager : public Zolt::Singleton<UIManager> {
  ENGINE_TYPE(UIManager, Zolt::Singleton<UIManager>, "Zolt.UI.UIManager")

 public:
  using Callback = std::function<void()>;

  std::vector<engine::Ref<Screen>> screens;
  std::map<Composition, std::vector<ScreenType>> compositions;
  engine::Ref<HPOverlay> hpOverlay;
  engine::Ref<ComboCounter> comboCounter;
  engine::Ref<Announcer> announcer;
  engine::Ref<::Notifications> notifications;
  engine::Ref<::LowHPIndicator> lowHpIndicator;
  engine::Ref<AnnouncerMoreDamage> announcerMoreDamage;
  engine::Ref<::AnnouncerLocation> announcerLocation;
  engine::Ref<engine::GameObject> bossAnnouncer;
  engine::Ref<engine::Image> ftueFade;
  engine::Ref<engine::Transform> fadeBack;
  engine::Ref<engine::RectTransform> canvasTransform;
  engine::Ref<engine::Image> transitionImage;
  bool multipleTouchEnabled = true;
  float counterHideDelay = 1;
  engine::Vec2 counterOffset{0};

  ENGINE_FIELDS(screens, compositions, hpOverlay, comboCounter, announcer, bossAnnouncer, ftueFade, fadeBack,
                canvasTransform, transitionImage, multipleTouchEnabled, counterHideDelay, counterOffset, notifications,
                lowHpIndicator, announcerMoreDamage, announcerLocation)

 public:
  // Buttons that lock while one of them works; refilled by the buttons' InitializeScreen after each set-up.
  static std::vector<engine::Ref<engine::Button>> mainMenuButtons;

  Composition currentComposition = Composition::NONE;
  bool inputAllowed = true;

  // The request's side effects (banner, overlay, interstitial, backdrop) run once, when it is made; a queued
  // request switches later without repeating them.
  void GoToComposition(Composition composition);
  Composition CurrentComposition() const { return currentComposition; }
  bool Transiting() const { return transiting_; }
  const std::vector<Composition>& Queue() const { return queue_; }
  const std::vector<Screen*> CompositionObjects() const;

  // Opens the first registered screen that is a T (subclasses match). Throws when there is none.
  template <class T, class TResult>
  void ShowPopup(std::function<void(TResult)> popupResult);
  // Opens the registered popup of a screen type for an opener that does not know its result type; the popup closes
  // itself when it answers. False, with an error, when none is registered. PopupRequested hears each request.
  bool ShowPopupOfType(ScreenType type);
  static engine::Event<ScreenType> PopupRequested;
  void HidePopup(ScreenType type, Callback onComplete = {});
  void HidePopupInstant(ScreenType type);
  void HideAllPopups();
  bool PopupPresent(ScreenType type) const;
  int CurrentPopupsCount() const { return static_cast<int>(currentPopups_.size()); }

  // The first registered screen of exactly class T (a subclass does not match).
  template <class T>
  T* GetScreen() const {
    for (const auto& s : screens)
      if (Screen* p = s.Get(); p && p->GetType().cpp == typeid(T)) return static_cast<T*>(p);
    return nullptr;
  }
  Screen* GetScreen(ScreenType type) const;

  static void LockMainMenuButtons(engine::Button* without);
  static void UnlockMainMenuButtons();
  // Raised after the menu buttons lock (true) or unlock (false): the navigation bar follows.
  static engine::Event<bool> OnMainMenuButtonsLocked;

  bool MultipleTouchEnabled() const { return multipleTouchEnabled; }
  void SetMultipleTouchEnabled(bool on);

  void ShowFade();
  void HideFade();

  // The boss's announcement template (the enemies table's, else bossAnnouncer), played after 0.13 s at speed 1.9.
  void ShowBossAnnouncer(Zolt::Data::EnemyItemID bossType);

  // The full-screen image closes over the scene, the callback runs, then it opens again.
  void TransitionToHeroBase(Callback onSceneHidden);
  void TransitionFromHeroBase(Callback onHeroBaseHidden);

  void OnAdManagerFailed(int result) {}

  // A coins, keys or tokens counter showed or hid: the shown ones stack by order from the first slot.
  void OnCounterShown(Counter* counter, bool shown);
  const std::vector<engine::Ref<Counter>>& shownCounters() const { return shownCounters_; }
  engine::Vec2 firstCounterPos{0};

  // Runs then once done holds, testing at once and then every frame on any clock: fades wait for each other this
  // way, so a screen asked to show while the game is paused does not stall.
  void WhenDone(std::function<bool()> done, Callback then);

  // Whether this is the registered manager; a manager left over from an earlier registration answers nothing.
  bool IsCurrent() const { return HasInstance() && Instance() == this; }

 protected:
  void Setup() override;
  void Update() override;

 private:
  // Answers the fight's HUD events once per manager.
  void ListenToTheFight();
  // Answers the level flow's HUD events (ui_manager_level.cpp); called by ListenToTheFight.
  void ListenToTheLevel();
  // Answers the death and result sequences' requests (ui_manager_sequences.cpp); called by ListenToTheLevel.
  void ListenToTheSequences();
  bool listening_ = false;
  void PopupOpened(ScreenType type, Screen* popup) {
    currentPopups_.push_back(type);
    popupsObjects_.push_back(popup);
  }
  void ForgetPopup(size_t index);
  void Switch(Composition target);
  void StartSecondPhase(Composition target);
  engine::Routine ShowNext(Composition target);
  engine::Routine WaitThen(std::function<bool()> done, Callback then);
  void Transition(Callback callback);

  std::map<Composition, std::vector<engine::Ref<Screen>>> compositionsRuntime_;
  std::vector<engine::Ref<Screen>> compositionObjects_;
  std::vector<ScreenType> currentPopups_;
  std::vector<engine::Ref<Screen>> popupsObjects_;
  std::vector<Composition> queue_;
  bool transiting_ = false;
  bool layouting_ = true;
  std::vector<engine::Ref<Counter>> shownCounters_;
};

template <class T, class TResult>
void UIManager::ShowPopup(std::function<void(TResult)> popupResult) {
  T* popup = nullptr;
  for (const auto& s : screens)
    if (auto* p = dynamic_cast<T*>(s.Get())) {
      popup = p;
      break;
    }
  if (!popup) throw std::runtime_error("popup TResult is not found");
  ScreenType type = popup->ScreenType();
  if (PopupPresent(type)) {
    engine::Log::Warning(engine::text::Format("cannot show popup {0} twice", engine::EnumText(type)));
    return;
  }
  engine::Log::Info(engine::text::Format("showing popup: {0}", engine::EnumText(type)));
  PopupOpened(type, popup);
  popup->InjectResult(std::move(popupResult));
  popup->Show();
}

}  // namespace Zolt::UI
