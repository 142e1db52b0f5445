#pragma once
// WaveIndicator: "Wave {0}/{1}" with the number of the wave's enemies still standing, refreshed on every kill.
#include "engine/core/gameobject.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/text.hpp"
#include "ui/screen.hpp"

class Runtime;

namespace Zolt::UI {

class WaveIndicator : public Screen {
  ENGINE_TYPE(WaveIndicator, Screen, "Zolt.UI.WaveIndicator")

 public:
  engine::Ref<engine::Text> waveCounter;
  engine::Ref<engine::Text> enemyCounter;

  ENGINE_FIELDS(waveCounter, enemyCounter)

 public:
  void InitializeScreen() override { screenType = ScreenType::WAVE_COUNTER_WINGET; }
  // Fades in on game time (0.2 s) while it scales up (0.3 s), then refreshes.
  void Show(Callback onComplete = {}) override;
  // Fades and scales out on real time in 0.2 s, then deactivates.
  void Hide(Callback onComplete = {}) override;
  // Shrinks and fades together over the duration of real time, then deactivates.
  void HideIndependent(float duration);
  void Refresh();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine HideOverTime(float duration);
  engine::Ref<Runtime> cachedRuntime;
  bool subscribed_ = false;
};

}  // namespace Zolt::UI
