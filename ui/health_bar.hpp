#pragma once
// HealthBar: a bar that floats over its target on the HP overlay. Its fill moves to the health in 0.1 s; a ghost
// fill trails behind and catches up once the health has stood still for ghostFillDuration, or at once on the
// fourth change below full in a row. A new bar starts empty and fills to the health on its first frame.
#include <string>
#include <vector>

#include "combat/hud.hpp"
#include "combat/hud_shield.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "ui/hp_overlay.hpp"

class Health;
class Parametr;
class HealDig;

namespace Zolt::UI {

class HealthBar : public engine::Behaviour,
                  public IWorldUI,
                  public Zolt::RuntimeFlow::IWorldBar,
                  public Zolt::RuntimeFlow::IShieldMarkBar {
  ENGINE_TYPE(HealthBar, engine::Behaviour, "Zolt.UI.HealthBar")

 public:
  engine::Ref<engine::RectTransform> _fill;
  engine::Ref<engine::RectTransform> _ghostFill;
  engine::Ref<engine::Text> _label;
  engine::Ref<engine::Text> _selfName;
  engine::Ref<engine::GameObject> _shield;
  engine::Ref<engine::GameObject> _fist;
  float ghostFillDuration = 0.3f;
  bool IsSmoothMove = false;
  engine::Ref<engine::GameObject> _healIndicator;
  engine::Vec2 _healIndicatorOffset{0};
  engine::Vec2 _healIndicatorOffset2{0};

  ENGINE_FIELDS(_fill, _ghostFill, _label, _selfName, _shield, _fist, ghostFillDuration, IsSmoothMove, _healIndicator,
                _healIndicatorOffset, _healIndicatorOffset2)

 public:
  // Set by the absorbing shield while its own bar shows above this one.
  bool needToSetOffset2 = false;
  void SetHealNumbersRaised(bool on) override { needToSetOffset2 = on; }

  void Track(engine::Transform& target, engine::Vec3 offset, ::Health* health, bool isHardEnemy) override;
  HealthBar* Track(engine::Transform& target, engine::Vec3 offset, ::Health* health, ::Parametr* armor);
  void DigHealth(float amount);
  void SetActive(bool on) { gameObject().SetActive(on); }
  void ShowShield() override;
  void HideShield() override;
  void SetSelfName(const std::string& name) override;

  void Process(engine::Camera* camera, HPOverlay& overlay) override;

  engine::Transform* Target() const { return _target.Get(); }
  engine::Vec3 Offset() const { return _offset; }
  ::Health* Shown() const { return _health; }
  float ShownValue() const { return _value; }
  int Hits() const { return hit; }
  bool GhostWaiting() const { return ghostRunning_; }
  int HealNumbers() const { return static_cast<int>(digs.size()); }

 protected:
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void Store(engine::Transform& target, engine::Vec3 offset, ::Health* health);
  void ShowLabel();
  void CatchUp();
  static void SetMaxX(engine::RectTransform* rect, float x);

  ::Health* _health = nullptr;
  ::Parametr* _armor = nullptr;
  engine::Ref<engine::Transform> _target;
  float _value = 0;
  engine::Vec3 _offset{0};
  bool IsFirst = true;
  bool gliding_ = false;
  float _ghostFillTimer = 0;
  int hit = 0;
  float targetHP = 1;
  bool ghostRunning_ = false;
  engine::TweenRef fillTween_;
  engine::TweenRef ghostTween_;
  engine::TweenRef glide_;
  std::vector<engine::Ref<::HealDig>> digs;
};

}  // namespace Zolt::UI
