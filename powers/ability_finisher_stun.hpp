#pragma once
// Every punch hit on an enemy adds a stack, shown as a row of stars above it; the hit that completes the row is
// stronger and stuns. A stunned enemy collects no stacks until the stun is over.
#include <vector>

#include "combat/affector_effects.hpp"
#include "enemies/enemy.hpp"
#include "engine/core/gameobject.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

// On the pooled star-row effect: follows its enemy and lights one star per stack.
class AbilityFinisherStunStacksMarker : public engine::Behaviour, public IStunStacksMarker {
  ENGINE_TYPE(AbilityFinisherStunStacksMarker, engine::Behaviour, "AbilityFinisherStunStacksMarker")

 public:
  std::vector<engine::Ref<engine::GameObject>> stars;
  std::vector<engine::Ref<engine::GameObject>> emptyStarts;

  ENGINE_FIELDS(stars, emptyStarts)

 public:
  engine::Ref<engine::Transform> parentTransform;
  engine::Vec3 offset{0, 0, 0};

  // Lights the star of the index (capped at the last); earlier stars stay as they are.
  void ShowStar(int index);
  void HideAll();
  void HideAndRelease() override;

 protected:
  void Awake() override { HideAll(); }
  void LateUpdate() override;
};

class AbilityFinisherStun : public Ability, public IAbilityInfluenceAttack, public IAbilityCombo {
  ENGINE_TYPE(AbilityFinisherStun, Ability, "AbilityFinisherStun")

 public:
  int stacksToStun = 4;
  engine::Ref<Zolt::RuntimeFlow::AffectorStun> affector;
  float yOffset = 1;
  float finalAttackAddedDamage = 35;

  ENGINE_FIELDS(stacksToStun, affector, yOffset, finalAttackAddedDamage)

 public:
  class EnemyHit {
   public:
    engine::Ref<::Enemy> enemy;
    engine::Ref<AbilityFinisherStunStacksMarker> stacksMarker;
    ::Enemy* Enemy() const { return enemy.Get(); }
    int Stacks() const { return stacks; }
    void SetStacks(int value);

   private:
    int stacks = 0;
  };

  std::vector<EnemyHit> hittedEnemies;
  int indexToRemove = -1;

  // The add effects play even for a silent add.
  void OnAdd(Character& character, bool playAddFx) override;
  void Influnce(Character& character, Enemy& enemy, float damage) override;
  // The bonus of the punch that completes the row of the first of its targets with stacks.
  float DamageMult(Zolt::Data::DamageItemID attack) const override;
  float DamageAdd(Zolt::Data::DamageItemID) const override { return 0; }
  // The rows still shown go back to the effect pool with the copy.
  void OnRemove(Character& character) override;

  const EnemyHit* Entry(const Enemy& enemy) const;

 private:
  engine::Ref<engine::Object> character_;
};
