// What the arcade machine of an ability level offers: the primary ability while it is not owned, else a random new
// one of the pool, else tokens; and how the game-plus cycle scales its rewards without touching the level's data.
#include <gtest/gtest.h>

#include <algorithm>

#include "../kit/combat_kit.hpp"
#include "engine/random/random.hpp"
#include "flow/ability_sequence.hpp"

namespace {

using Zolt::Data::AbilityItemID;
using Zolt::Data::ContainerAbility;
using Zolt::RuntimeFlow::ChooseArcadeOffer;
using RewardType = ContainerAbility::RewardType;

// NONE is kept out of these names because in an offer it means that tokens are given instead of an
// ability.
constexpr AbilityItemID A = AbilityItemID::VAMPIRE, B = AbilityItemID::SHIELD, C = AbilityItemID::DOT_FIRE;

// primary is an index into the pool, not an ability: 1 in {A, B, C} names B, and -1 means there is
// none. The ability box sits at index 1 between two money boxes, and later tests rely on that
// place. Its 30 is the token amount paid when no ability is left to offer.
ContainerAbility Machine(std::vector<AbilityItemID> pool, int primary) {
  ContainerAbility c;
  c.ability = std::move(pool);
  c.primaryAbility = primary;
  c.orderedRewards = {{RewardType::Money, 100, AbilityItemID::NONE, 1, false},
                      {RewardType::Ability, 30, AbilityItemID::NONE, 2, true},
                      {RewardType::Money, 300, AbilityItemID::NONE, 3, false}};
  return c;
}

struct OfferCase {
  const char* name;
  std::vector<AbilityItemID> pool;
  int primary;
  std::vector<AbilityItemID> owned;
  std::vector<AbilityItemID> possible;  // what may be offered; NONE for tokens
};

class ArcadeOffer : public kit::CombatKit, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(ArcadeOffer, OffersOnlyWhatThePlayerLacks) {
  const OfferCase& c = GetParam();
  const ContainerAbility machine = Machine(c.pool, c.primary);
  // The pick may be random, so one draw could be right by luck. If an owned ability were still
  // drawn evenly from three, a single draw would miss it two times in three, but twelve draws
  // would all miss it less than once in a hundred.
  for (int draw = 0; draw < 12; ++draw) {
    const auto offer = ChooseArcadeOffer(machine, c.owned, 0);
    // Only membership is checked: a row does not demand that every possible ability turns up.
    EXPECT_NE(std::find(c.possible.begin(), c.possible.end(), offer.RewardAbility), c.possible.end())
        << "draw " << draw << " offered " << static_cast<int>(offer.RewardAbility);
    if (offer.RewardAbility == AbilityItemID::NONE) {
      EXPECT_EQ(offer.RewardTokens, 30);
    }
  }
}

// In the duplicates row, taking the owned B out of {A, A, B} leaves A as the sole answer. In the
// last row the primary A is owned along with the rest, so tokens remain.
INSTANTIATE_TEST_SUITE_P(
    Pools, ArcadeOffer,
    ::testing::Values(OfferCase{"PrimaryWhileNotOwned", {A, B, C}, 1, {}, {B}},
                      OfferCase{"OwnedPrimaryIsNeverOfferedAgain", {A, B, C}, 1, {B}, {A, C}},
                      OfferCase{"NoPrimaryDrawsFromThePool", {A, B, C}, -1, {A}, {B, C}},
                      OfferCase{"DuplicatesCountOnce", {A, A, B}, -1, {B}, {A}},
                      OfferCase{"EverythingOwnedOffersTokens", {A, B}, 0, {A, B}, {AbilityItemID::NONE}}),
    [](const auto& info) { return std::string(info.param.name); });

class ArcadeRewards : public kit::CombatKit {};

TEST_F(ArcadeRewards, ScaleUnderGamePlusAndLeaveTheLevelsDataAlone) {
  // The pool holds A alone, so passing {A} as owned is enough to switch the offer from the ability
  // to tokens.
  const ContainerAbility machine = Machine({A}, 0);
  const auto plain = ChooseArcadeOffer(machine, {}, 0);
  ASSERT_EQ(plain.OrderedRewards.size(), 3u);
  EXPECT_EQ(plain.OrderedRewards[0].amount, 100);

  // Game plus 2 on the default table: (1 + 0.2) x the amount.
  const auto withAbility = ChooseArcadeOffer(machine, {}, 2);
  EXPECT_EQ(withAbility.OrderedRewards[0].amount, 120);
  EXPECT_EQ(withAbility.OrderedRewards[1].amount, 30) << "the ability box is not scaled while an ability is offered";
  // 300 x 1.2 is 360, while the ability box between the two money boxes keeps its 30.
  EXPECT_EQ(withAbility.OrderedRewards[2].amount, 360);
  const auto tokens = ChooseArcadeOffer(machine, {A}, 2);
  EXPECT_EQ(tokens.OrderedRewards[1].amount, 36) << "with nothing new to give, the token box scales with the tokens";
  // Read after the scaled offers were made, these show that the scaling went into each offer's own
  // rewards and not into the machine.
  EXPECT_EQ(machine.orderedRewards[0].amount, 100);
  EXPECT_EQ(machine.orderedRewards[1].amount, 30);
}

TEST_F(ArcadeRewards, WithoutAnAbilityBoxNoTokensAreOfferedInsteadOfGarbage) {
  ContainerAbility machine = Machine({A}, 0);
  // Removing index 1 leaves the two money boxes. With A owned there is no ability to give and no
  // box to take a token amount from, so the offer must hold zero tokens.
  machine.orderedRewards.erase(machine.orderedRewards.begin() + 1);
  const auto offer = ChooseArcadeOffer(machine, {A}, 0);
  EXPECT_EQ(offer.RewardAbility, AbilityItemID::NONE);
  EXPECT_EQ(offer.RewardTokens, 0);
}

}  // namespace
