/*
 * Adds the data layer's classes to the registry the caller passes in: the database, its tables and
 * settings, the shop products and the wave nodes of the level format. Nothing is collected
 * automatically, so a new data class needs its own line here to be registered by this call.
 */
#include "data/register_types.hpp"

#include "data/db.hpp"
#include "data/purchase_object.hpp"
#include "engine/serial/serial.hpp"

void RegisterDataTypes(engine::TypeRegistry& r) {
  using namespace Zolt::Data;
  // The table and settings classes are registered one by one, including those that the database
  // holds per group.
  r.Register<DB>();
  r.Register<TableAbilities>();
  r.Register<TableSuperpowers>();
  r.Register<TableTalents>();
  r.Register<TableSkins>();
  r.Register<TableEnemies>();
  r.Register<TableEnemySkins>();
  r.Register<TableLocations>();
  r.Register<TableLaboratory>();
  r.Register<TableBoosters>();
  r.Register<TableQuests>();
  r.Register<TablePurchases>();
  r.Register<TableEquipment>();
  r.Register<TableDamage>();
  r.Register<TableGamePlus>();
  r.Register<TableEnergy>();
  r.Register<TableProgression>();
  r.Register<SuperPunchMeterSettings>();
  r.Register<SharedGameData>();
  r.Register<SpotJumpSettings>();
  r.Register<EnemySpotJumpSettings>();
  // Each shop product class is registered in its own right, with a base class ahead of the classes
  // derived from it.
  r.Register<Zolt::Purchasing::PurchaseObject>();
  r.Register<Zolt::Purchasing::BundlePurchaseObject>();
  r.Register<Zolt::Purchasing::StarterPackPurchaseObject>();
  r.Register<Zolt::RuntimeFlow::NodeBeginWave>();
  r.Register<Zolt::RuntimeFlow::NodeSpawnGroupEnemy>();
  r.Register<Zolt::RuntimeFlow::NodeWaitSeconds>();
  r.Register<Zolt::RuntimeFlow::NodeWaitKillAll>();
  r.Register<Zolt::RuntimeFlow::NodeAbility>();
  r.Register<Zolt::RuntimeFlow::NodeEndWave>();
}
