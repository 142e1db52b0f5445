#pragma once
// The passive powers that raise the hero's punches through the damage table's rolls: a flat percent, a percent per
// attack id of the combo, a percent on the combo's finishers (which also strengthens the attack clone's push), and a
// percent that grows with the health the hero has lost, shown by a glow. The critical chance lives in ability.hpp,
// where the damage table reads it.
#include <vector>

#include "engine/math/math.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

namespace engine {
class ParticleSystem;
}

class AbilityDamage : public AbilityStackable<float>, public IAbilityDamage {
  ENGINE_TYPE(AbilityDamage, AbilityStackable<float>, "AbilityDamage")

 public:
  float DamageMult() const override { return CurrentLevelData(); }
  float DamageAdd() const override { return 0; }
};

// AbilityComboDamage::AttackIncrease: the percent added to one attack id.
struct ComboAttackIncrease {
  Zolt::Data::DamageItemID attack = Zolt::Data::DamageItemID::PUNCH_0;
  float modifier = 0;  // percent
  ENGINE_STRUCT_FIELDS(attack, modifier)
};

class AbilityComboDamage : public AbilityStackable<std::vector<ComboAttackIncrease>>, public IAbilityCombo {
  ENGINE_TYPE(AbilityComboDamage, AbilityStackable<std::vector<ComboAttackIncrease>>, "AbilityComboDamage")

 public:
  using AttackIncrease = ComboAttackIncrease;
  // The first entry of the level for the attack, 0 without one.
  float DamageMult(Zolt::Data::DamageItemID attack) const override;
  float DamageAdd(Zolt::Data::DamageItemID) const override { return 0; }
};

class AbilityFinisherDamage : public AbilityStackable<float>, public IAbilityCombo, public IAbilityInfluenceAttack {
  ENGINE_TYPE(AbilityFinisherDamage, AbilityStackable<float>, "AbilityFinisherDamage")

 public:
  float deathForceMultiplier = 1.5f;

  ENGINE_FIELDS(deathForceMultiplier)

 public:
  float DamageMult(Zolt::Data::DamageItemID attack) const override;
  float DamageAdd(Zolt::Data::DamageItemID) const override { return 0; }
  // The push of the attack clone's kill follows the hit that was last made: stronger after a finisher.
  void Influnce(Character& character, Enemy& enemy, float damage) override;
};

class AbilityFury : public AbilityStackable<float>, public IAbilityDamage, public IAbilityUpdatable {
  ENGINE_TYPE(AbilityFury, AbilityStackable<float>, "AbilityFury")

 public:
  float hpPercent = 5;  // one step of missing health, percent of the maximum
  engine::Vec2 alphaRange{0, 0};
  Zolt::FX::FXType useFX = Zolt::FX::FXType::FuryUse;
  float minHPPercentForMaxAlpha = 10;

  ENGINE_FIELDS(hpPercent, alphaRange, useFX, minHPPercentForMaxAlpha)

 public:
  void OnAdd(Character& character, bool playAddFx) override;
  // The glow goes back to the effect pool with the copy.
  void OnRemove(Character& character) override;
  float DamageMult() const override;
  float DamageAdd() const override { return 0; }
  void UpdateAbility(Character& character) override;

  Zolt::FX::FXItem* Glow() const { return glow_.Get(); }

 private:
  engine::Ref<engine::Object> owner_;
  engine::Ref<Zolt::FX::FXItem> glow_;
  uint64_t glowActivation_ = 0;
  engine::Ref<engine::Transform> glowParent_;
  // Ours while it is still where it was put and has not been handed out again.
  Zolt::FX::FXItem* OwnGlow() const;
  std::vector<engine::Ref<engine::ParticleSystem>> glowSystems_;
};
