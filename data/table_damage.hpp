#pragma once
// The damage table of one punch mode: attack id to damage ranges and critical chance, plus the hero settings that
// change with the punch mode. Three rolls: the full damage of punches (critical hits, every ability and talent),
// the base damage of powers and props (talents only), and the special damage scaled by the superpower talent.
// A modifier that is not a number is left out of the roll with an error naming the power.
//
// The rolls read the roles of the powers the hero holds (damage, combo, critical chance, talents), so they are
// defined with the powers, in powers/damage_roll.cpp; the table itself only names the power base class.
#include <vector>

#include "data/base_data.hpp"
#include "data/item_ids.hpp"
#include "data/parametr.hpp"
#include "data/table.hpp"

class Ability;

namespace Zolt::Data {

struct DamageData : BaseData {
  using ItemID = DamageItemID;
  ItemID itemId = ItemID::PUNCH_NONE;
  engine::Vec2 damage{0, 0};          // x = min, y = max
  engine::Vec2 criticalDamage{0, 0};  // x = min, y = max
  float criticalChance = 0;           // percent

  ItemID Key() const { return itemId; }

  ZOLT_DERIVED_FIELDS(BaseData, itemId, damage, criticalDamage, criticalChance)
};

using TableDamageRows = Table<DamageItemID, DamageData>;
class TableDamage : public TableDamageRows {
  ENGINE_TYPE(TableDamage, TableDamageRows, "Zolt.Data.TableDamage")

 public:
  struct TapSpeed {
    float tapCount = 0;
    float speed = 0;
    ENGINE_STRUCT_FIELDS(tapCount, speed)
  };

  using Abilities = std::vector<Ability*>;

  std::vector<DamageItemID> comboFinishers{DamageItemID::PUNCH_2};
  // The combo chains of this punch mode (attack assets); the hero plays a copy.
  std::vector<std::vector<engine::Ref<engine::Asset>>> combos;
  float resetIdleTapTime = 3;
  engine::Vec3 characterScale{1, 1, 1};
  engine::Vec3 HealthBarOffset{0, 0, 0};
  float rescaleTime = 1;
  std::vector<TapSpeed> tapSpeeds;
  float resetTapSpeed = 3;

  // A punch: critical when the chance (row plus every AbilityCritical) is above 0 and not below a draw of 1..99.
  float GetFullDamage(DamageItemID fromAttack, const Abilities& abilities, bool& isCrit);
  // Powers and props: never critical; ability modifiers do not count.
  float GetBaseDamage(DamageItemID fromAttack, const Abilities& abilities);
  // GetBaseDamage times the superpower factor of the hero's abilities.
  float GetSpecialDamage(DamageItemID fromAttack, const Abilities& abilities);
  // 1 + modifier / 100 of the first TalentSuperPowers, else 1.
  static float GetSuperPowerMultiplier(const Abilities& abilities);
  void AddMods(DamageItemID attack, const Abilities& abilities);

  // The working stat of every roll: a roll sets it to the raw damage, which clears the last roll's modifiers, adds
  // the powers' modifiers and reads its full or base value.
  const Parametr& cachedAttack() const { return cachedAttack_; }

  ENGINE_FIELDS(comboFinishers, combos, resetIdleTapTime, characterScale, HealthBarOffset, rescaleTime, tapSpeeds,
                resetTapSpeed)

 private:
  // Every hit rolls, with a modifier or more from each power: the handles are reused, not made per roll.
  class RollStat : public Parametr {
   public:
    using Parametr::Parametr;
    void AddPooled(float value, ModifierType type, ModifierSource source) {
      // A handle held by no one but the pool is free: Change dropped it from the list.
      ModifierHandle* free = nullptr;
      for (auto& h : pool_)
        if (h.use_count() == 1) {
          free = &h;
          break;
        }
      if (!free) free = &pool_.emplace_back(std::make_shared<Modifier>());
      Modifier& m = **free;
      m.value = value;
      m.type = type;
      m.source = source;
      m.key = -1;
      _modifiers.push_back(*free);
      Recalculate();
    }

   private:
    std::vector<ModifierHandle> pool_;
  };
  RollStat cachedAttack_{ParametrType::Damage, 0};
};

}  // namespace Zolt::Data
