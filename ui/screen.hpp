#pragma once
// Screen: the base of every screen, widget, counter and popup the UI manager registers. Showing and hiding fade the
// screen's canvas group on real time and switch its object on and off; a show or hide asked for while the same fade
// runs is dropped (its callback never comes), one asked for during the opposite fade waits for that fade to end.
//
// PanelBase: the small panel base of the two panels the manager does not register (sign-in, exit).
#include <functional>
#include <string>

#include "data/screen_type.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/tween/ease.hpp"

namespace engine {
class Button;
class CanvasGroup;
}  // namespace engine

namespace Zolt::UI {

class Screen : public engine::Behaviour {
  ENGINE_TYPE(Screen, engine::Behaviour, "Zolt.UI.Screen")

 public:
  using Callback = std::function<void()>;

  Zolt::UI::ScreenType screenType = Zolt::UI::ScreenType::NONE;
  float appearSeconds = 0.3f;
  engine::Ease appearEase = engine::Ease::OutExpo;
  float hideSeconds = 0.3f;
  engine::Ease hideEase = engine::Ease::InExpo;

  ENGINE_FIELDS(screenType, appearSeconds, appearEase, hideSeconds, hideEase)

 public:
  // The type the manager files the screen under; some screens report a fixed one.
  virtual Zolt::UI::ScreenType ScreenType() const { return screenType; }
  // Once, from the manager's set-up, before the first HideInstant.
  virtual void InitializeScreen() {}
  virtual void Show(Callback onComplete = {});
  virtual void ShowInstant();
  // A composition switch kept this screen on.
  virtual void ShowRe() {}
  virtual void Hide(Callback onComplete = {});
  virtual void HideInstant();
  // A switch to a composition holding this screen has finished.
  virtual void OnCompositionChanged() {}

  bool Shown() const { return shown; }
  bool ShowProcess() const { return showProcess; }
  bool HideProcess() const { return hideProcess; }
  engine::CanvasGroup* CanvasGroup();

  // The four screen types that open the native feed ad while they are visible (by the authored field).
  static bool IsFeedAdType(Zolt::UI::ScreenType type);
  // Gives a rewarded-video button its placement; nothing for no button or one without the video-button state.
  static void SetVideoBtnPlace(engine::Button* btn, const std::string& place);

 protected:
  void OnDestroy() override;

  bool shown = false;
  bool showProcess = false;
  bool hideProcess = false;

 private:
  void BeginShow(Callback onComplete);
  void BeginHide(Callback onComplete);
  void SetGroup(float alpha, bool interactive);

  engine::Ref<engine::CanvasGroup> canvasGroup;
};

}  // namespace Zolt::UI

class PanelBase : public engine::Behaviour {
  ENGINE_TYPE(PanelBase, engine::Behaviour, "PanelBase")

 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  bool showOriginAds = false;

  ENGINE_FIELDS(canvasGroup, showOriginAds)

 public:
  bool isShowing = false;
  void Show();
  void Hide();
};
