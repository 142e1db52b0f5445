#pragma once
// WidgetWave: the HUD's wave row. It hears the dying last enemy of a wave (Enemy::OnWaveCleared) and reports the
// wave passed through WavePassed, which raises the static OnWavePassed for the rest of the HUD. Gameplay code that
// waits for the end of a wave listens to Enemy::OnWaveCleared instead.
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"

namespace Zolt::UI {

class WidgetWave : public engine::Behaviour {
  ENGINE_TYPE(WidgetWave, engine::Behaviour, "Zolt.UI.WidgetWave")

 public:
  // Cleared at every engine start.
  static engine::Event<> OnWavePassed;

  // Raises OnWavePassed, then counts the wave as passed on the row.
  void WavePassed();
  int PassedWaves() const { return _passedWaves; }

 protected:
  void Awake() override;

 private:
  int _passedWaves = 0;
};

}  // namespace Zolt::UI
