/*
 * Animates a combo number through four replaceable tweens (show, hide, punch, colour) and an
 * endless shake. Awake records the starting font size and gradient and derives the steps by which
 * UpdateCounter and IncreaseTextSize grow the punch and the text. Show and Hide finish each
 * other's tween before starting their own, and the end of a hide restores the recorded look for
 * the next combo. The punch strength is separate: it accumulates until Reset.
 */
#include "ui/combo_counter.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/fx/particle_system.hpp"
#include "engine/log/log.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "powers/ability_combo_counter.hpp"

namespace Zolt::UI {

namespace {

engine::Color Lerp(const engine::Color& a, const engine::Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

engine::VertexGradient Lerp(const engine::VertexGradient& a, const engine::VertexGradient& b, float t) {
  return {Lerp(a.topLeft, b.topLeft, t), Lerp(a.topRight, b.topRight, t), Lerp(a.bottomLeft, b.bottomLeft, t),
          Lerp(a.bottomRight, b.bottomRight, t)};
}

void Paint(engine::Text* text, const engine::VertexGradient& g) {
  if (!text) return;
  text->enableVertexGradient = true;
  text->colorGradient = g;
}

}  // namespace

// Completes rather than kills, so the old tween lands on its end values and its OnComplete runs.
// The callers depend on that: finishing a hide also restores the text size and gradient.
void ComboCounter::Finish(engine::TweenRef& t) {
  if (t && t->IsActive()) t->Complete();
  t = nullptr;
}

void ComboCounter::Awake() {
  engine::Text* number = counter.Get();
  if (number) number->text = "0";
  // Scale 0 keeps the counter out of sight until the first Show.
  transform().SetLocalScale(engine::Vec3(0));
  if (number) {
    engine::tw::Shake(number->transform(), engine::ShakeKind::Position, duration, strength, vibrato, randomness, false,
                      true)
        ->SetLoops(-1)
        .SetUpdate(true);
    startGradient = gradient_ = number->colorGradient;
    startTextSize = number->fontSize;
  }
  int maxHits = 0;
  if (auto* ability = dynamic_cast<AbilityComboCounter*>(abilityComboCounter.Get())) {
    try {
      maxHits = ability->MaxHits();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("ComboCounter: ") + e.what());
    }
  } else {
    engine::Log::Warning("ComboCounter '" + gameObject().Name() + "': no combo ability; the punch does not grow");
  }
  // With punchMax 0.5, a last milestone of 50 hits adds 0.01 per update. A missing ability or a
  // failed MaxHits leaves maxHits at 0, which also avoids the division.
  punchStep = maxHits > 0 ? punchMax / static_cast<float>(maxHits) : 0;
  // From a starting size of 100 to a maximum of 150 in 5 steps, each step adds 10.
  textSizeStep = cutoffForMaxText > 0 ? (maxTextSize - startTextSize) / static_cast<float>(cutoffForMaxText) : 0;
}

void ComboCounter::UpdateCounter(int value, int maxHitsCount) {
  count_ = value;
  maxHits_ = maxHitsCount;
  // Growth counts calls, not the value passed. Past maxHitsCount the punch still plays, at the
  // strength reached.
  if (value <= maxHitsCount) currentPunch += punchStep;
  Finish(punchTween);
  punchTween = engine::tw::Punch(transform(), engine::PunchKind::Scale, engine::Vec3(currentPunch), punchTime, 10, 1);
  punchTween->SetEase(punchEase).SetUpdate(true);
  if (engine::Text* number = counter.Get()) number->text = std::to_string(value);
}

void ComboCounter::Show() {
  // Set ahead of the early return, so Shown is right even when a show is already running.
  shown_ = true;
  if (Showing()) return;
  Finish(hideTween);
  showTween = engine::tw::Scale(transform(), 1.0f, showScaleTime);
  showTween->SetEase(showEase).SetUpdate(true);
}

void ComboCounter::Hide() {
  shown_ = false;
  if (Hiding()) return;
  Finish(showTween);
  const engine::Ref<ComboCounter> self(this);
  hideTween = engine::tw::Scale(transform(), 0.0f, hideTime);
  // The look is restored only after the shrink, so the colours and size do not snap back while the
  // number is still visible.
  hideTween->SetUpdate(true).OnComplete([self] {
    if (!self) return;
    Paint(self->counter.Get(), self->startGradient);
    Paint(self->combo.Get(), self->startGradient);
    if (engine::Text* number = self->counter.Get()) number->fontSize = self->startTextSize;
    self->textSizeSteps_ = 0;
    self->gradient_ = self->startGradient;
  });
}

void ComboCounter::IncreaseTextSize() {
  ++textSizeSteps_;
  if (engine::Text* number = counter.Get()) number->fontSize = std::min(maxTextSize, number->fontSize + textSizeStep);
}

void ComboCounter::SetGradient(const engine::VertexGradient& gradient) {
  Finish(colorTween);
  gradient_ = gradient;
  if (auto* fx = colorChangeFX.Get()) {
    fx->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    fx->Play(true);
  }
  engine::Text* number = counter.Get();
  // Read after Finish, so an interrupted blend has already landed on its target and the new one
  // starts there. Without a number label both ends are equal, and the other text takes the new
  // gradient at once.
  const engine::VertexGradient from = number ? number->colorGradient : gradient;
  const engine::Ref<ComboCounter> self(this);
  colorTween = engine::tw::Float(0, 1, colorChangeDuration, [self, from, gradient](float t) {
    if (!self) return;
    const engine::VertexGradient g = Lerp(from, gradient, t);
    Paint(self->counter.Get(), g);
    Paint(self->combo.Get(), g);
  });
  colorTween->SetEase(engine::Ease::Linear).SetUpdate(true).OnComplete([self, gradient] {
    if (!self) return;
    Paint(self->counter.Get(), gradient);
    Paint(self->combo.Get(), gradient);
  });
}

}  // namespace Zolt::UI
