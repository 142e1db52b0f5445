/*
 * Defines the events through which the level flow talks to the HUD, and the helpers that raise
 * requests. A helper passes its request by reference and Invoke runs the listeners before it
 * returns, so the helper can check `taken` and supply the default answer itself.
 */
#include "flow/sequence_hud.hpp"

#include "engine/core/engine.hpp"

namespace Zolt::RuntimeFlow {

engine::Event<SequenceHud::ReviveRequest&> SequenceHud::ReviveOffered;
engine::Event<SequenceHud::HideRequest&> SequenceHud::ReviveHidden;
engine::Event<> SequenceHud::ReviveHiddenInstant;
engine::Event<SequenceHud::CountdownRequest&> SequenceHud::CountdownWanted;
engine::Event<bool> SequenceHud::ControlsShown;
engine::Event<> SequenceHud::ControlsButtonsOff;
engine::Event<const SequenceHud::Highlight&> SequenceHud::ControlsHighlight;
engine::Event<engine::Vec2Int> SequenceHud::ControlsHighlightOff;
engine::Event<engine::Vec2Int> SequenceHud::ControlsTapped;
engine::Event<bool> SequenceHud::ControlsLeftEnabled;
engine::Event<bool> SequenceHud::ControlsRightEnabled;
engine::Event<const SequenceHud::Announcement&> SequenceHud::LocationAnnounced;

// The HUD of one engine does not answer the next one's level.
ENGINE_ON_BOOT([] {
  SequenceHud::ReviveOffered.Clear();
  SequenceHud::ReviveHidden.Clear();
  SequenceHud::ReviveHiddenInstant.Clear();
  SequenceHud::CountdownWanted.Clear();
  SequenceHud::ControlsShown.Clear();
  SequenceHud::ControlsButtonsOff.Clear();
  SequenceHud::ControlsHighlight.Clear();
  SequenceHud::ControlsHighlightOff.Clear();
  SequenceHud::ControlsTapped.Clear();
  SequenceHud::ControlsLeftEnabled.Clear();
  SequenceHud::ControlsRightEnabled.Clear();
  SequenceHud::LocationAnnounced.Clear();
});

// The request is a local that ends with this call, so a listener that takes it must copy the
// callback to answer later. Once taken, only the listener answers; otherwise the flow gets false
// here, before the call returns.
void SequenceHud::OfferRevive(std::function<void(bool)> answer) {
  ReviveRequest request{answer};
  ReviveOffered.Invoke(request);
  if (!request.taken && answer) answer(false);
}

void SequenceHud::HideRevive(std::function<void()> done) {
  HideRequest request{done};
  ReviveHidden.Invoke(request);
  if (!request.taken && done) done();
}

// With no taker the game goes on without a count. An empty callback is simply skipped.
void SequenceHud::Countdown(std::function<void()> done) {
  CountdownRequest request{done};
  CountdownWanted.Invoke(request);
  if (!request.taken && done) done();
}

}  // namespace Zolt::RuntimeFlow
