#pragma once
// WidgetWave: the HUD's row of wave slots. SetWaves lets as many empty slots appear, one after another, as the level
// has waves; each passed wave fills the next slot. It hears the dying last enemy of a wave (Enemy::OnWaveCleared)
// and raises the static OnWavePassed, which the enemies' grenades and rockets listen to. Gameplay code that waits
// for the end of a wave listens to Enemy::OnWaveCleared instead.
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/ease.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class WidgetWave : public Screen {
  ENGINE_TYPE(WidgetWave, Screen, "Zolt.UI.WidgetWave")

 public:
  // The empty slots, in order; each carries an image.
  std::vector<engine::Ref<engine::Transform>> indicatorRoot;
  // One filled mark per slot, each with an image; its parent slot is punched when it fills.
  std::vector<engine::Ref<engine::Transform>> indicatorFilled;
  float emptyAppearTime = 0.5f;
  engine::Ease emptyAppearEase = engine::Ease::OutExpo;
  float emptyPunchTime = 0.3f;
  float emptyPunchStrength = 1.2f;
  float emptyPause = 0.2f;
  float passAppearTime = 0.4f;
  engine::Ease passAppearEase = engine::Ease::OutExpo;
  float punchDelay = 0.2f;
  float punchTime = 0.3f;
  float punchStrength = 1.2f;
  engine::Ease punchEase = engine::Ease::InOutBounce;

  ENGINE_FIELDS(indicatorRoot, indicatorFilled, emptyAppearTime, emptyAppearEase, emptyPunchTime, emptyPunchStrength,
                emptyPause, passAppearTime, passAppearEase, punchDelay, punchTime, punchStrength, punchEase)

 public:
  // Cleared at every engine start.
  static engine::Event<> OnWavePassed;

  void InitializeScreen() override { screenType = ScreenType::WIDGET_WAVE; }
  // Rebuilds the row: every slot and mark hidden, then n slots appear emptyPause apart.
  void SetWaves(int waves);
  // Raises OnWavePassed, then fills the first empty mark, if any is left.
  void WavePassed();
  // Waves passed since the last SetWaves, filled or not.
  int PassedWaves() const { return passed_; }

 protected:
  void Awake() override;

 private:
  engine::Routine Appear(int waves);
  engine::RoutineHandle appearing_;
  int passed_ = 0;
};

}  // namespace Zolt::UI
