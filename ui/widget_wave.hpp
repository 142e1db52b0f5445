#pragma once
// WidgetWave: the HUD's wave row. Its static OnWavePassed is how projectiles still in flight learn that the wave is
// over; the dying last enemy of a wave reports through WavePassed.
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

 private:
  int _passedWaves = 0;
};

}  // namespace Zolt::UI
