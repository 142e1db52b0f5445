/*
 * Turns the player's saved progress into a prepared location and then sets the level's graph
 * going. A routine picks the level script, from it a location row, and fills the location with the
 * enemy catalogue, flags, screen space and world before it fires Launch with a new flow. If the
 * tables or the row are missing it logs an error and stops, so Launch does not fire and the input
 * it closed stays closed.
 */
#include "flow/launch_location.hpp"

#include "data/db.hpp"
#include "engine/flow/graph.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "flow/level_hud.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/spawn_character.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

void LaunchLocation::RegisterPorts() {
  _launch = &AddFlowOutput("Launch");
  if (auto* location = dynamic_cast<::Location*>(&graph())) location->CreateSpace(screenSpace.depth);
}

void LaunchLocation::OnGraphStarted() { StartRoutine(Launch()); }

engine::Routine LaunchLocation::Launch() {
  LevelHud::InputAllowed.Invoke(false);
  auto* location = dynamic_cast<::Location*>(&graph());
  if (!location) co_return;
  Data::DB* db = Data::DB::Instance();
  // Stays empty when there is no enemy table; that alone does not stop the launch.
  std::vector<EnemyContainer> catalogue;
  if (const Data::TableEnemies* enemies = db->enemies())
    for (const auto& row : enemies->Items()) catalogue.push_back(EnemyContainer{row.id, row.Template, 0});

  SpawnCharacter::SetNextSpawnPoint();
  Runtime* rt = Runtime::Instance();
  Data::TableLocations* locations = db->locations();
  const Data::TableProgression* progression = db->progression();
  if (!locations || !progression || progression->LevelCount() == 0) {
    engine::Log::Error("LaunchLocation: no location table or no levels; the level does not launch");
    co_return;
  }
  const Data::LevelScript& level = progression->GetLevel(Inventory::Instance()->completion.Value().level);
  // The last choice that applies wins: the script's own location, then a bonus level's container,
  // then the arena's current location.
  Data::LocationItemID id = static_cast<Data::LocationItemID>(level.location);
  if (level.type == Data::LevelType::Bonus && level.bonusContainer) id = level.bonusContainer->location;
  if (rt->isPolygon) id = rt->currentLocationID;  // the test arena plays the location its runtime holds
  if (!locations->HasItem(id)) {
    engine::Log::Error(
        engine::text::Format("LaunchLocation: level {0} names location {1}, which has no row; the level "
                             "does not launch",
                             level.levelIndex, level.location));
    co_return;
  }
  const Data::LocationData& row = locations->GetItem(id);
  // The arena keeps the flags it already has. Elsewhere they are set before the booster box is
  // made, which belongs to hard levels.
  if (!rt->isPolygon) {
    location->isBonus = level.type == Data::LevelType::Bonus;
    location->isHard = level.IsHard;
  }
  location->SetEnemyContainers(std::move(catalogue));
  location->CreateSpace(screenSpace.depth);
  if (!rt->isPolygon) location->CreateBoosterBox();
  if (const engine::GameObject* world = row.world.Get())
    location->CreateWorld(*world);
  else
    engine::Log::Error(
        engine::text::Format("LaunchLocation: location {0} has no world template; the level has no "
                             "playfield",
                             engine::EnumText(id)));

  // Real time, so a time scale of 0 does not hold the launch back.
  co_await engine::Wait::RealSeconds(0.5f);
  _launch->Call(engine::Flow::New());
}

}  // namespace Zolt::RuntimeFlow
