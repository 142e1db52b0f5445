#pragma once
// The shield dome: it fades in, blocks every hit while it works and slowly grows, then bursts and sends one ground
// wave per entry of `waves` (the first to the right, the rest to the left) through the hero's lanes, and recharges
// for its level's time. Its clock runs only while a wave of the level is in progress (always in the test arena).
#include <vector>

#include "combat/interfaces.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/render/renderer.hpp"
#include "fx/pool.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class Enemy;

class AbilityShield : public AbilityStackable<float>,
                      public IAbilityUpdatable,
                      public IAbilityDefence,
                      public IAbilityLevelEnd {
  ENGINE_TYPE(AbilityShield, AbilityStackable<float>, "AbilityShield")

 public:
  enum class State : int32_t { Work = 0, Recharge = 1, Appear = 2 };
  static constexpr const char* ClipThresholdKey = "_ClipThreshold";

  float _duration = 3;
  float appearDuration = 0.5f;
  engine::Ref<engine::GameObject> _shield;
  std::vector<engine::Ref<engine::GameObject>> waves;
  float _timer = 0;
  float damagePercent = 50;
  engine::Curve scaleCurve;
  engine::Vec3 finalScale{1.5f, 1.5f, 1.5f};
  engine::Vec3 currentScale{0, 0, 0};

  ENGINE_FIELDS(_duration, appearDuration, _shield, waves, _timer, damagePercent, scaleCurve, finalScale, currentScale)

 public:
  State _state = State::Appear;
  engine::Vec3 startScale{1};

  void OnAdd(Character& character, bool playAddFx) override;
  void Hide(Character& character) override;
  void OnRemove(Character& character) override;
  bool StackAbility(Character& character, Ability& ability, bool playAddFX) override;
  void UpdateAbility(Character& character) override;
  void ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker* attacker) override;
  void EndLevel(Character& character) override;

  void ActiveSheld(bool active);
  void LaunchWaves();
  // The dome made for this copy; null before OnAdd or after OnRemove.
  engine::GameObject* Dome() const { return _dome.Get(); }

 private:
  void Explode();
  void SetClip(float value);
  Character* Hero() const;

  engine::Ref<engine::Object> character_;
  engine::Ref<engine::GameObject> _dome;
  std::vector<engine::Ref<engine::Renderer>> domeRenderers_;
  engine::Ref<engine::GameObject> domeRenderersOf_;
};

class AbilityShieldWave : public Zolt::PoolObject<engine::Behaviour>, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityShieldWave, Zolt::PoolObject<engine::Behaviour>, "AbilityShieldWave")

 public:
  float _moveSpeed = 1;
  float _distance = 10;
  float _pushForce = 1;
  float hitOffset = 0.1f;

  ENGINE_FIELDS(_moveSpeed, _distance, _pushForce, hitOffset)

 public:
  float _damage = 0;
  engine::Vec2Int _direction{0, 0};
  float _passedDistance = 0;
  std::vector<engine::Ref<Enemy>> _affectedEnemies;

  engine::Transform& transform() const override { return engine::Behaviour::transform(); }
  void Init(float damage, engine::Vec2Int direction);
  void Update() override;
  void ReturnToPool() override;
};
