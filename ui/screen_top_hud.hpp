#pragma once
// The level HUD's top bar. Its pause button asks for an interstitial at once and opens the pause popup while the
// hero lives; in the first session there is no pause button.
#include "engine/ui/selectable.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class ScreenTopHUD : public Screen {
  ENGINE_TYPE(ScreenTopHUD, Screen, "Zolt.UI.ScreenTopHUD")

 public:
  engine::Ref<engine::Button> pauseButton;

  ENGINE_FIELDS(pauseButton)

 public:
  void InitializeScreen() override;
  void OnPause();
};

}  // namespace Zolt::UI
