/*
 * Compares the hero's health with a threshold each frame while the check is on, and tints the
 * image to match; _isActive lets Show() and Hide() act only on a change, so running tweens are not
 * restarted every frame.
 */
#include "ui/low_hp_indicator.hpp"

#include "data/parametr.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "ui/hud_level.hpp"
#include "ui/ui_manager.hpp"

void LowHPIndicator::Start() {
  if (auto* image = _image.Get()) image->color = _inactiveColor;
  _isActive = false;
}

void LowHPIndicator::Update() {
  if (!_shouldUpdate) return;
  auto* hero = Zolt::UI::LevelHero();
  if (!hero) return;
  using Zolt::UI::UIManager;
  if (UIManager::HasInstance() && UIManager::Instance()->CurrentPopupsCount() > 0) {
    Hide();
    return;
  }
  const ::Health& health = hero->Health();
  const float full = health.Value();
  // A full value of 0 counts as fraction 0. Health 20 of 100 gives 0.2, which already shows the
  // warning at a threshold of 0.2.
  const float f = full > 0 ? health.CurrentValue() / full : 0;
  if (f <= _hpPercentToActivate)
    Show();
  else
    Hide();
}

void LowHPIndicator::Show() {
  if (_isActive) return;
  _isActive = true;
  engine::Image* image = _image.Get();
  if (!image) return;
  engine::tw::Kill(image);
  const engine::Ref<engine::Image> ref(image);
  const engine::Color to = _activeToColor;
  // Captures a Ref because the image may be gone when the first fade ends.
  engine::tw::Color(*image, _activeFromColor, 0.3f)->OnComplete([ref, to] {
    if (ref) engine::tw::Color(*ref, to, 0.5f)->SetLoops(-1, engine::LoopType::Yoyo);
  });
}

void LowHPIndicator::Hide(float) {
  if (!_isActive) return;
  _isActive = false;
  engine::Image* image = _image.Get();
  if (!image) return;
  engine::tw::Kill(image);
  engine::tw::Color(*image, _inactiveColor, 0.1f);
}
