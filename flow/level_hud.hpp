#pragma once
// What the level flow needs of the HUD and the screen manager, declared on the flow's side. The level runtime, the
// launch and spawn nodes and the level script raise these events where they would drive the UI; the UI (ui/) listens
// and answers. In a scene without a HUD nobody answers and the level plays on with the defaults the requests carry.
#include <string>

#include "data/item_ids.hpp"
#include "data/screen_type.hpp"
#include "engine/core/event.hpp"

namespace Zolt::RuntimeFlow {

struct LevelHud {
  // ---- the screen manager
  // Switch the visible screens to a composition (UIManager.GoToComposition).
  static engine::Event<Zolt::UI::Composition> CompositionWanted;
  // Open or close the UI's input gate (UIManager.inputAllowed).
  static engine::Event<bool> InputAllowed;
  // Show the boss announcement of an enemy kind (UIManager.ShowBossAnnouncer).
  static engine::Event<Zolt::Data::EnemyItemID> BossAnnounced;

  // ---- notifications
  // Show a wave text such as "BOSS DEFEATED" (Notifications.ShowWave).
  static engine::Event<const std::string&> WaveText;
  // How long a notification takes to come and go (Notifications.RoundTripTime); 0 when nobody answers.
  struct RoundTripRequest {
    float seconds = 0;
    float seconds2 = 0;  // after an ability description (RoundTripTime2)
  };
  static engine::Event<RoundTripRequest&> RoundTripAsked;
  // The "wave cleared" and "level up" banners, and an ability's description (Notifications.ShowWaveCleared,
  // ShowLevelUp, ShowAbilityDescription).
  static engine::Event<> WaveCleared;
  static engine::Event<> LevelUpShown;
  static engine::Event<const std::string&> AbilityDescribed;

  // ---- the wave widgets
  // Whether the wave widget (the WidgetWave screen) is active in the scene. Nobody answering means there is no HUD
  // to wait for; a HUD that answers false holds the level script until it answers true.
  struct WidgetWaveRequest {
    bool answered = false;
    bool active = false;
  };
  static engine::Event<WidgetWaveRequest&> WidgetWaveAsked;
  // The level's number of waves (WidgetWave.SetWaves).
  static engine::Event<int> WavesSet;
  // Hide the WidgetWave screen at the level's end.
  static engine::Event<> WidgetWaveHidden;
  // Show (true) or hide (false) the wave indicator (WaveIndicator.Show / Hide).
  static engine::Event<bool> WaveIndicatorShown;

  // ---- the combo display
  // Show (true) or hide (false) the HUD's combo counter (ComboCounter.Show / Hide).
  static engine::Event<bool> ComboShown;
  // Set the combo display's punch count back to 0 (ComboCounter.Reset).
  static engine::Event<> ComboReset;

  // ---- helpers that raise the events with their defaults
  static float RoundTripTime();
  static float RoundTripTime2();
  // True when nobody answers (no HUD to wait for).
  static bool IsWidgetWaveReady();
};

}  // namespace Zolt::RuntimeFlow
