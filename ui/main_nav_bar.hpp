#pragma once
// The main menu's bottom bar: up to five buttons, each deciding on every show of the bar whether it is locked, whether
// its badge is on and whether it points the tutorial finger at itself; a click opens its screens by composition.
//
// ScreenNavigation: the older three-tab bar over the upgrades, missions and inventory compositions.
#include <array>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "flow/ftue_utility.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

// The badge follows the tutorial overlay's lift, so it stays above the blackout.
class MainNavBarBtn : public engine::Behaviour, public ::IFTUEListerner {
  ENGINE_TYPE(MainNavBarBtn, engine::Behaviour, "Zolt.UI.MainNavBarBtn")

 public:
  enum class State : int32_t { Locked = 10, Unlocked = 20, None = 1000 };

  engine::Ref<engine::GameObject> _lockedState;
  engine::Ref<engine::GameObject> _unlockedState;
  engine::Ref<engine::Button> _btn;
  engine::Ref<engine::Text> _lockedText;
  std::string _reachLvlString = "Reach lvl";
  engine::Ref<engine::Canvas> _notification;
  int _notificationSortingOrder = 0;
  engine::Vec2 _ftueFingerPosition{0};
  engine::Vec3 _ftueFingerRotation{0, 0, 120};

  ENGINE_FIELDS(_lockedState, _unlockedState, _btn, _lockedText, _reachLvlString, _notification,
                _notificationSortingOrder, _ftueFingerPosition, _ftueFingerRotation)

 public:
  int buttonIndex = 0;

  void OnFTUEShown(int rootSortingOrder) override;
  void OnFTUEHidden() override;
  virtual void OnShow() {}
  virtual void SetState(State state);
  virtual void OnClick() {}

  void Init(int index);
  void ShowNotification(bool show);
  State CurrentState() const { return _state; }
  bool NotificationShown() const;

  // Raised when a tutorial highlight of a bar button begins (true) and when its click ends it (false): the quests
  // screen hides itself and stays locked meanwhile.
  static engine::Event<bool> OnTutorialHighlight;

 protected:
  void Awake() override;
  // Text of the locked look: " {level}" then the phrase (the shop puts the phrase first).
  void SetLockedLevel(int levelIndex, bool phraseFirst = false);
  // The highlight of a button whose tutorial stage is not done; false when nothing was shown.
  bool BeginTutorial();
  // A click while the stage is open closes it and saves it as done.
  void EndTutorial(bool& stageDone);

 private:
  void Clicked();
  State _state = State::None;
  engine::Subscription clickSub_{};
};

class MainNavBarBtnSuperpowers : public MainNavBarBtn {
  ENGINE_TYPE(MainNavBarBtnSuperpowers, MainNavBarBtn, "Zolt.UI.MainNavBarBtnSuperpowers")
 public:
  void OnShow() override;
  void OnClick() override;
};

class MainNavBarBtnAbilities : public MainNavBarBtn {
  ENGINE_TYPE(MainNavBarBtnAbilities, MainNavBarBtn, "Zolt.UI.MainNavBarBtnAbilities")
 public:
  void OnShow() override;
  void OnClick() override;
};

class MainNavBarBtnSkins : public MainNavBarBtn {
  ENGINE_TYPE(MainNavBarBtnSkins, MainNavBarBtn, "Zolt.UI.MainNavBarBtnSkins")
 public:
  void OnShow() override;
  void OnClick() override;
};

class MainNavBarBtnHeroBase : public MainNavBarBtn {
  ENGINE_TYPE(MainNavBarBtnHeroBase, MainNavBarBtn, "Zolt.UI.MainNavBarBtnHeroBase")
 public:
  void OnShow() override;
  void OnClick() override;
  // Raised once the transition has covered the scene and the laboratory is open: the laboratory shows its room
  // and its screen. The composition META_LABORATORY is requested either way.
  static engine::Event<> OnOpenLaboratory;
};

class MainNavBarBtnShop : public MainNavBarBtn {
  ENGINE_TYPE(MainNavBarBtnShop, MainNavBarBtn, "Zolt.UI.MainNavBarBtnShop")
 public:
  void OnShow() override;
  void OnClick() override;
};

class MainNavBar : public Screen {
  ENGINE_TYPE(MainNavBar, Screen, "Zolt.UI.MainNavBar")

 public:
  engine::Ref<engine::Transform> _root;
  engine::Ref<MainNavBarBtnSuperpowers> _superpowersBtn;
  engine::Ref<MainNavBarBtnAbilities> _abilitiesBtn;
  engine::Ref<MainNavBarBtnSkins> _skinsBtn;
  engine::Ref<MainNavBarBtnHeroBase> _baseBtn;
  engine::Ref<MainNavBarBtnShop> _shopBtn;

  ENGINE_FIELDS(_root, _superpowersBtn, _abilitiesBtn, _skinsBtn, _baseBtn, _shopBtn)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::WIDGET_MAIN_NAV_BAR; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;

  void DisableButtons();
  void EnableButtons();
  int GetButtonCount() const;
  // Below the unlock level the bar stays hidden unless something other than no-ads was bought.
  static bool Gated();

 protected:
  void OnDestroy() override;

 private:
  void DoShow();
  void SetButtonsEnabled(bool on);
  static bool ShopShown();
  engine::Subscription lockSub_{};
};

// The older bar: three tabs over compositions, the selected one wider.
class ScreenNavigation : public Screen {
  ENGINE_TYPE(ScreenNavigation, Screen, "Zolt.UI.ScreenNavigation")

 public:
  engine::Ref<engine::ParticleSystem> worldFX;
  std::vector<engine::Ref<engine::Toggle>> navigation;
  std::vector<engine::Ref<engine::RectTransform>> icons;
  std::vector<engine::Ref<engine::Text>> texts;
  engine::Ref<engine::RectTransform> container;
  float selectedNormalizedWidth = 0.4f;
  float timeToTween = 0.3f;
  engine::Ease tweenEasing = engine::Ease::InOutCirc;
  float downscale = 0.7f;
  engine::Ref<engine::Image> notifications;

  ENGINE_FIELDS(worldFX, navigation, icons, texts, container, selectedNormalizedWidth, timeToTween, tweenEasing,
                downscale, notifications)

 public:
  int lastIdx = 0;
  float rectWidth = 0;
  std::vector<engine::Vec2> originalAnchor, original, downscaled;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::META_NAVIGATION; }
  void InitializeScreen() override;

  engine::GameObject* GetTalentsToggleRoot() const;
  void EnableWorldFxFTUE();
  void UnlockToggles();
  void GoToComposition(int navIdx, Composition where);
  void Layout(int navIdx, bool instant);
  void CheckNotification(int coins);

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void OnTab(int index, bool on);
  std::vector<engine::Subscription> tabSubs_;
  engine::Subscription coinsSub_{};
  std::vector<engine::TweenRef> tweens_;
};

}  // namespace Zolt::UI

ENGINE_ENUM(Zolt::UI::MainNavBarBtn::State, (Locked, 10), (Unlocked, 20), (None, 1000));
