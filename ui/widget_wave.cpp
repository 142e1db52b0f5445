/*
 * Resets and animates a row of slots. SetWaves hides everything and starts the Appear routine for
 * the empty slots, while a cleared wave runs WavePassed, which fills one mark. The marks' own
 * active flags record progress, so a new count starts at the first mark only after SetWaves has
 * hidden them all.
 */
#include "ui/widget_wave.hpp"

#include "enemies/enemy.hpp"
#include "engine/core/engine.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace Zolt::UI {

engine::Event<> WidgetWave::OnWavePassed;

ENGINE_ON_BOOT([] { WidgetWave::OnWavePassed.Clear(); });

namespace {
engine::Image* ImageOf(engine::Transform* t) { return t ? t->gameObject().GetComponent<engine::Image>() : nullptr; }
}  // namespace

void WidgetWave::Awake() {
  Enemy::OnWaveCleared.Add(engine::Ref<engine::Object>(this), [this] { WavePassed(); });
}

void WidgetWave::SetWaves(int waves) {
  // A routine left from an earlier call would go on showing slots that are hidden below.
  StopRoutine(appearing_);
  passed_ = 0;
  for (const auto& slot : indicatorRoot)
    if (engine::Transform* t = slot.Get()) t->gameObject().SetActive(false);
  for (const auto& mark : indicatorFilled) {
    engine::Transform* t = mark.Get();
    if (!t) continue;
    t->gameObject().SetActive(false);
    if (engine::Image* image = ImageOf(t)) engine::tw::Fade(*image, 0, 0.1f);
  }
  if (gameObject().activeInHierarchy()) appearing_ = StartRoutine(Appear(waves));
}

engine::Routine WidgetWave::Appear(int waves) {
  // A level with more waves than slots shows the slots there are.
  for (int i = 0; i < waves && i < static_cast<int>(indicatorRoot.size()); ++i) {
    if (engine::Transform* slot = indicatorRoot[static_cast<size_t>(i)].Get()) {
      slot->gameObject().SetActive(true);
      if (engine::Image* image = ImageOf(slot)) {
        engine::Color c = image->color;
        // Starting transparent gives the fade to 1 its full range.
        c.a = 0;
        image->color = c;
        engine::tw::Fade(*image, 1, emptyAppearTime)->SetEase(emptyAppearEase).SetUpdate(true);
      }
      engine::tw::Punch(*slot, engine::PunchKind::Scale, engine::Vec3(emptyPunchStrength), emptyPunchTime, 10, 1)
          ->SetUpdate(true);
    }
    // Missing slots pause too; with the default 0.2 s, three slots start at about 0, 0.2 and 0.4
    // s.
    co_await engine::Wait::Seconds(emptyPause);
  }
}

void WidgetWave::WavePassed() {
  // Listeners run before the count rises, so PassedWaves() still gives them the old number.
  OnWavePassed.Invoke();
  ++passed_;
  for (const auto& mark : indicatorFilled) {
    engine::Transform* t = mark.Get();
    // activeSelf ignores hidden parents, so a filled mark still counts as filled then.
    if (!t || t->gameObject().activeSelf()) continue;
    t->gameObject().SetActive(true);
    if (engine::Image* image = ImageOf(t))
      engine::tw::Fade(*image, 1, passAppearTime)->SetEase(passAppearEase).SetUpdate(true);
    if (engine::Transform* slot = t->parent())
      engine::tw::Punch(*slot, engine::PunchKind::Scale, engine::Vec3(punchStrength), punchTime, 10, 1)
          ->SetDelay(punchDelay)
          .SetEase(punchEase)
          .SetUpdate(true);
    return;
  }
}

}  // namespace Zolt::UI
