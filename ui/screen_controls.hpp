#pragma once
// The touch controls of a level. ScreenControls covers the playfield and takes every press: a press inside a side
// panel becomes that panel's direction, raised on OnAction and handed to the hero, unless a tutorial waits for the
// other side. ButtonDirectionControl is one side panel (its direction, its tint, its press animation and arrow key).
// ButtonSuperPunch shows the hero's super-punch meter and unleashes the selected superpower once the meter is full.
//
// Gates: Runtime::inputEnabled gates the arrow keys, the panels' press animation and the super-punch button and
// key. A press on a panel is not gated here; the hero itself ignores directions while it ignores input.
#include <string>

#include "data/item_ids.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "flow/ftue_utility.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class ScreenControls : public Screen, public engine::IPointerDownHandler {
  ENGINE_TYPE(ScreenControls, Screen, "Zolt.UI.ScreenControls")

 public:
  engine::Ref<engine::ParticleSystem> left;
  engine::Ref<engine::ParticleSystem> right;
  // Each side's dark overlay; its parent is that side's highlight root.
  engine::Ref<engine::RectTransform> darkLeft;
  engine::Ref<engine::RectTransform> darkRight;
  // The side panels: each carries a ButtonDirectionControl and the rectangle presses are tested against.
  engine::Ref<engine::GameObject> leftPanel;
  engine::Ref<engine::GameObject> rightPanel;

  ENGINE_FIELDS(left, right, darkLeft, darkRight, leftPanel, rightPanel)

 public:
  // Every press on a side panel and every arrow key, before the tutorial filter. Cleared at every engine start.
  static engine::Event<engine::Vec2Int> OnAction;

  engine::Vec2Int wantedDirection{0, 0};
  engine::Vec2Int lastDirection{0, 0};

  void InitializeScreen() override;
  void OnPointerDown(engine::PointerEventData& data) override;

  // Raises OnAction, then hands the direction to the hero unless a tutorial waits for the other side.
  void DirectionChange(engine::Vec2Int direction);
  // Starts the selected superpower and spends the meter; a power that cannot start (no row, no ability asset, a dead
  // hero, the same power already running) leaves the meter as it was and answers false.
  bool DoSuperPunch();
  Zolt::Data::SuperpowerItemID GetSelectedSuperpower() const;

  // The tutorial waits for one side. Throws when it already waits for one.
  void HighlightDirection(engine::Vec2Int wanted, bool needUIHighlight, FTUEType fTUEType);
  void DisableHighlight(engine::Vec2Int wanted);
  void DisableButtons();
  void EnableLeftButton(bool on);
  void EnableRightButton(bool on);

  engine::Canvas* RootCanvas() const { return _canvas.Get(); }
  const engine::TweenRef& TimeTween() const { return timeTween; }

 private:
  engine::Canvas* FindCanvas();
  bool PressInside(engine::GameObject* panel, engine::Vec2 screen);
  void PressPanel(engine::GameObject* panel);
  static void SetActive(engine::Transform* t, bool on);

  engine::TweenRef timeTween;
  engine::Ref<engine::Canvas> _canvas;
};

}  // namespace Zolt::UI

class ButtonDirectionControl : public engine::Behaviour {
  ENGINE_TYPE(ButtonDirectionControl, engine::Behaviour, "ButtonDirectionControl")

 public:
  engine::Vec2Int direction{0, 0};
  engine::Ref<engine::Transform> punchTarget;
  engine::Ref<engine::Image> buttonNormal;
  engine::Ref<engine::Image> buttonDarkened;

  ENGINE_FIELDS(direction, punchTarget, buttonNormal, buttonDarkened)

 public:
  // A press inside the panel: the press animation, while gameplay input is on.
  void OnPointerDown();
  Zolt::UI::ScreenControls* Owner() const { return owner.Get(); }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  engine::Ref<Zolt::UI::ScreenControls> owner;
  engine::Ref<engine::Canvas> _canvas;
  engine::TweenRef _tweener;
};

class ButtonSuperPunch : public engine::Behaviour, public engine::IPointerDownHandler {
  ENGINE_TYPE(ButtonSuperPunch, engine::Behaviour, "ButtonSuperPunch")

 public:
  engine::Ref<engine::CanvasGroup> canvas;
  engine::Ref<Zolt::UI::ScreenControls> owner;
  engine::Ref<engine::Transform> punchTarget;
  // Shows the meter; its fill is also the button's memory of last frame's meter.
  engine::Ref<engine::Image> fillSource;
  engine::Ref<engine::Image> punchReady;
  engine::Ref<engine::ParticleSystem> fillHighlight;
  // The pulsing hint played while the meter is full.
  engine::Ref<engine::Transform> ftueAnimation;
  float ftueAnimationScale = 1.15f;
  float ftueAnimationTime = 0.4f;
  float fadeinTime = 1;
  engine::Ease fadeinEase = engine::Ease::InExpo;
  float fadeoutTime = 1;
  engine::Ease fadeoutEase = engine::Ease::OutExpo;
  float shakeTime = 0.1f;
  float shakeStrength = 2;
  int shakeVibrato = 20;
  // The first-use slow motion: the time scale the button requests, from 1 toward 0, along this curve.
  engine::Curve ftueSlowmoCurve;
  float ftueSlowmoDuration = 1;

  ENGINE_FIELDS(canvas, owner, punchTarget, fillSource, punchReady, fillHighlight, ftueAnimation, ftueAnimationScale,
                ftueAnimationTime, fadeinTime, fadeinEase, fadeoutTime, fadeoutEase, shakeTime, shakeStrength,
                shakeVibrato, ftueSlowmoCurve, ftueSlowmoDuration)

 public:
  // The button that woke up last.
  static ButtonSuperPunch* Instance() { return _instance.Get(); }
  // The tutorial gate of presses (the hero's jump closes it while it flies).
  void EnableSuperPunch(bool on) { enabledSuperPunch_ = on; }
  bool SuperPunchEnabled() const { return enabledSuperPunch_; }
  void OnPointerDown(engine::PointerEventData& data) override;

  bool IsFull() const { return _isFull; }
  bool ShowingTapFTUE() const { return _isShowTapFTUE; }
  bool HintPlaying() const { return static_cast<bool>(ftueTween_); }

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool Fire();
  void PunchPress();
  void PlayHint();
  void StopHint();

  static inline engine::Ref<ButtonSuperPunch> _instance;
  bool enabledSuperPunch_ = true;
  bool _isShowTapFTUE = false;
  bool _isFull = false;
  // Whether the ready highlight plays (kept here: the particle system may be absent).
  bool highlightPlaying_ = false;
  engine::TweenRef _tweener;
  engine::TweenRef shakeTween;
  engine::TweenRef ftueTimeTweener;
  engine::TweenRef ftueTween_;
};
