#pragma once
// The game database: one set of table assets per A/B group, group 0 being the fallback for any asset the active
// group leaves empty. Made from the resource template "Services/[DB]" and kept for the whole run.
#include <vector>

#include "data/level_format.hpp"
#include "data/settings_assets.hpp"
#include "data/table_damage.hpp"
#include "data/table_game_plus.hpp"
#include "data/tables_powers.hpp"
#include "data/tables_world.hpp"
#include "foundation/singleton.hpp"

namespace Zolt::Data {

class DB : public ResourcesSingleton<DB> {
  ENGINE_TYPE(DB, ResourcesSingleton<DB>, "Zolt.Data.DB")

 public:
  struct ABGroup {
    std::vector<engine::Ref<TableDamage>> damages;  // one per punch mode: None 0, Weapon 1, Berserk 2
    engine::Ref<TableAbilities> abilities;
    engine::Ref<TableSuperpowers> superpowers;
    engine::Ref<TableEquipment> equipment;
    engine::Ref<TableTalents> talents;
    engine::Ref<TableLocations> locations;
    engine::Ref<TableEnergy> energy;
    engine::Ref<TableEnemies> enemies;
    engine::Ref<TableEnemySkins> enemySkins;
    engine::Ref<TableSkins> skins;
    engine::Ref<TableGamePlus> gamePlus;
    engine::Ref<TablePurchases> purchases;
    engine::Ref<TableBoosters> boosters;
    engine::Ref<SharedGameData> sharedGameData;
    engine::Ref<TableProgression> progression;
    engine::Ref<SuperPunchMeterSettings> superPunchMeterSettings;
    engine::Ref<SpotJumpSettings> characterSpotJumpSettings;
    engine::Ref<EnemySpotJumpSettings> enemySpotJumpSettings;
    engine::Ref<TableLaboratory> laboratory;
    engine::Ref<TableQuests> quests;

    ENGINE_STRUCT_FIELDS(damages, abilities, superpowers, equipment, talents, locations, energy, enemies, enemySkins,
                         skins, gamePlus, purchases, boosters, sharedGameData, progression, superPunchMeterSettings,
                         characterSpotJumpSettings, enemySpotJumpSettings, laboratory, quests)
  };

  int Group = 1;
  int damageIndex = 0;  // the hero's punch mode: None 0, Weapon 1, Berserk 2
  std::vector<ABGroup> A_B_Groups;

  // The active group record; throws when Group names no entry.
  const ABGroup& GetGroup() const;

  // The active group's asset, else group 0's (which may be absent as well).
  TableAbilities* abilities() const { return Pick(&ABGroup::abilities); }
  TableSuperpowers* superpowers() const { return Pick(&ABGroup::superpowers); }
  TableEquipment* equipment() const { return Pick(&ABGroup::equipment); }
  TableTalents* talents() const { return Pick(&ABGroup::talents); }
  TableLocations* locations() const { return Pick(&ABGroup::locations); }
  TableEnergy* energy() const { return Pick(&ABGroup::energy); }
  TableEnemies* enemies() const { return Pick(&ABGroup::enemies); }
  TableEnemySkins* enemySkins() const { return Pick(&ABGroup::enemySkins); }
  TableSkins* skins() const { return Pick(&ABGroup::skins); }
  TableGamePlus* gamePlus() const { return Pick(&ABGroup::gamePlus); }
  TablePurchases* purchases() const { return Pick(&ABGroup::purchases); }
  TableBoosters* boosters() const { return Pick(&ABGroup::boosters); }
  SharedGameData* sharedGameData() const { return Pick(&ABGroup::sharedGameData); }
  TableProgression* progression() const { return Pick(&ABGroup::progression); }
  SuperPunchMeterSettings* superPunchMeterSettings() const { return Pick(&ABGroup::superPunchMeterSettings); }
  SpotJumpSettings* characterSpotJumpSettings() const { return Pick(&ABGroup::characterSpotJumpSettings); }
  EnemySpotJumpSettings* enemySpotJumpSettings() const { return Pick(&ABGroup::enemySpotJumpSettings); }
  TableLaboratory* laboratory() const { return Pick(&ABGroup::laboratory); }
  TableQuests* quests() const { return Pick(&ABGroup::quests); }
  // The damage table of the current punch mode, falling back per element to group 0.
  TableDamage* damage() const;

  // Stores Group as the persisted integer "AB_GROUP". Nothing in the game calls it.
  void SaveGroup() const;

  ENGINE_FIELDS(Group, damageIndex, A_B_Groups)

 protected:
  void Setup() override;

 private:
  const ABGroup& FallbackGroup() const;
  template <class A>
  A* Pick(engine::Ref<A> ABGroup::*member) const {
    if (A* own = (GetGroup().*member).Get()) return own;
    return (FallbackGroup().*member).Get();
  }
};

}  // namespace Zolt::Data
