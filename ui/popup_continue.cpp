/*
 * Passes each button's click to the popup's result callback; neither click hides the popup here.
 */
#include "ui/popup_continue.hpp"

#include "engine/log/log.hpp"

namespace Zolt::UI {

void PopupContinue::InitializeScreen() {
  screenType = ScreenType::POPUP_CONTINUE;
  engine::Ref<PopupContinue> self(this);
  if (continueFromSave)
    continueFromSave->onClick.AddListener([self] {
      if (self && self->result) self->result(true);
    });
  if (startAgain)
    startAgain->onClick.AddListener([self] {
      if (self && self->result) self->result(false);
    });
  // Logged only after wiring, so a button that is set still works without the other.
  if (!continueFromSave || !startAgain)
    engine::Log::Error("PopupContinue " + gameObject().Name() + ": continueFromSave and startAgain must be set");
}

}  // namespace Zolt::UI
