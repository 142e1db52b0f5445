#include "ui/widget_wave.hpp"

#include "enemies/enemy.hpp"
#include "engine/core/engine.hpp"

namespace Zolt::UI {

engine::Event<> WidgetWave::OnWavePassed;

ENGINE_ON_BOOT([] { WidgetWave::OnWavePassed.Clear(); });

void WidgetWave::Awake() {
  Enemy::OnWaveCleared.Add(engine::Ref<engine::Object>(this), [this] { WavePassed(); });
}

void WidgetWave::WavePassed() {
  OnWavePassed.Invoke();
  ++_passedWaves;
}

}  // namespace Zolt::UI
