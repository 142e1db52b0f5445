#include "ui/widget_wave.hpp"

#include "engine/core/engine.hpp"

namespace Zolt::UI {

engine::Event<> WidgetWave::OnWavePassed;

ENGINE_ON_BOOT([] { WidgetWave::OnWavePassed.Clear(); });

void WidgetWave::WavePassed() {
  OnWavePassed.Invoke();
  ++_passedWaves;
}

}  // namespace Zolt::UI
