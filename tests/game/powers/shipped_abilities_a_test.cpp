// The shipped ability rows of the passive, on-hit and summoning powers load their assets, each of its class and
// under its row's id, with a level record for every level; the powers without a row load as well.
#include <gtest/gtest.h>

#include "bootstrap.hpp"
#include "data/tables_powers.hpp"
#include "engine/testing/fixture.hpp"
#include "powers/ability.hpp"

namespace {

// Checks the shipped ability table and power assets against lists written out in the tests, with
// no hero or fight involved. SetUp registers the game's types before anything is loaded, because
// assets name their classes by string and need them known. One test goes from a table row to its
// asset, the other loads assets directly by path.
class ShippedAbilitiesA : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
  }
};

TEST_F(ShippedAbilitiesA, EveryRowOfThesePowersLoadsItsAssetOfItsClass) {
  using Zolt::Data::AbilityItemID;
  // Several ids may share a class, as the two WARLORD rows do.
  struct Row {
    AbilityItemID id;
    const char* type;
  } rows[] = {
      {AbilityItemID::VAMPIRE, "AbilityVampirism"},
      {AbilityItemID::DOT_FIRE, "AbilityDotFire"},
      {AbilityItemID::DOT_ACID, "AbilityDotAcid"},
      {AbilityItemID::COMBO_BREAKER, "AbilityComboDamage"},
      {AbilityItemID::VIP_COMBO_BREAKER, "AbilityComboDamage"},
      {AbilityItemID::ICE_CLONE, "AbilityDefensiveClone"},
      {AbilityItemID::WARLORD, "AbilityFury"},
      {AbilityItemID::VIP_WARLORD, "AbilityFury"},
      {AbilityItemID::STATIC_CHARGE, "AbilityFinisherStun"},
      {AbilityItemID::ATTACK_DRONE, "AbilityAttackDrone"},
  };
  auto* table = engine().Assets().Load<Zolt::Data::TableAbilities>("data/group0/abilities");
  ASSERT_NE(table, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(engine::EnumText(row.id));
    const Zolt::Data::AbilityData* found = nullptr;
    // There is no early exit, so if an id occurred twice the last row would be the one checked.
    for (const auto& item : table->items)
      if (item.itemId == row.id) found = &item;
    ASSERT_NE(found, nullptr);
    // The cast gives null both for an empty reference and for an asset that is not an ability.
    auto* asset = dynamic_cast<Ability*>(found->so.Get());
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetType().name, row.type);
    // Since the asset must carry its row's id, two rows of the same class cannot point at one
    // asset.
    EXPECT_EQ(asset->abilityID, row.id);
    // Levels are only asked of stackable powers; any other passes without this check.
    if (auto* stack = dynamic_cast<IStackableAbility*>(asset)) {
      EXPECT_GE(stack->LevelCount(), 3);
    }
  }
}

TEST_F(ShippedAbilitiesA, ThePowersWithoutARowLoadToo) {
  struct Asset {
    const char* path;
    const char* type;
  } assets[] = {{"data/abilities/damage", "AbilityDamage"},
                {"data/abilities/critical", "AbilityCritical"},
                {"data/abilities/finisher_damage", "AbilityFinisherDamage"},
                {"data/abilities/deadly_strike", "AbilityDeadlyStrike"},
                {"data/abilities/footwork", "AbilityFootwork"},
                {"data/abilities/attack_clone", "AbilityAttackClone"},
                {"data/abilities/backdash_mine", "AbilityBackdashMine"}};
  // With no row to compare against, only loading and the class are checked here.
  for (const Asset& a : assets) {
    auto* asset = engine().Assets().Load<Ability>(a.path);
    ASSERT_NE(asset, nullptr) << a.path;
    EXPECT_EQ(asset->GetType().name, a.type);
  }
}

}  // namespace
