#pragma once
// The exit confirmation panel. Nothing opens it in this edition (the host runs its own exit dialog on the back key),
// but while it shows it owns the engine's time scale and the level runtime leaves the scale alone. It shows and hides
// through its canvas group, as every panel does; services sit below the screens, so it keeps that itself.
#include "engine/core/gameobject.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/selectable.hpp"

class ExitView : public engine::Behaviour {
  ENGINE_TYPE(ExitView, engine::Behaviour, "ExitView")

 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  bool showOriginAds = false;
  engine::Ref<engine::Button> exitBtn;
  engine::Ref<engine::Button> cancelBtn;
  engine::Ref<engine::Button> closeBtn;

  ENGINE_FIELDS(canvasGroup, showOriginAds, exitBtn, cancelBtn, closeBtn)

 public:
  static inline bool isShowing = false;
  static inline float tmpTimeScale = 1;

  void Show();
  void Close();
  bool Shown() const { return shown_; }

 protected:
  void Start() override;

 private:
  void SetShown(bool on);
  bool shown_ = false;
};
