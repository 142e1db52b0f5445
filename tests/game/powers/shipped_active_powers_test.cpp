// The shipped wave, shield, rift, light, grenade and sphere powers: each row of the abilities table points at an
// asset of its class whose level objects resolve, and the hero can hold it and fight with it.
#include <gtest/gtest.h>

#include "active_kit.hpp"
#include "data/tables_powers.hpp"
#include "engine/log/log.hpp"
#include "powers/ability_frost_wave.hpp"
#include "powers/ability_grenade.hpp"
#include "powers/ability_lava_rift.hpp"
#include "powers/ability_lights_of_magic.hpp"
#include "powers/ability_shield.hpp"
#include "powers/ability_spheres.hpp"
#include "powers/ability_waves.hpp"

namespace {

using Zolt::Data::AbilityItemID;

// Takes the shipped powers into simulated fights, first one by one and then together, and watches
// the log for errors. For each Row the parameterised test finds the asset in the table, lets the
// hero hold it, fight and lose it again. The combined test loads its assets by path and also
// checks that no object of theirs stays in use. Both remove the powers before a last wait, so that
// whatever is still in flight has to end without its owner.
struct Row {
  AbilityItemID id;
  const char* type;
};

// Each row runs as a test of its own, so no power carries over from one row to the next.
class ShippedActivePowers : public activekit::ActiveKit, public ::testing::WithParamInterface<Row> {};

TEST_P(ShippedActivePowers, RowLoadsItsAssetAndTheHeroFightsWithIt) {
  const Row& row = GetParam();
  auto* table = engine().Assets().Load<Zolt::Data::TableAbilities>("data/group0/abilities");
  ASSERT_NE(table, nullptr);
  const Zolt::Data::AbilityData* found = nullptr;
  for (const auto& r : table->items)
    if (r.itemId == row.id) found = &r;
  ASSERT_NE(found, nullptr) << engine::EnumText(row.id);
  auto* asset = dynamic_cast<Ability*>(found->so.Get());
  ASSERT_NE(asset, nullptr) << engine::EnumText(row.id);
  EXPECT_EQ(asset->GetType().name, row.type);
  EXPECT_EQ(asset->abilityID, row.id);
  auto* stack = dynamic_cast<IStackableAbility*>(asset);
  ASSERT_NE(stack, nullptr);
  EXPECT_GE(stack->LevelCount(), 1);

  // Capturing starts after the asset has loaded, so the count covers holding, using and losing the
  // power.
  engine::LogCapture log;
  hero->AddAbility(*asset, row.id, false, -1);
  Punched();
  for (int i = 0; i < 6; ++i) Punch();
  Seconds(4);
  // Goes over a copy of the list, because removing an ability changes the hero's own list during
  // the loop.
  for (Ability* a : std::vector<Ability*>(hero->Abilities()))
    if (a->abilityID == row.id) hero->RemoveAbility(*a);
  // Gives waves and other objects already sent out time to end after their power is gone, so that
  // an error on that path is caught too.
  Seconds(6);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
}

// The last argument names each test after its ability id instead of a number. Test names must be
// unique, so an id may be listed only once.
INSTANTIATE_TEST_SUITE_P(Table, ShippedActivePowers,
                         ::testing::Values(Row{AbilityItemID::FORCE_WAVE, "AbilityWave"},
                                           Row{AbilityItemID::VIP_FORCE_WAVE, "AbilityWave"},
                                           Row{AbilityItemID::THUNDERCLAP, "AbilityFinisherWave"},
                                           Row{AbilityItemID::PELMORA_PUNCH, "AbilityPelmoraPunch"},
                                           Row{AbilityItemID::VIP_PELMORA_PUNCH, "AbilityPelmoraPunch"},
                                           Row{AbilityItemID::VIP_PIZZA_PELMORA_PUNCH, "AbilityPelmoraPunch"},
                                           Row{AbilityItemID::ICE_BREAKER, "AbilityFrostWave"},
                                           Row{AbilityItemID::SHIELD, "AbilityShield"},
                                           Row{AbilityItemID::LAVA_LASH, "AbilityLavaRift"},
                                           Row{AbilityItemID::LIGHTS_OF_MAGIC, "AbilityLightsOfMagic"},
                                           Row{AbilityItemID::VIP_LIGHTS_OF_MAGIC, "AbilityLightsOfMagic"},
                                           Row{AbilityItemID::SPHERES, "AbilitySpheres"}),
                         [](const auto& info) { return std::string(engine::EnumName(info.param.id)); });

// All of them held together (one asset per class, the grenade included) through a fight and a level end.
class ShippedActivePowersTogether : public activekit::ActiveKit {};

TEST_F(ShippedActivePowersTogether, FightAndLeaveWithoutAnErrorOrALeftOverObject) {
  // Without an active wave the shield's clock would stand still and its burst would not be part of
  // the fight.
  location->SetIsWaveActive(true);
  engine::LogCapture log;
  // The grenade borrows an id that no other power in this list uses.
  const std::vector<std::pair<const char*, AbilityItemID>> held = {
      {"data/abilities/force_wave", AbilityItemID::FORCE_WAVE},
      {"data/abilities/finisher_wave", AbilityItemID::THUNDERCLAP},
      {"data/abilities/pelmora_punch", AbilityItemID::PELMORA_PUNCH},
      {"data/abilities/frost_wave", AbilityItemID::ICE_BREAKER},
      {"data/abilities/shield", AbilityItemID::SHIELD},
      {"data/abilities/lava_rift", AbilityItemID::LAVA_LASH},
      {"data/abilities/lights_of_magic", AbilityItemID::LIGHTS_OF_MAGIC},
      {"data/abilities/grenade", AbilityItemID::STATIC_CHARGE},
      {"data/abilities/spheres", AbilityItemID::SPHERES}};
  for (const auto& [path, id] : held) hero->AddAbility(*engine().Assets().Load<Ability>(path), id, false, -1);
  // Four enemies stand on the right at 2.6, 3.4, 4.2 and 5.0, and the next loop puts two on the
  // left at -3 and -4, each in its own lane.
  for (int lane = 0; lane < 4; ++lane) SpawnEnemy(2.6f + 0.8f * static_cast<float>(lane), 400, 0, lane);
  for (int lane = 4; lane < 6; ++lane) SpawnEnemy(-3.0f - static_cast<float>(lane - 4), 400, 0, lane);
  // Every fourth punch goes left, which makes nine to the right and three to the left, so both
  // groups get hit.
  for (int i = 0; i < 12; ++i) Punch(i % 4 == 3 ? -1 : 1);
  Seconds(3);
  // The level end comes while the powers are still held, as its hook reaches only those the hero
  // has.
  AbilityHooks::EndLevel(*hero);
  for (Ability* a : std::vector<Ability*>(hero->Abilities())) hero->RemoveAbility(*a);
  Seconds(8);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
  // Counts cannot be negative, so a sum of zero means that each of these types has nothing left in
  // use.
  EXPECT_EQ(InUse<AbilityFinisherWaveWave>() + InUse<AbilityPelmoraPunchWave>() + InUse<AbilityFrostWaveWave>() +
                InUse<AbilityShieldWave>() + InUse<AbilityLavaRiftRift>() + InUse<AbilityGrenadeGrenade>() +
                InUse<AbilitySpheresSphere>() + InUse<AbilityLightsOfMagicLight>(),
            0);
}

// The grenade has no row of its own in the shipped table; its asset still loads with its grenade template.
class ShippedGrenade : public activekit::ActiveKit {};

TEST_F(ShippedGrenade, ItsAssetNamesItsGrenadeTemplate) {
  auto* grenade = engine().Assets().Load<AbilityGrenade>("data/abilities/grenade");
  ASSERT_NE(grenade, nullptr);
  // Asserted first because the next line follows this reference.
  ASSERT_NE(grenade->abilityGrenadeGrenadeTemplate.Get(), nullptr);
  EXPECT_NE(grenade->abilityGrenadeGrenadeTemplate->GetComponent<AbilityGrenadeGrenade>(), nullptr);
}

}  // namespace
