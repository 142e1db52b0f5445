#pragma once
// Three stackable powers that turn punch hits into waves on one side of the hero, each level value a percent of
// the damage: the force wave blasts every lane of the tap's side at once, the finisher wave glides out from a combo
// finisher, and the sonic punch sends a wave out and back along a curve at most once per `delay` seconds.
//
// The moving waves (and the frost and shield waves) share one hit test: a wave reaches an enemy once its x has
// passed the enemy's near edge. It compares positions, not frames, so it does not miss at low frame rates.
#include <functional>
#include <vector>

#include "combat/interfaces.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class Enemy;

// A power that hits as the hero does: its transform is the hero's.
class HeroAttacker : public Zolt::RuntimeFlow::IAttacker {
 public:
  engine::Transform& transform() const override;

 protected:
  void SetHero(Zolt::RuntimeFlow::Character& hero);
  Zolt::RuntimeFlow::Character* Hero() const;

 private:
  engine::Ref<engine::Object> hero_;
};

struct MovingWaveHit {
  // Every enemy of the hero's lanes whose side is `side`, not yet in `affected`, that the wave at x reaches while
  // travelling towards `travel` (+1 or -1): past (near edge - hitOffset). Each reached enemy joins `affected` and
  // is handed to onHit. Lanes are read from a snapshot, so an enemy that dies of its hit does not hide the next.
  static void Run(Zolt::RuntimeFlow::Character& hero, int side, int travel, float x, float hitOffset,
                  std::vector<engine::Ref<Enemy>>& affected, const std::function<void(Enemy&)>& onHit);
  // The hero of the level now running, or null.
  static Zolt::RuntimeFlow::Character* LevelHero();
};

class AbilityWave : public AbilityStackable<float>, public IAbilityInfluenceAttack, public HeroAttacker {
  ENGINE_TYPE(AbilityWave, AbilityStackable<float>, "AbilityWave")

 public:
  float _distance = 10;
  engine::Ref<engine::GameObject> _fxTemplate;
  bool isReverse = false;

  ENGINE_FIELDS(_distance, _fxTemplate, isReverse)

 public:
  static constexpr const char* SoundName = "force_wave";
  void Influnce(Character& character, Enemy& enemy, float damage) override;
};

class AbilityFinisherWave : public AbilityStackable<float>, public IAbilityInfluenceAttack {
  ENGINE_TYPE(AbilityFinisherWave, AbilityStackable<float>, "AbilityFinisherWave")

 public:
  engine::Ref<engine::GameObject> _waveTemplate;

  ENGINE_FIELDS(_waveTemplate)

 public:
  void Influnce(Character& character, Enemy& enemy, float damage) override;
};

// Glides along x away from where it was made, hitting and pushing each enemy of its side once, and goes when it has
// travelled `_distance`.
class AbilityFinisherWaveWave : public engine::Behaviour, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityFinisherWaveWave, engine::Behaviour, "AbilityFinisherWaveWave")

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
};

class AbilityPelmoraPunchWave;

class AbilityPelmoraPunch : public AbilityStackable<float>, public IAbilityInfluenceAttack, public HeroAttacker {
  ENGINE_TYPE(AbilityPelmoraPunch, AbilityStackable<float>, "AbilityPelmoraPunch")

 public:
  engine::Curve PositionCurve;
  float maxDistance = 4;
  float pushForce = 1;
  float maxLifetime = 2;
  float delay = 1.5f;
  float damageMultiplyer = 1;
  engine::Ref<engine::GameObject> _waveTemplate;

  ENGINE_FIELDS(PositionCurve, maxDistance, pushForce, maxLifetime, delay, damageMultiplyer, _waveTemplate)

 public:
  static constexpr const char* SoundName = "soundwave_attack";
  // Engine time of the last wave; below zero before the first, so the first hit of a level always sends one.
  float lastTime = -1e9f;
  void Influnce(Character& character, Enemy& enemy, float damage) override;
};

// Follows the hero out to maxDistance and back along the curve; enemies are hit once per direction of motion.
class AbilityPelmoraPunchWave : public engine::Behaviour, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityPelmoraPunchWave, engine::Behaviour, "AbilityPelmoraPunchWave")

 public:
  float hitOffset = 0.1f;

  ENGINE_FIELDS(hitOffset)

 public:
  float maxDistance = 10;
  float pushForce = 1;
  float maxLifetime = 1;
  engine::Curve positionCurve;
  float damage = 0;
  engine::Vec2Int direction{0, 0};
  float startDirection = 1;
  float lifetime = 0;
  std::vector<engine::Ref<Enemy>> _affectedEnemies;
  engine::Ref<engine::Transform> follow;
  float lastPosition = 0;

  engine::Transform& transform() const override { return engine::Behaviour::transform(); }
  void Init(float damage, engine::Vec2Int direction, engine::Transform& follow, float maxDistance, float pushForce,
            float maxLifetime, const engine::Curve& positionCurve);
  void Update() override;
};

// Turns a wave object to face its way along x.
engine::Quat WaveFacing(int directionX);
