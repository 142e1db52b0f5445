// One scripted fight in the kit: the hero lands, the wave begins with three stand-in enemies on both sides, the
// driver taps toward whichever side holds an enemy (at most one tap every 0.2 s), the real punch path kills all
// three, and the wave's coins reach the saved state. A hash of the fight every 60th frame must match the one
// checked in, so any change of the fight's course shows up here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "combat/character_nodes.hpp"
#include "combat/drop.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_combo_counter.hpp"
#include "save/inventory.hpp"

namespace {

using kit::CombatKit;

class ScriptedFight : public CombatKit {
 protected:
  void Tune(kit::KitOptions& o) override {
    o.seed = 7;
    o.damageTrimmer = 2;
    o.damageMin = 25;
    o.damageMax = 35;
    o.criticalChance = 15;
    o.superpower = Zolt::Data::SuperpowerItemID::TORNADO;
    o.coinsMin = 1;
    o.coinsMax = 3;
  }

  static void Mix(uint64_t& h, int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  }
  static int64_t Q(float v) { return static_cast<int64_t>(std::llround(static_cast<double>(v) * 1000.0)); }

  uint64_t StateHash() const {
    uint64_t h = 1469598103934665603ull;
    Mix(h, engine::Time::frameCount);
    Mix(h, Q(hero->Position().x));
    Mix(h, Q(hero->Position().y));
    Mix(h, Q(hero->Health().CurrentValue()));
    Mix(h, hero->CurrentAttack());
    Mix(h, hero->CurrentComboIndex());
    Mix(h, hero->ComboCounter() ? hero->ComboCounter()->CurrentHitsCount() : -1);
    Mix(h, Q(hero->_superPunchMeter->fill));
    for (const auto& e : enemies) {
      Mix(h, Q(e->Position().x));
      Mix(h, Q(e->Health().CurrentValue()));
      Mix(h, e->IsDead());
    }
    Mix(h, runtime->KilledEnemiesAtLevel());
    return h;
  }

  std::vector<Enemy*> enemies;
};

TEST_F(ScriptedFight, ThreeStandInsDieThroughThePunchAndTheWavePaysItsCoins) {
  // The hero lands through its graph node.
  landing->FindFlowInput("In")->Invoke(engine::Flow::New());
  hero = location->Character();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::HeroLanding), 0);
  Seconds(0.1);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::HeroLanding), 1);
  Seconds(0.3);
  EXPECT_TRUE(eye->shake2.IsRunning());

  // The wave begins.
  hero->LoadSave();
  hero->_superPunchMeter->UnFreeze();
  drop().InitWave(10);
  const int coinsBefore = inventory().Coins.Value();
  enemies = {SpawnEnemy(5, 60), SpawnEnemy(-4, 60), SpawnEnemy(9, 60)};

  std::vector<uint64_t> hashes;
  double lastTap = -1;
  bool allDead = false;
  for (int frame = 1; frame <= 60 * 40 && !allDead; ++frame) {
    const double now = engine::Time::realtimeAsDouble;
    if (now - lastTap >= 0.2) {
      int side = 0;
      for (const auto& lane : hero->Layers())
        if (lane && lane->First()) {
          if (lane->direction > 0)
            side = 1;
          else if (side == 0)
            side = -1;
        }
      if (side != 0) {
        Tap(side);
        lastTap = now;
      }
    }
    Frames(1);
    if (frame % 60 == 0) hashes.push_back(StateHash());
    allDead = std::all_of(enemies.begin(), enemies.end(), [](Enemy* e) { return e->IsDead(); });
  }
  ASSERT_TRUE(allDead) << "the fight did not end";
  EXPECT_EQ(runtime->KilledEnemiesAtLevel(), 3);
  EXPECT_FALSE(hero->IsDead());
  EXPECT_GT(hero->_superPunchMeter->nextFill, 0);

  // The wave's drops are collected: its coins fly to the counter and credit the wave's ten on arrival.
  EXPECT_GT(drop().droppedCoins.size(), 0u);
  drop().CollectWaveDrops();
  EXPECT_EQ(drop().sessionEscrow, 10);
  Seconds(2.5);
  EXPECT_EQ(inventory().Coins.Value(), coinsBefore + 10);

  const std::vector<uint64_t> expected = {16222503718336857203ull, 3141606066906512373ull, 15190575234156981697ull,
                                          9801358789866858377ull};
  EXPECT_EQ(hashes, expected) << ::testing::PrintToString(hashes);
}

}  // namespace
