#pragma once
// LowHPIndicator: the red screen-edge pulse while the hero's health is at or below a fraction of its full value.
// Any open popup (the pause popup among them) switches it off; the booster and ability sequences stop its check.
#include "engine/core/gameobject.hpp"
#include "engine/ui/graphic.hpp"

class LowHPIndicator : public engine::Behaviour {
  ENGINE_TYPE(LowHPIndicator, engine::Behaviour, "LowHPIndicator")

 public:
  engine::Ref<engine::Image> _image;
  engine::Color _inactiveColor = engine::Color::White();
  engine::Color _activeFromColor = engine::Color::Red();
  engine::Color _activeToColor = engine::Color::Red();
  float _hpPercentToActivate = 0.2f;

  ENGINE_FIELDS(_image, _inactiveColor, _activeFromColor, _activeToColor, _hpPercentToActivate)

 public:
  bool ShouldUpdate() const { return _shouldUpdate; }
  void SetShouldUpdate(bool on) { _shouldUpdate = on; }
  bool IsActive() const { return _isActive; }
  void Show();
  // The duration is not used: the warning always fades out in 0.1 s.
  void Hide(float transitionDuration = 0);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool _isActive = false;
  bool _shouldUpdate = true;
};
