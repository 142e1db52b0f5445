#pragma once
// The pause popup, as far as the top HUD opens it. The popups round builds its buttons, countdown and time scale.
#include "ui/popup.hpp"

namespace Zolt::UI {

class PopupPause : public PopupBackdrop<bool> {
  ENGINE_TYPE(PopupPause, PopupBackdrop<bool>, "Zolt.UI.PopupPause")

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::POPUP_PAUSE; }
};

}  // namespace Zolt::UI
