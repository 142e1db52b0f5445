// Every kind spawns from the shipped data and fights to the end: a passive hero is beaten, a tapping one clears the
// wave, and each fight repeats frame for frame on the same seed.
#include "brain_fixture.hpp"
#include "brawl_fixture.hpp"

namespace {

using brainkit::BrainKit;
using enemykit::Kind;

class KindFights : public BrainKit, public ::testing::WithParamInterface<Kind> {};

TEST_P(KindFights, APassiveHeroIsBeatenTheSameWayTwice) {
  ExpectRepeats([this] {
    SpawnWave(GetParam(), {6, 9, 12, -8});
    std::vector<float> trace = Fight(false, 120);
    EXPECT_TRUE(hero->IsDead()) << GetParam().name;
    EXPECT_EQ(Alive(), 4);
    return trace;
  });
}

TEST_P(KindFights, ATappingHeroClearsTheWaveTheSameWayTwice) {
  ExpectRepeats([this] {
    SpawnWave(GetParam(), {6, 9, 12, -8});
    std::vector<float> trace = Fight(true, 120);
    EXPECT_EQ(Alive(), 0) << GetParam().name;
    EXPECT_FALSE(hero->IsDead());
    return trace;
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindFights,
                         ::testing::Values(enemykit::kArmedBandit, enemykit::kGangster, enemykit::kShieldBandit),
                         [](const auto& info) { return std::string(info.param.name); });

// The ranged, ninja, roller, crusher and biker kinds, on the brawl fixture their own tests use.
class KindBrawls : public brawl::BrawlKit, public ::testing::WithParamInterface<brawl::FightCase> {};

TEST_P(KindBrawls, ATappingHeroWinsTheSameWayTwice) {
  auto [first, second] = FightTwice(GetParam().kind, true);
  EXPECT_FALSE(first.heroDied);
  EXPECT_EQ(first.alive, 0);
  EXPECT_EQ(first.trace, second.trace);
}

TEST_P(KindBrawls, APassiveHeroIsBeatenOrOutlivesAWaveThatSpendsItself) {
  const brawl::FightResult r = Fight(GetParam().kind, false);
  if (GetParam().passiveBeaten) {
    EXPECT_TRUE(r.heroDied);
    EXPECT_EQ(r.alive, 4);
  } else {
    EXPECT_EQ(r.alive, 0);
    EXPECT_LT(hero->Health().CurrentValue(), hero->Health().Value()) << "hurt";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindBrawls,
    ::testing::Values(brawl::FightCase{brawl::kNinja, true}, brawl::FightCase{brawl::kNinjaArmed, true},
                      brawl::FightCase{brawl::kRoller, true}, brawl::FightCase{brawl::kGrenadeThug1, true},
                      brawl::FightCase{brawl::kGrenadeThug3, true}, brawl::FightCase{brawl::kRocketThug1, true},
                      brawl::FightCase{brawl::kRocketThug3, true}, brawl::FightCase{brawl::kPunkMolotov, true},
                      brawl::FightCase{brawl::kSuperNinja, true}, brawl::FightCase{brawl::kCrusher, true},
                      brawl::FightCase{enemykit::kBiker, false}),
    [](const auto& info) { return std::string(info.param.kind.name); });

}  // namespace
