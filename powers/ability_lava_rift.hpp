#pragma once
// The lava rift: a hit of its attack (the first punch by default) opens a strip of burning ground in front of the
// hero, fixed in world x. For the rift's life every enemy standing strictly inside the strip burns and takes a share
// of the hero's base damage at a fixed tick. At most `maxCount` rifts live at once; rifts are pooled.
//
// The flames are shared by all rifts of one power (one flame per enemy). They live in a list the rifts share with
// the power, so a rift that outlives a removed power still puts its flames out.
#include <cstdint>
#include <memory>
#include <vector>

#include "combat/interfaces.hpp"
#include "data/item_ids.hpp"
#include "engine/core/gameobject.hpp"
#include "fx/pool.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"
#include "powers/ability_waves.hpp"

namespace Zolt::FX {
class FXItem;
}
class AbilityLavaRiftRift;

struct EnemyFire {
  int id = 0;
  engine::Ref<Zolt::FX::FXItem> fire;
};

// One flame per burning enemy, by its instance id.
struct LavaFires {
  float fxDelay = 0.5f;
  std::vector<EnemyFire> fires;
  void AddFire(Enemy& enemy);
  void RemoveFire(Enemy& enemy);
  bool Burns(const Enemy& enemy) const;
};

struct AbilityLavaRiftLevel {
  float lifetime = 3;
  int ticksPerLifetime = 7;
  float damageMPPerTick = 0.2f;
  float firstDamageMP = 0.7f;
  ENGINE_STRUCT_FIELDS(lifetime, ticksPerLifetime, damageMPPerTick, firstDamageMP)
};

class AbilityLavaRift : public AbilityStackable<AbilityLavaRiftLevel>,
                        public IAbilityInfluenceAttack,
                        public HeroAttacker {
  ENGINE_TYPE(AbilityLavaRift, AbilityStackable<AbilityLavaRiftLevel>, "AbilityLavaRift")

 public:
  float activationDelay = 0;
  Zolt::Data::DamageItemID actionPunch = Zolt::Data::DamageItemID::PUNCH_0;
  float damageZoneLength = 4;
  float damageZoneOffset = 0.3f;
  float fxDelay = 0.5f;
  engine::Ref<engine::GameObject> abilityLavaRiftRift;
  int maxCount = 2;

  ENGINE_FIELDS(activationDelay, actionPunch, damageZoneLength, damageZoneOffset, fxDelay, abilityLavaRiftRift,
                maxCount)

 public:
  std::vector<engine::Ref<AbilityLavaRiftRift>> rifts;
  std::shared_ptr<LavaFires> fires = std::make_shared<LavaFires>();
  engine::Vec2 damageZone{0, 0};
  float baseDamage = 0;

  void OnAdd(Character& character, bool playAddFx) override;
  void Influnce(Character& character, Enemy& enemy, float damage) override;
  void DoLava(Character& character);
  void AddFire(Enemy& enemy) { fires->AddFire(enemy); }
  void RemoveFire(Enemy& enemy) { fires->RemoveFire(enemy); }
  void RemoveRift(AbilityLavaRiftRift& rift);
  int LiveRifts() const;
};

class AbilityLavaRiftRift : public Zolt::PoolObject<engine::Behaviour>, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityLavaRiftRift, Zolt::PoolObject<engine::Behaviour>, "AbilityLavaRiftRift")

 public:
  std::vector<engine::Ref<Enemy>> damaged;
  float damageTime = 0;
  float damageDelta = 0;
  bool active = false;
  float time = 0;
  engine::Ref<Zolt::FX::FXItem> fx;
  engine::Ref<engine::Object> character;
  engine::Vec3 damageZone{0};
  float baseDamage = 0, firstDamageMP = 0, lifetime = 0, damageMPPerTick = 0;
  int ticksPerLifetime = 1;
  engine::Ref<engine::Object> owner;
  std::shared_ptr<LavaFires> fires;

  engine::Transform& transform() const override { return engine::Behaviour::transform(); }
  void Init(AbilityLavaRift& owner, Zolt::RuntimeFlow::Character& hero, engine::Vec3 damageZone, float baseDamage,
            const AbilityLavaRiftLevel& level);
  void Move(engine::Vec3 finalPosition);
  void Damage(float amount);
  void Update() override;
  void ReturnToPool() override;
};
