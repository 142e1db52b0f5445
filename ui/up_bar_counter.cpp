/*
 * Keeps a number on screen above a tracked transform. Track stores the target and offset,
 * ChangeCounter animates the label to a new value, and Process moves the widget whenever the
 * overlay calls it.
 */
#include "ui/up_bar_counter.hpp"

#include <string>

#include "engine/fx/particle_system.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/ui/ui_tweens.hpp"

void UpBarCounter::Awake() {
  _counterLabel = GetComponent<engine::Text>();
  if (!_counterLabel) _counterLabel = gameObject().GetComponentInChildren<engine::Text>();
}

void UpBarCounter::Track(engine::Transform& target, engine::Vec3 offset) {
  _target = &target;
  _offset = offset;
  _tracked = true;
}

void UpBarCounter::ChangeCounter(int value) {
  // Stored before the label check, so Value and Visible stay right even without a label.
  _value = value;
  engine::Text* label = _counterLabel.Get();
  if (!label) return;
  const float alpha = value != 0 ? 1.0f : 0.0f;
  if (label->color.a != alpha) engine::tw::Fade(*label, alpha, AlphaDuration);
  const std::string text = std::to_string(value);
  // An unchanged number stops here: no effect, no bounce.
  if (label->text == text) return;
  if (auto* effect = fx.Get()) {
    if (effect->isPlaying()) effect->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    effect->Play(true);
  }
  const engine::Ref<engine::Text> ref(label);
  // With the default 0.2 the label shrinks for 0.1 s, swaps its text, then grows back for 0.1 s.
  const float half = BounceDuration / 2;
  engine::tw::Scale(label->transform(), BounceRescale, half)
      ->SetEase(engine::Ease::InBounce)
      .OnComplete([ref, text, half] {
        // The label may be destroyed during the first half.
        if (!ref) return;
        engine::tw::Scale(ref->transform(), 1.0f, half)->SetEase(engine::Ease::OutBounce);
        ref->text = text;
      });
}

void UpBarCounter::Process(engine::Camera* camera, Zolt::UI::HPOverlay& overlay) {
  // A counter that was never given to Track simply waits.
  if (!_target) {
    // Tracked once and its owner gone since: nobody will hand the counter back.
    if (_tracked) overlay.Remove(gameObject());
    return;
  }
  engine::Transform* target = _target.Get();
  engine::Vec2 local;
  if (overlay.WorldToLocal(camera, target->position() + _offset, local))
    transform().SetLocalPosition(engine::Vec3(local, 0));
}
