#pragma once
// Lights of magic: each enemy the hero hits may, by its level's chance, call up small lights that hang in an arc
// around the hero. When the arc holds `maxLightsCount` lights they all turn into projectiles at once and, after a
// short delay, each flies to a random one of the three enemies nearest to the hero within reach, or, with none in
// reach, off past its own edge of the view, where it bursts harmlessly. Lights are pooled.
#include <array>
#include <vector>

#include "combat/interfaces.hpp"
#include "data/fx_type.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"
#include "fx/pool.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

namespace Zolt::FX {
class FXItem;
}
namespace engine {
class ParticleSystem;
}
class Enemy;
class AbilityLightsOfMagicLight;

struct LightsOfMagicLevel {
  float chance = 0;  // percent per hit
  float damageMultiplier = 0;
  float speedToEnemy = 0;
  float maxEffectDistance = 0;
  int maxLightsCount = 0;
  int lightsCountCreatedByAttack = 0;
  ENGINE_STRUCT_FIELDS(chance, damageMultiplier, speedToEnemy, maxEffectDistance, maxLightsCount,
                       lightsCountCreatedByAttack)
};

class AbilityLightsOfMagic : public AbilityStackable<LightsOfMagicLevel>,
                             public IAbilityInfluenceAttack,
                             public IAbilityLevelEnd {
  ENGINE_TYPE(AbilityLightsOfMagic, AbilityStackable<LightsOfMagicLevel>, "AbilityLightsOfMagic")

 public:
  engine::Ref<engine::GameObject> _lightTemplate;
  float _lightPlacementRadius = 0;
  engine::Vec3 _lightsPlacementOffset{0, 0, 0};
  float _fullAngle = 120;
  float _angleOffset = 30;
  float _bouncePower = 1;
  float _bounceElasticity = 1;
  int _bounceVibrato = 10;
  float _bounceDuration = 1;
  float _lightScale = 2;

  ENGINE_FIELDS(_lightTemplate, _lightPlacementRadius, _lightsPlacementOffset, _fullAngle, _angleOffset, _bouncePower,
                _bounceElasticity, _bounceVibrato, _bounceDuration, _lightScale)

 public:
  std::vector<engine::Ref<AbilityLightsOfMagicLight>> _lights;
  std::vector<engine::Ref<AbilityLightsOfMagicLight>> _completedLights;

  void OnAdd(Character& character, bool playAddFx) override;
  void Hide(Character& character) override;
  void Show(Character& character) override;
  void Influnce(Character& character, Enemy& enemy, float damage) override;
  void EndLevel(Character& character) override;
  void SpawnMagicLight(Character& character, Enemy& enemy, const LightsOfMagicLevel& data);
  // The local place of slot n (1-based) of an arc of m lights under the hero: the arc spans `_fullAngle` degrees
  // down to `_angleOffset`, and an arc of one light sits at `_angleOffset`.
  engine::Vec3 SlotPosition(int n, int m) const;
};

class AbilityLightsOfMagicLight : public Zolt::PoolObject<engine::Behaviour>, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityLightsOfMagicLight, Zolt::PoolObject<engine::Behaviour>, "AbilityLightsOfMagicLight")

 public:
  enum class State : int32_t { MovingToHead = 0, Idle = 1, MovingToEnemy = 2, None = 777 };
  // Also the indexes of the left, right and top planes of the view frustum.
  enum class Side : int32_t { Left = 0, Right = 1, Top = 3, None = 777 };

  float _fireDelay = 0;
  float _lightFadeIn = 0.33f;
  Zolt::FX::FXType lightFx = Zolt::FX::FXType::LightsOfMagic_Light;
  Zolt::FX::FXType projectileFx = Zolt::FX::FXType::LightsOfMagic_Projectile;
  Zolt::FX::FXType punchFx = Zolt::FX::FXType::LightsOfMagic_Punch;

  ENGINE_FIELDS(_fireDelay, _lightFadeIn, lightFx, projectileFx, punchFx)

 public:
  engine::Vec3 _lightOffset{0};
  float _bouncePower = 1, _bounceElasticity = 1;
  int _bounceVibrato = 10;
  float _bounceDuration = 1, _lightScale = 2;
  State _state = State::MovingToHead;
  Side _side = Side::Left;
  float _damage = 0;
  float _speedToEnemy = 0, _maxEffectDistance = 0;
  bool _readyToFire = false;
  engine::Ref<Enemy> _target;
  std::array<engine::Plane, 6> _planes{};
  engine::Ref<Zolt::FX::FXItem> _fxLight, _fxProjectile;
  float _timer = 0;
  bool _projectile = false;
  bool _inited = false;
  engine::Ref<engine::Object> hero;

  engine::Transform& transform() const override { return engine::Behaviour::transform(); }
  void Init();
  void SetLightForm();
  void SetProjectileForm();
  void Update() override;
  void OnEnemyReached(engine::Transform& transformReached);
  void ReturnToPool() override;

 private:
  void Fire(Zolt::RuntimeFlow::Character& hero);
  void FadeIn(engine::ParticleSystem& ps);
  engine::TweenRef flight_;
  engine::Ref<engine::Transform> _reached;  // where the flight to an enemy ends
  std::vector<engine::Ref<engine::ParticleSystem>> lightSystems_;
  engine::Ref<Zolt::FX::FXItem> lightSystemsOf_;
};
