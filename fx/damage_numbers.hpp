#pragma once
// Floating numbers. Heal numbers ("+N") belong to the world-anchored health bars, which take them from the object
// pool and drive them every frame. Damage numbers have a manager that the hero, the enemies and the absorbing shield
// call on every hit; this edition shows none, so its emits do nothing, but a number that is started behaves as below.
#include <string>
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/ui/text.hpp"
#include "foundation/gameplay_clock.hpp"
#include "foundation/singleton.hpp"
#include "fx/pool.hpp"

namespace Zolt::RuntimeFlow {
class IAttacker;
}

enum class DamageFxType : int32_t {
  Default = 0,
  Player = 1,
  Fire = 2,
  Acid = 3,
  ForceWave = 4,
  Critical = 5,
  Shield = 6,
  Heal = 7,
  DeadlyStrike = 8,
};

enum class DigType : int32_t { NUMERIC = 0, FIXED_TEXT = 1 };

class DamageVisualizer;

class IDamageDig : public IPoolObject {
 public:
  virtual void Setup(float damage, engine::Vec3 direction, engine::Color color) = 0;
  virtual void Evaluate(DamageVisualizer& visualizer, engine::Transform* billboard) = 0;
};

struct DamageFxSettings {
  DamageFxType type = DamageFxType::Default;
  engine::Color color = engine::Color::White();
  engine::Ref<engine::GameObject> template_;
  // Written by hand: the authored key is "template", a C++ keyword.
  void EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const;
  void EngineReadFields(const engine::json& in, engine::ReadContext& ctx);
};

class DamageVisualizer : public Zolt::Singleton<DamageVisualizer> {
  ENGINE_TYPE(DamageVisualizer, Zolt::Singleton<DamageVisualizer>, "DamageVisualizer")
 public:
  std::vector<DamageFxSettings> _settings;  // authored; nothing reads it in this edition
  ENGINE_FIELDS(_settings)

 public:
  // This edition shows no damage numbers: both emits are deliberately empty. A visualiser that shows them
  // overrides these.
  virtual void Emit(float damage, engine::Vec3 origin, Zolt::RuntimeFlow::IAttacker* attacker, DamageFxType type) {}
  virtual void Emit(float damage, engine::Vec3 origin, engine::Vec3 direction, float force, DamageFxType type) {}

  void Register(IDamageDig& dig);
  // Removes the number and hands it back to its pool.
  void Unregister(IDamageDig& dig);
  size_t Count() const;

 protected:
  void Setup() override {}
  void Update() override;

 private:
  std::vector<engine::Ref<IDamageDig>> m_CurrentDigs;
};

namespace Zolt {
using DamageDigBase = PoolObject<engine::Behaviour, IDamageDig>;
}

class DamageDig : public Zolt::DamageDigBase {
  ENGINE_TYPE(DamageDig, Zolt::DamageDigBase, "DamageDig")
 public:
  DigType digType = DigType::NUMERIC;
  float _scale = 1;
  float m_Lifetime = 2;
  engine::Ref<engine::Text> m_Label;
  engine::Curve m_Gravity, m_Force, m_Scale, m_Fade;
  float m_GravityMin = 1, m_GravityMax = 2;
  float m_ForceMin = 1, m_ForceMax = 2;
  float m_ForceConeAngle = 1;  // degrees
  ENGINE_FIELDS(digType, _scale, m_Lifetime, m_Label, m_Gravity, m_Force, m_Scale, m_Fade, m_GravityMin, m_GravityMax,
                m_ForceMin, m_ForceMax, m_ForceConeAngle)

 public:
  float m_Time = 0;
  engine::Vec3 m_DirectionRandom{0};
  float m_GravityRandom = 0;

  void Setup(float damage, engine::Vec3 direction, engine::Color color) override;
  void Evaluate(DamageVisualizer& visualizer, engine::Transform* billboard) override;
  void ReturnToPool() override;

 protected:
  void Awake() override;

 private:
  engine::Vec3 _initialLabelPosition{0};
};

class CritDamageDig : public Zolt::DamageDigBase {
  ENGINE_TYPE(CritDamageDig, Zolt::DamageDigBase, "CritDamageDig")
 public:
  float m_Lifetime = 2;
  engine::Ref<engine::Text> m_Label;
  engine::Curve m_Fade, m_shake;
  float m_shakeRadius = 1;
  ENGINE_FIELDS(m_Lifetime, m_Label, m_Fade, m_shake, m_shakeRadius)

 public:
  float m_Time = 0;

  void Setup(float damage, engine::Vec3 direction, engine::Color color) override;
  void Evaluate(DamageVisualizer& visualizer, engine::Transform* billboard) override;
  void ReturnToPool() override;

 protected:
  void Awake() override;

 private:
  engine::Vec3 m_initialLabelPosition{0};
};

// A UI "+N" that rises (or sinks), fades and shrinks along authored curves over its lifetime of gameplay time.
class HealDig : public Zolt::PoolObject<engine::Behaviour> {
  ENGINE_TYPE(HealDig, Zolt::PoolObject<engine::Behaviour>, "HealDig")
 public:
  engine::Ref<engine::Text> label;
  float lifetime = 1;
  engine::Curve offsetCurve;
  engine::Vec2 fromToYOffset{0, -3};
  engine::Curve fadeCurve;
  engine::Vec2 fromToFade{1, 0};
  engine::Curve scaleCurve;
  engine::Vec2 fromToScale{1, 0};
  ENGINE_FIELDS(label, lifetime, offsetCurve, fromToYOffset, fadeCurve, fromToFade, scaleCurve, fromToScale)

 public:
  float time = 0;
  engine::Vec2 initialPos{0};

  void Setup(float amount);
  // One frame of gameplay time; the time stops at the lifetime.
  void Evaluate();
  bool Ended() const;
  // Detaches (local values kept) and goes back to the pool.
  void ReturnToPool() override;
};
