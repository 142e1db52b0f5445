// The screen manager's answers to the level flow's HUD events (flow/level_hud.hpp).
#include "engine/core/gameobject.hpp"
#include "flow/booster_sequence.hpp"
#include "flow/level_hud.hpp"
#include "ui/combo_counter.hpp"
#include "ui/low_hp_indicator.hpp"
#include "ui/notifications.hpp"
#include "ui/ui_manager.hpp"
#include "ui/wave_indicator.hpp"
#include "ui/widget_wave.hpp"

namespace Zolt::UI {

// Registers one handler per HUD event and ends by registering the sequence handlers too. Each
// handler tests IsCurrent() first, so a manager that is not the current one leaves the event, and
// any request that came with it, untouched.
void UIManager::ListenToTheLevel() {
  using Zolt::RuntimeFlow::LevelHud;
  // Passed to each Add beside a lambda that itself holds only a plain this.
  const engine::Ref<engine::Object> self(this);
  LevelHud::CompositionWanted.Add(self, [this](Composition composition) {
    if (IsCurrent()) GoToComposition(composition);
  });
  LevelHud::InputAllowed.Add(self, [this](bool on) {
    if (IsCurrent()) inputAllowed = on;
  });
  LevelHud::BossAnnounced.Add(self, [this](Zolt::Data::EnemyItemID boss) {
    if (IsCurrent()) ShowBossAnnouncer(boss);
  });
  LevelHud::WaveText.Add(self, [this](const std::string& text) {
    if (::Notifications* n = IsCurrent() ? notifications.Get() : nullptr) n->ShowWave(text);
  });
  // The answer travels back through the request reference. With no notifications object both times
  // keep the values the sender put there.
  LevelHud::RoundTripAsked.Add(self, [this](LevelHud::RoundTripRequest& request) {
    if (::Notifications* n = IsCurrent() ? notifications.Get() : nullptr) {
      request.seconds = n->RoundTripTime();
      request.seconds2 = n->RoundTripTime2();
    }
  });
  LevelHud::WaveCleared.Add(self, [this] {
    if (::Notifications* n = IsCurrent() ? notifications.Get() : nullptr) n->ShowWaveCleared();
  });
  LevelHud::LevelUpShown.Add(self, [this] {
    if (::Notifications* n = IsCurrent() ? notifications.Get() : nullptr) n->ShowLevelUp();
  });
  // The indicator is told to hide over 0.1 and then has its updating switched off, in that order.
  Zolt::RuntimeFlow::BoosterMenuHooks::LowHpHidden.Add(self, [this] {
    if (::LowHPIndicator* low = IsCurrent() ? lowHpIndicator.Get() : nullptr) {
      low->Hide(0.1f);
      low->SetShouldUpdate(false);
    }
  });
  LevelHud::AbilityDescribed.Add(self, [this](const std::string& text) {
    if (::Notifications* n = IsCurrent() ? notifications.Get() : nullptr) n->ShowAbilityDescription(text);
  });
  // The first manager to find the widget answers, and later handlers see answered and back off.
  // The flag is set only after the lookup succeeds, so the sender can tell "no widget" (answered
  // still false) from "widget present but inactive" (answered true, active false).
  LevelHud::WidgetWaveAsked.Add(self, [this](LevelHud::WidgetWaveRequest& request) {
    if (!IsCurrent() || request.answered) return;
    if (WidgetWave* widget = GetScreen<WidgetWave>()) {
      request.answered = true;
      request.active = widget->gameObject().activeInHierarchy();
    }
  });
  LevelHud::WavesSet.Add(self, [this](int waves) {
    if (WidgetWave* widget = IsCurrent() ? GetScreen<WidgetWave>() : nullptr) widget->SetWaves(waves);
  });
  LevelHud::WidgetWaveHidden.Add(self, [this] {
    if (WidgetWave* widget = IsCurrent() ? GetScreen<WidgetWave>() : nullptr) widget->Hide();
  });
  // One event carries both directions, so the indicator is looked up once and a missing one ends
  // the handler before the branch.
  LevelHud::WaveIndicatorShown.Add(self, [this](bool show) {
    WaveIndicator* indicator = IsCurrent() ? GetScreen<WaveIndicator>() : nullptr;
    if (!indicator) return;
    if (show)
      indicator->Show();
    else
      indicator->Hide();
  });
  // Unlike the wave indicator, the counter comes from the manager's own comboCounter reference,
  // not from a screen lookup.
  LevelHud::ComboShown.Add(self, [this](bool show) {
    ComboCounter* display = IsCurrent() ? comboCounter.Get() : nullptr;
    if (!display) return;
    if (show)
      display->Show();
    else
      display->Hide();
  });
  LevelHud::ComboReset.Add(self, [this] {
    if (ComboCounter* display = IsCurrent() ? comboCounter.Get() : nullptr) display->Reset();
  });
  // The revive, countdown and control handlers hang on this call, so whoever calls this method
  // gets both sets.
  ListenToTheSequences();
}

}  // namespace Zolt::UI
