// Whole fights in the kit: a wave of each melee kind against a hero who never taps, and against one who keeps
// tapping toward the nearest enemy. Each fight runs twice on the same seed and must repeat frame for frame.
#include <cmath>
#include <functional>

#include "enemy_kit.hpp"

namespace {

using enemykit::EnemyKit;
using enemykit::Kind;

class Waves : public EnemyKit, public ::testing::WithParamInterface<Kind> {
 protected:
  std::vector<engine::Ref<Enemy>> wave;

  void SpawnWave() {
    SpawnHero();
    wave = {SpawnKind(GetParam(), 6), SpawnKind(GetParam(), 9), SpawnKind(GetParam(), 12), SpawnKind(GetParam(), -8)};
  }
  int Alive() const {
    int n = 0;
    for (const auto& e : wave)
      if (e && !e->IsDead()) ++n;
    return n;
  }
  Enemy* Nearest() const {
    Enemy* best = nullptr;
    for (const auto& ref : wave) {
      Enemy* e = ref.Get();
      if (e && !e->IsDead() &&
          (!best ||
           std::fabs(e->Position().x - hero->Position().x) < std::fabs(best->Position().x - hero->Position().x)))
        best = e;
    }
    return best;
  }
  // What both runs of a fight must agree on: the frame of each sample and the hero's health and x, and the enemies'.
  static void Sample(std::vector<float>& trace, int frame, Zolt::RuntimeFlow::Character& h,
                     const std::vector<engine::Ref<Enemy>>& enemies) {
    trace.push_back(static_cast<float>(frame));
    trace.push_back(h.Health().CurrentValue());
    trace.push_back(h.Position().x);
    for (const auto& e : enemies) trace.push_back(e ? e->Position().x : -999.0f);
  }
  void ExpectRepeats(const std::function<std::vector<float>()>& fight) {
    const std::vector<float> first = fight();
    TearDown();
    SetUp();
    const std::vector<float> second = fight();
    EXPECT_EQ(first, second);
  }
};

TEST_P(Waves, APassiveHeroIsBeatenToDeath) {
  ExpectRepeats([this] {
    SpawnWave();
    std::vector<float> trace;
    int frame = 0;
    for (; frame < 60 * 120 && !hero->IsDead(); ++frame) {
      Frames(1);
      if (frame % 30 == 0) Sample(trace, frame, *hero, wave);
    }
    EXPECT_TRUE(hero->IsDead()) << GetParam().name << " never finished the hero";
    EXPECT_EQ(Alive(), 4);
    trace.push_back(static_cast<float>(frame));
    return trace;
  });
}

TEST_P(Waves, ATappingHeroClearsTheWave) {
  ExpectRepeats([this] {
    SpawnWave();
    std::vector<float> trace;
    int frame = 0;
    for (; frame < 60 * 120 && Alive() > 0 && !hero->IsDead(); ++frame) {
      if (frame % 6 == 0)
        if (Enemy* target = Nearest()) Tap(target->Position().x > hero->Position().x ? 1 : -1);
      Frames(1);
      if (frame % 30 == 0) Sample(trace, frame, *hero, wave);
    }
    EXPECT_EQ(Alive(), 0) << GetParam().name;
    EXPECT_FALSE(hero->IsDead());
    EXPECT_EQ(runtime->KilledEnemiesAtWave(), 4);
    EXPECT_EQ(waveRow->PassedWaves(), 1);
    trace.push_back(static_cast<float>(frame));
    return trace;
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, Waves, ::testing::Values(enemykit::kThug, enemykit::kBandit, enemykit::kPunk),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
