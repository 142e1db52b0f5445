// The screen manager's answers to the death and result sequences (flow/sequence_hud.hpp): the revive popup, the
// countdown and the game controls.
#include "flow/sequence_hud.hpp"
#include "ui/announcer.hpp"
#include "ui/popup_countdown.hpp"
#include "ui/popup_revive.hpp"
#include "ui/screen_controls.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

// Requests here follow one protocol: a handler checks that it can serve the request, marks it
// taken, then acts. A request that comes back with taken still false was served by nobody, and its
// callback has not been passed on from here.
void UIManager::ListenToTheSequences() {
  using Zolt::RuntimeFlow::SequenceHud;
  const engine::Ref<engine::Object> self(this);
  SequenceHud::ReviveOffered.Add(self, [this](SequenceHud::ReviveRequest& request) {
    // The popup's existence is tested before taken is set. Otherwise the sender would believe an
    // answer is coming from a popup that cannot open.
    if (!IsCurrent() || request.taken || !GetScreen<PopupRevive>()) return;
    // Set ahead of ShowPopup, so the request already reads as taken if the answer arrives during
    // that call.
    request.taken = true;
    ShowPopup<PopupRevive, bool>(request.answer);
  });
  SequenceHud::ReviveHidden.Add(self, [this](SequenceHud::HideRequest& request) {
    // With no revive popup present the request stays untaken and done is not handed over, leaving
    // the sender to carry on by itself.
    if (!IsCurrent() || request.taken || !PopupPresent(ScreenType::POPUP_REVIVE)) return;
    request.taken = true;
    HidePopup(ScreenType::POPUP_REVIVE, request.done);
  });
  // Carries no request, so the sender learns nothing about whether a popup was there.
  SequenceHud::ReviveHiddenInstant.Add(self, [this] {
    if (IsCurrent()) HidePopupInstant(ScreenType::POPUP_REVIVE);
  });
  SequenceHud::CountdownWanted.Add(self, [this](SequenceHud::CountdownRequest& request) {
    if (!IsCurrent() || request.taken || !GetScreen<PopupCountdown>()) return;
    request.taken = true;
    // Copied out because request is only a reference to the sender's object, while the popup's
    // callback may run after this handler has returned.
    auto done = request.done;
    ShowPopup<PopupCountdown, bool>([done](bool ended) {
      // Only a countdown that reports true continues the sequence; a false result ends here
      // without calling done.
      if (ended && done) done();
    });
  });
  SequenceHud::LocationAnnounced.Add(self, [this](const SequenceHud::Announcement& a) {
    ::AnnouncerLocation* announcer = IsCurrent() ? announcerLocation.Get() : nullptr;
    // The announcement is dereferenced for Play, so an event without one is dropped just like one
    // without an announcer.
    if (announcer && a.announcement) announcer->Play(*a.announcement, a.delay, a.speed);
  });
  SequenceHud::ControlsButtonsOff.Add(self, [this] {
    if (ScreenControls* controls = IsCurrent() ? GetScreen<ScreenControls>() : nullptr) controls->DisableButtons();
  });
  SequenceHud::ControlsHighlight.Add(self, [this](const SequenceHud::Highlight& h) {
    if (ScreenControls* controls = IsCurrent() ? GetScreen<ScreenControls>() : nullptr)
      controls->HighlightDirection(h.direction, h.needUIHighlight, h.type);
  });
  SequenceHud::ControlsHighlightOff.Add(self, [this](engine::Vec2Int d) {
    if (ScreenControls* controls = IsCurrent() ? GetScreen<ScreenControls>() : nullptr) controls->DisableHighlight(d);
  });
  SequenceHud::ControlsLeftEnabled.Add(self, [this](bool on) {
    if (ScreenControls* controls = IsCurrent() ? GetScreen<ScreenControls>() : nullptr) controls->EnableLeftButton(on);
  });
  SequenceHud::ControlsRightEnabled.Add(self, [this](bool on) {
    if (ScreenControls* controls = IsCurrent() ? GetScreen<ScreenControls>() : nullptr) controls->EnableRightButton(on);
  });
  // This one runs the other way: a press on the controls screen is passed on as a sequence event,
  // and only by the current manager, so several managers listening do not multiply one tap.
  ScreenControls::OnAction.Add(self, [this](engine::Vec2Int d) {
    if (IsCurrent()) SequenceHud::ControlsTapped.Invoke(d);
  });
  // A missing controls screen makes both showing and hiding do nothing.
  SequenceHud::ControlsShown.Add(self, [this](bool show) {
    ScreenControls* controls = IsCurrent() ? GetScreen<ScreenControls>() : nullptr;
    if (!controls) return;
    if (show)
      controls->Show();
    else
      controls->Hide();
  });
}

}  // namespace Zolt::UI
