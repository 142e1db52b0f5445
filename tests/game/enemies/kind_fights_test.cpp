// Every kind built here spawns from the shipped data and fights to the end: a passive hero is beaten, a tapping one
// clears the wave, and each fight repeats frame for frame on the same seed.
#include "brain_fixture.hpp"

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

}  // namespace
