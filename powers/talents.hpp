#pragma once
// The talent classes. Each reads its single modifier, fixed at setup from the saved talent level, in one place of
// the combat code: through a role interface, or because that code asks the hero for the talent by class.
#include "data/parametr.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

// Maximum health + modifier, with current health rising by as much; no add effect.
class TalentStrength : public Talent {
  ENGINE_TYPE(TalentStrength, Talent, "TalentStrength")

 public:
  void Setup() override;
  void OnAdd(Character& character, bool playAddFx) override;
};

// + modifier on every damage roll of the hero, before percent modifiers; counts in the base damage of powers too.
class TalentPower : public Talent, public IAbilityDamage {
  ENGINE_TYPE(TalentPower, Talent, "TalentPower")

 public:
  void Setup() override;
  float DamageMult() const override { return 0; }
  float DamageAdd() const override { return modifier; }
};

// The hero's own time factor becomes the modifier, so its punches and prop kicks run that many times as fast.
class TalentAttackSpeed : public Talent {
  ENGINE_TYPE(TalentAttackSpeed, Talent, "TalentAttackSpeed")

 public:
  void Setup() override;
  void OnAdd(Character& character, bool playAddFx) override;
};

// Every hit on the hero is lowered by modifier percent; no add effect.
class TalentShield : public Talent, public IAbilityDefence {
  ENGINE_TYPE(TalentShield, Talent, "TalentShield")

 public:
  void OnAdd(Character&, bool) override {}
  void ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker* attacker) override;
};

// Every heart heal grows by the modifier; no add effect.
class TalentRecovery : public Talent {
  ENGINE_TYPE(TalentRecovery, Talent, "TalentRecovery")

 public:
  void OnAdd(Character&, bool) override {}
  virtual float ModifyHealAmount(float amount) const { return modifier + amount; }
};

// After each finished wave the hero heals by modifier percent of its maximum health; no add effect.
class TalentInspiration : public Talent {
  ENGINE_TYPE(TalentInspiration, Talent, "TalentInspiration")

 public:
  void OnAdd(Character&, bool) override {}
  void Heal(Character& character) const;
};

// The coins a wave pays grow by modifier percent, rounded down.
class TalentIncome : public Talent {
  ENGINE_TYPE(TalentIncome, Talent, "TalentIncome")

 public:
  int ModifyCoins(int coins) const;
};

// The modifier is the share (percent) of an enemy's armour that does not count against punches.
// Read by PunchAttack::ArmorFactor.
class TalentArmorPenetration : public Talent {
  ENGINE_TYPE(TalentArmorPenetration, Talent, "TalentArmorPenetration")
};

// Sold in the menus; its modifier changes nothing in a fight.
class TalentGlory : public Talent {
  ENGINE_TYPE(TalentGlory, Talent, "TalentGlory")
};
