/*
 * Lets the level flow reach a HUD it does not know: it raises static events, and listeners react
 * or write an answer into a request passed by reference. The helpers build a request with
 * defaults, raise the event and read the request back at once, so a listener has to answer before
 * it returns.
 */
#include "flow/level_hud.hpp"

#include "engine/core/engine.hpp"

namespace Zolt::RuntimeFlow {

engine::Event<Zolt::UI::Composition> LevelHud::CompositionWanted;
engine::Event<bool> LevelHud::InputAllowed;
engine::Event<Zolt::Data::EnemyItemID> LevelHud::BossAnnounced;
engine::Event<const std::string&> LevelHud::WaveText;
engine::Event<LevelHud::RoundTripRequest&> LevelHud::RoundTripAsked;
engine::Event<> LevelHud::WaveCleared;
engine::Event<> LevelHud::LevelUpShown;
engine::Event<const std::string&> LevelHud::AbilityDescribed;
engine::Event<LevelHud::WidgetWaveRequest&> LevelHud::WidgetWaveAsked;
engine::Event<int> LevelHud::WavesSet;
engine::Event<> LevelHud::WidgetWaveHidden;
engine::Event<bool> LevelHud::WaveIndicatorShown;
engine::Event<bool> LevelHud::ComboShown;
engine::Event<> LevelHud::ComboReset;

// The HUD of one engine does not answer the next one's level.
ENGINE_ON_BOOT([] {
  // The list must name every event defined above; one left out would keep its old listeners across
  // a boot.
  LevelHud::CompositionWanted.Clear();
  LevelHud::InputAllowed.Clear();
  LevelHud::BossAnnounced.Clear();
  LevelHud::WaveText.Clear();
  LevelHud::RoundTripAsked.Clear();
  LevelHud::WaveCleared.Clear();
  LevelHud::LevelUpShown.Clear();
  LevelHud::AbilityDescribed.Clear();
  LevelHud::WidgetWaveAsked.Clear();
  LevelHud::WavesSet.Clear();
  LevelHud::WidgetWaveHidden.Clear();
  LevelHud::WaveIndicatorShown.Clear();
  LevelHud::ComboShown.Clear();
  LevelHud::ComboReset.Clear();
});

float LevelHud::RoundTripTime() {
  RoundTripRequest request;
  RoundTripAsked.Invoke(request);
  return request.seconds;
}

float LevelHud::RoundTripTime2() {
  RoundTripRequest request;
  RoundTripAsked.Invoke(request);
  return request.seconds2;
}

bool LevelHud::IsWidgetWaveReady() {
  WidgetWaveRequest request;
  WidgetWaveAsked.Invoke(request);
  // Not answered gives true, answered but inactive gives false, answered and active gives true.
  return !request.answered || request.active;
}

}  // namespace Zolt::RuntimeFlow
