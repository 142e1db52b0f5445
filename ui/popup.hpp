#pragma once
// Popup<TResult>: a screen opened over the current composition by UIManager::ShowPopup that answers its opener
// through a result callback, and closes itself through UIManager::HidePopup with its own type.
// PopupBackdrop<TResult>: a popup whose dimming backdrop fades in before its content and out after it.
#include <functional>

#include "engine/ui/canvas.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

template <class TResult>
class Popup : public Screen {
  ENGINE_TYPE(Popup, Screen, "Zolt.UI.Popup")

 public:
  // Replaces any earlier callback; the manager injects it just before it shows the popup.
  void InjectResult(std::function<void(TResult)> callback) { result = std::move(callback); }

 protected:
  std::function<void(TResult)> result;
};

// The backdrop sequence, shared by every result type.
class PopupBackdropBase {
 public:
  engine::Ref<engine::CanvasGroup> backdrop;
  engine::Ref<engine::CanvasGroup> root;
  float backdropAppearSeconds = 0.18f;
  engine::Ease backdropAppearEase = engine::Ease::Linear;
  float backdropHideSeconds = 0.18f;
  engine::Ease backdropHideEase = engine::Ease::Linear;

 protected:
  void BackdropShow(Screen& self, bool& shown, std::function<void()> onComplete);
  // A hide asked for while the popup still fades in waits for that, then fades out: dropping it would leave a
  // popup on screen that the manager no longer counts as open.
  void BackdropHide(Screen& self, bool& shown, std::function<void()> onComplete);

 private:
  bool showing_ = false;
};

template <class TResult>
class PopupBackdrop : public Popup<TResult>, public PopupBackdropBase {
  ENGINE_TYPE(PopupBackdrop, Popup<TResult>, "Zolt.UI.PopupBackdrop")

 public:
  ENGINE_FIELDS(backdrop, root, backdropAppearSeconds, backdropAppearEase, backdropHideSeconds, backdropHideEase)

 public:
  void Show(Screen::Callback onComplete = {}) override { BackdropShow(*this, this->shown, std::move(onComplete)); }
  void Hide(Screen::Callback onComplete = {}) override { BackdropHide(*this, this->shown, std::move(onComplete)); }
};

}  // namespace Zolt::UI
