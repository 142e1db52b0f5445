#pragma once
// The hero's punch and swing effects change with the powers it carries (a fire punch, a frost swing). The choice is
// data: tables from an ability id to the effect to play and the bone to play it on, with an entry for "no ability"
// (NONE, 777) as the fallback. The hero's punch asks the tables; the effect pool plays what they answer.
#include <vector>

#include "data/fx_type.hpp"
#include "data/item_ids.hpp"
#include "data/neighbour_types.hpp"
#include "engine/assets/assets.hpp"
#include "engine/math/math.hpp"

namespace Zolt::FX {

// The hero's ordered ability list, whether it is read through Abilities() or an `abilities` field.
template <class Hero>
const auto& AbilitiesOf(const Hero& character) {
  if constexpr (requires { character.Abilities(); })
    return character.Abilities();
  else
    return character.abilities;
}

enum class AttackFXType : int32_t { None = 0, Punch = 1, Swing = 2 };

struct AttackFXContainer {
  Zolt::Data::AbilityItemID abilityID = Zolt::Data::AbilityItemID::NONE;
  FXType fXType = FXType::None;
  engine::Vec3 fxOffset{0};
  BoneType fxBone = BoneType::None;
  ENGINE_STRUCT_FIELDS(abilityID, fXType, fxOffset, fxBone)
};

class FXAttack : public engine::Asset {
  ENGINE_TYPE(FXAttack, engine::Asset, "Zolt.FX.FXAttack")
 public:
  std::vector<AttackFXContainer> containers;
  ENGINE_FIELDS(containers)

 public:
  // The entry of the hero's first ability (in the hero's list order) that has one, else the NONE entry; null when the
  // table has neither. Hero is anything with an ordered ability list (see AbilitiesOf) of pointers to objects with an
  // `abilityID`.
  template <class Hero>
  const AttackFXContainer* GetFX(const Hero& character) const {
    return GetFXForAbilities(AbilitiesOf(character));
  }
  template <class AbilityList>
  const AttackFXContainer* GetFXForAbilities(const AbilityList& abilities) const {
    for (const auto& ability : abilities)
      if (ability)
        if (const AttackFXContainer* found = EntryFor(ability->abilityID)) return found;
    return EntryFor(Zolt::Data::AbilityItemID::NONE, true);
  }

  // The first entry for an ability id; the NONE entry only when allowNone, since it never matches an ability.
  const AttackFXContainer* EntryFor(Zolt::Data::AbilityItemID id, bool allowNone = false) const;
};

struct PunchAttackFXContainer {
  AttackFXType attackFXType = AttackFXType::None;
  FXType fXType = FXType::None;
  engine::Vec3 fxOffset{0};
  Zolt::Data::AbilityItemID abilityID = Zolt::Data::AbilityItemID::NONE;
  BoneType fxBone = BoneType::None;
  ENGINE_STRUCT_FIELDS(attackFXType, fXType, fxOffset, abilityID, fxBone)
};

// The older table that keeps its selection; nothing in the game drives it.
class FXPunchAttack : public engine::Asset {
  ENGINE_TYPE(FXPunchAttack, engine::Asset, "Zolt.FX.FXPunchAttack")
 public:
  std::vector<PunchAttackFXContainer> containers;
  Zolt::Data::AbilityItemID selectedAbilityID = Zolt::Data::AbilityItemID::NONE;
  ENGINE_FIELDS(containers, selectedAbilityID)

 public:
  // The selected entries; null when none was found. Pointers into containers.
  const PunchAttackFXContainer* punchFX = nullptr;
  const PunchAttackFXContainer* swingFX = nullptr;

  // Picks the punch and swing entries of the hero's first ability that the abilities table knows and this table
  // has; else, with nothing selected, the NONE entries. A previous selection stays unless Reset ran.
  template <class Hero>
  void Reselect(const Hero& character) {
    std::vector<Zolt::Data::AbilityItemID> ids;
    for (const auto& ability : AbilitiesOf(character))
      if (ability) ids.push_back(ability->abilityID);
    ReselectIds(ids);
  }
  void ReselectIds(const std::vector<Zolt::Data::AbilityItemID>& heldAbilities);
  // Clears the selected id; in the test arena also the selected entries.
  void Reset();

 private:
  const PunchAttackFXContainer* First(AttackFXType kind, Zolt::Data::AbilityItemID id) const;
};

}  // namespace Zolt::FX

ENGINE_ENUM(Zolt::FX::AttackFXType, (None, 0), (Punch, 1), (Swing, 2));
