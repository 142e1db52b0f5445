#pragma once
// What the death and result sequences need of the screens, declared on the flow's side like LevelHud: the revive
// offer, the 3-2-1 countdown and the game controls. The UI takes a request by setting `taken` and answers through
// its callback later; a request nobody takes is answered at once with the default it names, so a scene without a
// HUD still ends its level.
#include <functional>

#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"
#include "flow/ftue_utility.hpp"

namespace Zolt::RuntimeFlow {

struct SequenceHud {
  // Offer a revive for a rewarded video; the answer is true for a watched video. Untaken: declined.
  struct ReviveRequest {
    std::function<void(bool)> answer;
    bool taken = false;
  };
  static engine::Event<ReviveRequest&> ReviveOffered;

  // Close the revive offer; `done` runs when it has finished hiding. Untaken: done at once.
  struct HideRequest {
    std::function<void()> done;
    bool taken = false;
  };
  static engine::Event<HideRequest&> ReviveHidden;
  // Close the revive offer at once (nothing when it is already closing).
  static engine::Event<> ReviveHiddenInstant;

  // Count 3-2-1 while the game stands still; `done` runs when the count ends. Untaken: done at once.
  struct CountdownRequest {
    std::function<void()> done;
    bool taken = false;
  };
  static engine::Event<CountdownRequest&> CountdownWanted;

  // Show (true) or hide (false) the game controls.
  static engine::Event<bool> ControlsShown;

  // The first-fight tutorial and the controls (ScreenControls): switch the buttons off, so that only highlighted
  // taps work; highlight a side; end a side's highlight; and every tap on the controls, raised by the UI.
  static engine::Event<> ControlsButtonsOff;
  struct Highlight {
    engine::Vec2Int direction{0, 0};
    bool needUIHighlight = true;
    FTUEType type = FTUEType::Attack;
  };
  static engine::Event<const Highlight&> ControlsHighlight;
  static engine::Event<engine::Vec2Int> ControlsHighlightOff;
  static engine::Event<engine::Vec2Int> ControlsTapped;
  // The back-dash lesson switches one side's panel on or off.
  static engine::Event<bool> ControlsLeftEnabled;
  static engine::Event<bool> ControlsRightEnabled;

  // Play a location's announcement (AnnouncerLocation.Play) with the node's delay and speed.
  struct Announcement {
    engine::GameObject* announcement = nullptr;
    float delay = 0;
    float speed = 2;
  };
  static engine::Event<const Announcement&> LocationAnnounced;

  // ---- helpers that raise the requests and answer the untaken ones
  static void OfferRevive(std::function<void(bool)> answer);
  static void HideRevive(std::function<void()> done);
  static void Countdown(std::function<void()> done);
};

}  // namespace Zolt::RuntimeFlow
