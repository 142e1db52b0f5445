// The hero holding every power of the shipped abilities table at once: each row resolves to an asset of a power
// class, and a wave of shipped melee enemies is fought with all of them, without an error and the same way twice on
// one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../enemies/enemy_kit.hpp"
#include "data/tables_powers.hpp"
#include "engine/log/log.hpp"
#include "powers/ability.hpp"

namespace {

using namespace enemykit;

class EveryAbilityFight : public EnemyKit {
 public:
  void TestBody() override {}

  // One fight from a fresh engine: per frame the hero's place and health and every enemy's health, sorted.
  std::vector<float> Run(std::vector<std::string>* errors) {
    SetUp();
    std::vector<float> trace;
    {
      engine::LogCapture log;
      auto* table = engine().Assets().Load<Zolt::Data::TableAbilities>("data/group0/abilities");
      EXPECT_NE(table, nullptr);
      auto* superpowers = engine().Assets().Load<Zolt::Data::TableSuperpowers>("data/group0/superpowers");
      EXPECT_NE(superpowers, nullptr);
      SpawnHero(0);
      int held = 0;
      for (const auto& row : table ? table->items : std::vector<Zolt::Data::AbilityData>{}) {
        if (!row.so.Get()) {
          // Only the superpower rows go without: their powers start from the meter, not from the table.
          const bool super = superpowers && std::find(superpowers->superpowers.begin(), superpowers->superpowers.end(),
                                                      row.itemId) != superpowers->superpowers.end();
          EXPECT_TRUE(super) << engine::EnumText(row.itemId) << " has no power asset";
          continue;
        }
        auto* asset = dynamic_cast<Ability*>(row.so.Get());
        EXPECT_NE(asset, nullptr) << engine::EnumText(row.itemId) << " is not a power";
        if (!asset) continue;
        hero->AddAbility(*asset, row.itemId, false, -1);
        ++held;
      }
      EXPECT_GE(held, 25);
      location->SetIsWaveActive(true);
      for (int i = 0; i < 12; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        SpawnKind(kThug, side * (2.5f + 0.7f * static_cast<float>(i / 2)), (i / 2) % 3);
      }
      // The autoplayer's way: a tap towards the nearest living enemy every few frames, until one side has won.
      auto nearest = [this]() -> const Enemy* {
        const Enemy* best = nullptr;
        for (const auto& ref : location->Enemies())
          if (const Enemy* e = ref.Get(); e && !e->IsDead() &&
                                          (!best || std::abs(e->Position().x - hero->Position().x) <
                                                        std::abs(best->Position().x - hero->Position().x)))
            best = e;
        return best;
      };
      for (int frame = 0; frame < 60 * 90 && nearest() && !hero->IsDead(); ++frame) {
        if (frame % 6 == 0) Tap(nearest()->Position().x > hero->Position().x ? 1 : -1);
        Frames(1);
        trace.push_back(hero->Position().x);
        trace.push_back(hero->Health().CurrentValue());
        std::vector<float> healths;
        for (const auto& ref : location->Enemies())
          if (const Enemy* e = ref.Get()) healths.push_back(e->Health().CurrentValue());
        std::sort(healths.begin(), healths.end());
        trace.insert(trace.end(), healths.begin(), healths.end());
      }
      int dead = 0;
      for (const auto& ref : location->Enemies())
        if (const Enemy* e = ref.Get(); !e || e->IsDead()) ++dead;
      EXPECT_EQ(dead, 12) << "the hero, with every power, clears the wave";
      EXPECT_FALSE(hero->IsDead());
      for (Ability* a : std::vector<Ability*>(hero->Abilities())) hero->RemoveAbility(*a);
      Seconds(6);
      *errors = log.Texts(engine::LogLevel::Error);
    }
    TearDown();
    return trace;
  }
};

TEST(EveryAbility, HeldAtOnceTheyFightAWaveWithoutAnErrorAndTheSameWayTwice) {
  std::vector<std::string> firstErrors, secondErrors;
  const std::vector<float> first = EveryAbilityFight().Run(&firstErrors);
  const std::vector<float> second = EveryAbilityFight().Run(&secondErrors);
  EXPECT_TRUE(firstErrors.empty()) << testing::PrintToString(firstErrors);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second) << "the same seed fought another way";
}

}  // namespace
