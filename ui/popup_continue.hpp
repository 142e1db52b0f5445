#pragma once
// A two-button question: go on from the save (true) or start again (false).
#include "engine/ui/ui.hpp"
#include "ui/popup.hpp"

namespace Zolt::UI {

class PopupContinue : public PopupBackdrop<bool> {
  ENGINE_TYPE(PopupContinue, PopupBackdrop<bool>, "Zolt.UI.PopupContinue")

 public:
  engine::Ref<engine::Button> continueFromSave;
  engine::Ref<engine::Button> startAgain;

  ENGINE_FIELDS(continueFromSave, startAgain)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::POPUP_CONTINUE; }
  void InitializeScreen() override;
};

}  // namespace Zolt::UI
