#pragma once
// The frost wave: every hit of one attack of the combo (the fourth punch by default) sends a pooled wave from where
// the hero stands along the tapped side. It hits each enemy it reaches once, gives it a status effect and fades its
// body to a cold tint, which fades back after the wave's life (and `destructionDelay`) before the wave is pooled.
#include <cstdint>
#include <vector>

#include "combat/affector.hpp"
#include "combat/interfaces.hpp"
#include "data/item_ids.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/tween/tween.hpp"
#include "fx/pool.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"
#include "powers/ability_waves.hpp"

namespace engine {
class ParticleSystem;
}

class AbilityFrostWaveWave;

class AbilityFrostWave : public AbilityStackable<float>, public IAbilityInfluenceAttack, public HeroAttacker {
  ENGINE_TYPE(AbilityFrostWave, AbilityStackable<float>, "AbilityFrostWave")

 public:
  engine::Curve PositionCurve;
  float maxDistance = 4;
  float maxLifetime = 2;
  Zolt::Data::DamageItemID castOnAttack = Zolt::Data::DamageItemID::PUNCH_3;
  float damageMultiplyer = 1;
  engine::Ref<engine::GameObject> _waveTemplate;

  ENGINE_FIELDS(PositionCurve, maxDistance, maxLifetime, castOnAttack, damageMultiplyer, _waveTemplate)

 public:
  engine::Ref<AbilityFrostWaveWave> wave;

  void OnAdd(Character& character, bool playAddFx) override;
  void Influnce(Character& character, Enemy& enemy, float damage) override;
};

class AbilityFrostWaveWave : public Zolt::PoolObject<engine::Behaviour>, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityFrostWaveWave, Zolt::PoolObject<engine::Behaviour>, "AbilityFrostWaveWave")

 public:
  float hitOffset = 0.1f;
  engine::Ref<Zolt::RuntimeFlow::Affector> affector;
  float destructionDelay = 0;
  float _frozenSaturation = 0.2f;
  float _frozenModR = -0.31f;
  float _frozenModG = 0;
  float _frozenModB = 0.31f;
  float _coldTintChangeTime = 1;
  engine::Ref<engine::GameObject> fx;

  ENGINE_FIELDS(hitOffset, affector, destructionDelay, _frozenSaturation, _frozenModR, _frozenModG, _frozenModB,
                _coldTintChangeTime, fx)

 public:
  engine::Ref<engine::Object> caster;
  float maxDistance = 0, maxLifetime = 0, damage = 0;
  engine::Curve positionCurve;
  engine::Vec3 direction{0};
  int intDirection = 1;
  engine::Vec3 castPosition{0};
  float lifetime = 0;
  bool destroying = false;
  std::vector<engine::Ref<Enemy>> _affectedEnemies;

  engine::Transform& transform() const override { return engine::Behaviour::transform(); }
  void Init(float damage, engine::Vec2Int direction, Zolt::RuntimeFlow::Character& caster, float maxDistance,
            float maxLifetime, const engine::Curve& positionCurve);
  void Update() override;
  // Starts the fade back; the wave returns to the pool when the fade ends.
  void ReturnToPool() override;
  // Every renderer of the enemy's body at tint share v (0 normal, 1 frozen).
  void Tint(Enemy& enemy, float v) const;

 private:
  void FinishReturn();
  engine::TweenRef tintBack_;
  uint32_t cast_ = 0;  // counts Init calls, so a tint tween of an earlier cast leaves this cast's enemies alone
};
