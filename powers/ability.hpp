#pragma once
// The power asset and the parts of its framework that the game database reads: the ability id, the damage roles,
// the critical-chance ability and the talents. The hero's hooks (add, hide, show, remove, effects) are added with
// the ability framework itself.
#include <stdexcept>
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "engine/assets/assets.hpp"

namespace Zolt::RuntimeFlow {
class Character;
}

// Base of every power: a data asset listed in the ability, superpower, talent or booster tables.
class Ability : public engine::Asset {
  ENGINE_TYPE(Ability, engine::Asset, "Ability")

 public:
  Zolt::Data::AbilityItemID abilityID = Zolt::Data::AbilityItemID::NONE;
  // True while a scripted sequence runs that must end before the level may end.
  bool Busy = false;

  // The hero's hooks on a held copy (the hero never drives the asset itself).
  // Right after the copy joined the hero: a superpower hides every other held copy and ends weapon and berserk
  // punches; with playAddFx the add sound plays.
  virtual void OnAdd(Zolt::RuntimeFlow::Character& character, bool playAddFx);
  virtual void Hide(Zolt::RuntimeFlow::Character& character) {}
  virtual void Show(Zolt::RuntimeFlow::Character& character) {}
  // Left the hero through RemoveAbility: a superpower shows the other copies again.
  virtual void OnRemove(Zolt::RuntimeFlow::Character& character);

  // The add sound of this id (the first ability row naming one), when its group exists.
  void PlayAddSound() const;

  ENGINE_FIELDS(abilityID)
};

// A power with levels: a repeated add of the same id raises the held copy's level instead of adding a copy.
class IStackableAbility {
 public:
  virtual ~IStackableAbility() = default;
  virtual int Level() const = 0;
  virtual void SetLevel(int value) = 0;
  virtual int LevelCount() const = 0;
  virtual bool IsMaxLevel() const = 0;
  // True, with the level raised by one, when the offered ability has this copy's id and this copy is below its top
  // level; false otherwise.
  virtual bool StackAbility(Zolt::RuntimeFlow::Character& character, Ability& ability, bool playAddFX) = 0;
};

// A power that adds to every damage roll of the hero: DamageMult in percent, DamageAdd as a flat amount.
class IAbilityDamage {
 public:
  virtual ~IAbilityDamage() = default;
  virtual float DamageMult() const = 0;
  virtual float DamageAdd() const = 0;
};

// The same per attack id.
class IAbilityCombo {
 public:
  virtual ~IAbilityCombo() = default;
  virtual float DamageMult(Zolt::Data::DamageItemID attack) const = 0;
  virtual float DamageAdd(Zolt::Data::DamageItemID attack) const = 0;
};

// A power with levels; progression[0] is level 1. A fresh copy starts at level 1.
template <class TProgression>
class AbilityStackable : public Ability, public IStackableAbility {
  ENGINE_TYPE(AbilityStackable, Ability, "AbilityStackable")

 public:
  std::vector<TProgression> progression;
  int level = 1;

  int Level() const override { return level; }
  void SetLevel(int value) override { level = value; }
  int LevelCount() const override { return static_cast<int>(progression.size()); }
  bool IsMaxLevel() const override { return level == LevelCount(); }
  bool StackAbility(Zolt::RuntimeFlow::Character& character, Ability& ability, bool playAddFX) override {
    if (ability.abilityID != abilityID || IsMaxLevel()) return false;
    ++level;
    if (playAddFX) PlayAddSound();
    return true;
  }
  const TProgression& CurrentLevelData() const {
    if (level < 1 || level > LevelCount())
      throw std::runtime_error("ability " + engine::EnumText(abilityID) + " has no progression entry for level " +
                               std::to_string(level));
    return progression[static_cast<size_t>(level - 1)];
  }

  ENGINE_FIELDS(progression)
};

struct ChanceModifier {
  float chance = 0;      // percent
  float multiplier = 0;  // percent
  ENGINE_STRUCT_FIELDS(chance, multiplier)
};

// Adds the chance of its current level to the critical chance of every punch.
class AbilityCritical : public AbilityStackable<ChanceModifier> {
  ENGINE_TYPE(AbilityCritical, AbilityStackable<ChanceModifier>, "AbilityCritical")

 public:
  float AddedChance() const { return CurrentLevelData().chance; }
};

// A permanent upgrade bought level by level; its modifier comes from the saved talent level.
class Talent : public Ability {
  ENGINE_TYPE(Talent, Ability, "Talent")

 public:
  Zolt::Data::TalentItemID talentId = Zolt::Data::TalentItemID::HEALTH;
  float modifier = 0;  // set at setup from the saved level

  // Id NONE; modifier = the talent table's value at the saved level (the game-plus value past the table's end).
  virtual void Setup();

  ENGINE_FIELDS(talentId)
};

// Its modifier (percent) raises the damage of powers: factor 1 + modifier / 100.
class TalentSuperPowers : public Talent {
  ENGINE_TYPE(TalentSuperPowers, Talent, "TalentSuperPowers")
};
