#pragma once
// Passive powers that act on each enemy a punch hits, before the punch deals its own damage: vampirism heals the
// hero (and raises every punch), the deadly strike may kill outright with a chance by kind of enemy, fire may set
// the enemy burning. Acid is in ability_dot_acid.hpp, where its status effect reads it.
#include "combat/affector_effects.hpp"
#include "combat/interfaces.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class AbilityVampirism : public AbilityStackable<float>,
                         public IAbilityInfluenceAttack,
                         public IAbilityDamage,
                         public IAbilityLevelEnd {
  ENGINE_TYPE(AbilityVampirism, AbilityStackable<float>, "AbilityVampirism")

 public:
  float damagePercent = 30;

  ENGINE_FIELDS(damagePercent)

 public:
  void Hide(Character& character) override;
  void Show(Character& character) override;
  // Heals the level's percent of the maximum health per enemy hit.
  void Influnce(Character& character, Enemy& enemy, float damage) override;
  float DamageMult() const override { return damagePercent; }
  float DamageAdd() const override { return 0; }
  void EndLevel(Character& character) override { Hide(character); }
};

// Armoured kinds get their own chance; bosses count as regular ones.
float ChanceForEnemy(const ChancePerEnemyType& chances, Zolt::Data::EnemyItemID enemyKey);

class AbilityDeadlyStrike : public AbilityStackable<ChancePerEnemyType>,
                            public IAbilityInfluenceAttack,
                            public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(AbilityDeadlyStrike, AbilityStackable<ChancePerEnemyType>, "AbilityDeadlyStrike")

 public:
  Zolt::FX::FXType useFx = Zolt::FX::FXType::DeadlyStrike;

  ENGINE_FIELDS(useFx)

 public:
  void OnAdd(Character& character, bool playAddFx) override;
  void Influnce(Character& character, Enemy& enemy, float damage) override;
  // The kill has no place of its own; it answers the hero's.
  engine::Transform& transform() const override;

 private:
  engine::Ref<engine::Object> hero_;
};

class AbilityDotFire : public AbilityStackable<ChanceModifier>,
                       public IAbilityInfluenceAttack,
                       public IAbilityLevelEnd {
  ENGINE_TYPE(AbilityDotFire, AbilityStackable<ChanceModifier>, "AbilityDotFire")

 public:
  engine::Ref<Zolt::RuntimeFlow::AffectorFire> _affector;

  ENGINE_FIELDS(_affector)

 public:
  void Hide(Character& character) override;
  void Show(Character& character) override;
  void Influnce(Character& character, Enemy& enemy, float damage) override;
  void EndLevel(Character& character) override { Hide(character); }
};
