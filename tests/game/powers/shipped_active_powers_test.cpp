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

struct Row {
  AbilityItemID id;
  const char* type;
};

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

  engine::LogCapture log;
  hero->AddAbility(*asset, row.id, false, -1);
  Punched();
  for (int i = 0; i < 6; ++i) Punch();
  Seconds(4);
  for (Ability* a : std::vector<Ability*>(hero->Abilities()))
    if (a->abilityID == row.id) hero->RemoveAbility(*a);
  Seconds(6);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
}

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

// The grenade has no row of its own in the shipped table; its asset still loads with its grenade template.
class ShippedGrenade : public activekit::ActiveKit {};

TEST_F(ShippedGrenade, ItsAssetNamesItsGrenadeTemplate) {
  auto* grenade = engine().Assets().Load<AbilityGrenade>("data/abilities/grenade");
  ASSERT_NE(grenade, nullptr);
  ASSERT_NE(grenade->abilityGrenadeGrenadeTemplate.Get(), nullptr);
  EXPECT_NE(grenade->abilityGrenadeGrenadeTemplate->GetComponent<AbilityGrenadeGrenade>(), nullptr);
}

}  // namespace
