// The drop manager: the wave escrow and its split over the coins in the world, the coin cap, boss money, keys and
// tokens, and which pickups a dying enemy can leave.
#include <algorithm>
#include <fstream>
#include <numeric>
#include <set>

#include "drop_fixture.hpp"
#include "engine/serial/serial.hpp"

namespace drop_test {
namespace {

using Zolt::Data::LaboratoryItemID;

// Runs with the default tuning: one coin per enemy and a cap of 30.
class Drops : public DropKit {};

// The shares are listed oldest coin first, the order in which WaveCoins returns them.
struct SplitCase {
  int escrow;
  int coins;
  std::vector<int> shares;
};

class EscrowSplit : public Drops, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(EscrowSplit, TheWavesCoinsCarryTheirShareOfTheEscrow) {
  const SplitCase& c = GetParam();
  drop().InitWave(c.escrow);
  drop().DropMoney(Vec3(3, 1, 0), false, c.coins);
  // Copied before the collection, after which the manager no longer lists these coins.
  const std::vector<DropCoin*> wave = WaveCoins();
  ASSERT_EQ(wave.size(), static_cast<size_t>(c.coins));
  // The split happens here, at collection and not at the drop, so the shares can be read without
  // stepping any frames.
  drop().CollectWaveGold();
  std::vector<int> shares;
  for (DropCoin* coin : wave) {
    shares.push_back(coin->amountPerCoin);
    EXPECT_TRUE(coin->flyingToCounter);
  }
  EXPECT_EQ(shares, c.shares);
  EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), 0), c.escrow);
  // Collecting moves the reward from the wave's escrow to the session's, even though no coin has
  // arrived yet.
  EXPECT_EQ(drop().sessionEscrow, c.escrow);
  EXPECT_EQ(drop().currentWaveEscrow, 0);
  EXPECT_EQ(drop().cashInWorldCount, 0);
  EXPECT_TRUE(drop().droppedCoins.empty());
}

// The figures fit a division by one less than the coin count. For 10 in four coins, 10 / 3 gives 3
// to each newer coin and leaves 1 for the oldest; 9 in two gives 9 and 0. When 2 is shared by four
// the quotient is 0, and the two units go singly to the two oldest. A lone coin takes everything.
INSTANTIATE_TEST_SUITE_P(Shares, EscrowSplit,
                         ::testing::Values(SplitCase{10, 4, {1, 3, 3, 3}}, SplitCase{3, 4, {0, 1, 1, 1}},
                                           SplitCase{2, 4, {1, 1, 0, 0}}, SplitCase{7, 1, {7}},
                                           SplitCase{0, 3, {0, 0, 0}}, SplitCase{9, 2, {0, 9}}));

TEST_F(Drops, CoinsCreditTheirSharesOnlyWhenTheyReachTheCounter) {
  drop().InitWave(10);
  drop().DropMoney(Vec3(3, 1, 0), false, 4);
  Seconds(0.2);  // landed
  const std::vector<DropCoin*> wave = WaveCoins();
  for (DropCoin* coin : wave) EXPECT_TRUE(coin->HitGround());
  drop().CollectWaveGold();
  EXPECT_EQ(inventory().Coins.Value(), 0);
  EXPECT_FLOAT_EQ(drop().WaveDelay(), 0);  // the list is already empty
  // Half of the 0.5 s counter flight.
  Seconds(0.25);
  // About half way along the straight line from where it lay to the counter, on the game step.
  const Vec3 mid = wave[1]->transform().position();
  EXPECT_NEAR(mid.x, (3 + -8) / 2.0f, 0.7);
  EXPECT_NEAR(mid.y, 12 / 2.0f, 0.8);
  const Vec3 from = wave[1]->startPos;
  // The fraction covered in x equals the fraction covered in y, which proves a straight path
  // whatever the exact moment of the sample.
  EXPECT_NEAR((mid.x - from.x) / (-8 - from.x), (mid.y - from.y) / (12 - from.y), 1e-3);
  EXPECT_EQ(inventory().Coins.Value(), 0);
  // The total is now 0.55 s, past the flight time, so the shares 1, 3, 3 and 3 have all been
  // credited.
  Seconds(0.3);
  EXPECT_EQ(inventory().Coins.Value(), 10);
  EXPECT_EQ(inventory().analytics.Value().receivedEnemies, 10);
  // Back in the pool, at their own scale again.
  for (DropCoin* coin : wave) {
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_EQ(coin->transform().localScale(), coin->startScale);
  }
}

// With no coin to carry it, the escrow is credited at once, without a flight to wait for.
TEST_F(Drops, AWaveWithoutCoinsInTheWorldStillPaysItsEscrow) {
  drop().InitWave(15);
  drop().CollectWaveDrops();
  EXPECT_EQ(inventory().Coins.Value(), 15);
  EXPECT_EQ(inventory().analytics.Value().receivedEnemies, 15);
  EXPECT_EQ(drop().sessionEscrow, 15);
  // A wave worth nothing credits nothing.
  drop().CollectWaveDrops();
  EXPECT_EQ(inventory().Coins.Value(), 15);
}

// Each coin gets its counter flight time on landing, so the delay is 0 until then even though the
// coins are already listed.
TEST_F(Drops, TheLongestCounterFlightIsTheWavesDelay) {
  drop().DropMoney(Vec3(0, 1, 0), false, 3);
  EXPECT_FLOAT_EQ(drop().WaveDelay(), 0);  // in the air: no counter flight drawn yet
  Seconds(0.2);
  EXPECT_FLOAT_EQ(drop().WaveDelay(), 0.5f);
}

// Coins already in the world, coins then dropped, old coins removed to make room, and the
// resulting world count.
struct CapCase {
  int counted;
  int drop;
  int removed;
  int after;
};

class CoinCap : public Drops, public ::testing::WithParamInterface<CapCase> {};

TEST_P(CoinCap, TheOldestCoinsMakeRoomOnlyWhenTheWorldIsNotExactlyFull) {
  const CapCase& c = GetParam();
  // A drop into an empty world has no older coins to remove, so even 35 all stay and the count can
  // start above the cap.
  drop().DropMoney(Vec3(0, 1, 0), false, c.counted);
  const std::vector<DropCoin*> before = WaveCoins();
  drop().DropMoney(Vec3(0, 1, 0), false, c.drop);
  EXPECT_EQ(drop().cashInWorldCount, c.after);
  ASSERT_EQ(drop().droppedCoins.size(), static_cast<size_t>(c.counted - c.removed + c.drop));
  // The removed ones went back to the pool: the new coins reuse them before any is made anew.
  EXPECT_EQ(Pool::Instance()->FreeCount(Loaded("test/drops/coin")), std::max(0, c.removed - c.drop));
  // Survivors keep their order and move forward by the number removed: after removing 3, the coin
  // at index 3 is at index 0.
  for (int i = c.removed; i < c.counted; ++i)
    EXPECT_EQ(drop().droppedCoins[static_cast<size_t>(i - c.removed)].Get(), before[static_cast<size_t>(i)]) << i;
  if (c.removed < c.counted) {
    EXPECT_EQ(drop().droppedCoins.front().Get(), before[static_cast<size_t>(c.removed)]);
  }
}

// With 28 and 5 the total of 33 is 3 over, so 3 go. At exactly 30 nothing is removed and the count
// grows to 35. From 35, adding 5 makes 40 and removes 10, while a drop of zero still trims 5. Ten
// and 5 stay under the cap.
INSTANTIATE_TEST_SUITE_P(Cap30, CoinCap,
                         ::testing::Values(CapCase{28, 5, 3, 30}, CapCase{30, 5, 0, 35}, CapCase{35, 5, 10, 30},
                                           CapCase{35, 0, 5, 30}, CapCase{10, 5, 0, 15}));

TEST_F(Drops, BossMoneyIgnoresTheCapAndTakingItBackDoesNotLoosenIt) {
  // The 120 coins enter the list but not the world count, so the list's size and the count differ
  // from here on.
  drop().DropBossMoney(Vec3(0, 1, 0));
  EXPECT_EQ(drop().droppedCoins.size(), 120u);
  EXPECT_EQ(drop().cashInWorldCount, 0);
  for (DropCoin* coin : WaveCoins()) EXPECT_EQ(coin->Template(), Loaded("test/drops/golden"));
  // 31 ordinary coins: one over the cap, so the oldest (boss) coin goes; it was never counted.
  drop().DropMoney(Vec3(0, 1, 0), false, 31);
  // That is 120 boss coins less 1 removed, plus 31 new ones.
  EXPECT_EQ(drop().droppedCoins.size(), 150u);
  // The count stays at 31 and not 30, because removing an uncounted coin must not lower it.
  EXPECT_EQ(drop().cashInWorldCount, 31);
  // Golden coins on request (bonus locations).
  drop().DropMoney(Vec3(0, 1, 0), true, 0);
  location->isBonus = true;
  drop().DropMoney(Vec3(0, 1, 0), true, 2);
  // New coins are appended, so the last entry is one of the two just dropped.
  EXPECT_EQ(drop().droppedCoins.back()->Template(), Loaded("test/drops/golden"));
}

class DrawnCounts : public Drops {
  void TuneDrops(DropTuning& s) override {
    s.coinsMin = 2;
    s.coinsMax = 4;
    // The test measures growth of the coin list, and 60 draws can add up to 240 coins. Under the
    // usual cap, removals would distort the differences.
    s.cap = 100000;
  }
};

TEST_F(DrawnCounts, AnEnemysCoinCountIsDrawnFromTheInclusiveRange) {
  std::set<int> seen;
  for (int i = 0; i < 60; ++i) {
    const size_t before = drop().droppedCoins.size();
    // A count of -1 asks the manager to draw the number from its range; zero or more is taken
    // literally.
    drop().DropMoney(Vec3(0, 1, 0), false, -1);
    seen.insert(static_cast<int>(drop().droppedCoins.size() - before));
  }
  // Both ends must turn up, and nothing outside them. Sixty draws make missing one of three values
  // very unlikely.
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
}

TEST_F(Drops, KeysAndTokensCreditOneEachAndTheLastOneHidesItsCounter) {
  // Hidden first, so that finding the counters shown later proves the collection brought them up.
  keys->Hide();
  tokens->Hide();
  drop().DropKeys(Vec3(0, 1, 0), 1);
  drop().DropTokens(Vec3(1, 1, 0), 2);
  EXPECT_EQ(drop().keysInWorldCount, 1);
  EXPECT_EQ(drop().tokensInWorldCount, 2);
  // Lets the drops finish their 0.1 s fall before they are collected.
  Seconds(0.2);
  drop().CollectWaveDrops();
  EXPECT_TRUE(keys->IsShown());
  EXPECT_TRUE(tokens->IsShown());
  EXPECT_TRUE(drop().droppedKeys.empty());
  // Counts stay until the drops arrive.
  EXPECT_EQ(drop().keysInWorldCount, 1);
  // Longer than the 0.5 s counter flight, so every drop has arrived and been credited.
  Seconds(0.6);
  EXPECT_EQ(inventory().Keys.Value(), 1);
  EXPECT_EQ(inventory().Tokens.Value(), 2);
  EXPECT_EQ(drop().keysInWorldCount, 0);
  EXPECT_EQ(drop().tokensInWorldCount, 0);
  // Both count as laboratory drops of the level being played.
  const auto& received = inventory().laboratoryStatus.Value().receivedDropOnLvls;
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received.front().level, inventory().completion.Value().level);
  // One key and two tokens are added up in a single entry for the level.
  EXPECT_EQ(received.front().count, 3);
  // The 0.5 s hide delay has only begun with the last arrival, so the counter is still up.
  EXPECT_TRUE(keys->IsShown());
  RealSeconds(0.55);
  EXPECT_FALSE(keys->IsShown());
  EXPECT_FALSE(tokens->IsShown());
}

// ---------------------------------------------------------------- pickups

struct PickupCase {
  const char* what;
  int level;
  const char* expected;  // nullptr: nothing drops
};

// Each case sets one laboratory level, drops once and looks at which template was used.
class PickupLevels : public Drops, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(PickupLevels, APickupDropsOnlyWhenResearchedAndUsesItsLevelsTemplate) {
  const PickupCase& c = GetParam();
  drop().droppingHearts = true;
  const std::string what = c.what;
  const LaboratoryItemID item = what == "heart"     ? LaboratoryItemID::HEARTS
                                : what == "berserk" ? LaboratoryItemID::BERSERK
                                                    : LaboratoryItemID::WEAPONS;
  // Only the level matters here, so the progression values are left alone.
  SetLaboratory(item, c.level);
  if (what == "heart")
    drop().DropHeart(Vec3(0, 1, 0));
  else if (what == "berserk")
    drop().DropBerserk(Vec3(0, 1, 0));
  else
    drop().DropWeapon(Vec3(0, 1, 0));
  // Counting over all three levels catches a second pickup or one of the wrong level; the check on
  // the expected template then tells which was made.
  int made = 0;
  for (int level = 1; level <= 3; ++level) made += ActiveFrom("test/drops/" + what + std::to_string(level));
  EXPECT_EQ(made, c.expected ? 1 : 0);
  if (c.expected) {
    EXPECT_EQ(ActiveFrom(c.expected), 1);
  }
}

// Level 0 means not researched, and level 4 lies past the three templates; both must give nothing.
INSTANTIATE_TEST_SUITE_P(Laboratory, PickupLevels,
                         ::testing::Values(PickupCase{"heart", 0, nullptr}, PickupCase{"heart", 2, "test/drops/heart2"},
                                           PickupCase{"berserk", 1, "test/drops/berserk1"},
                                           PickupCase{"weapon", 3, "test/drops/weapon3"},
                                           PickupCase{"weapon", 4, nullptr}));

TEST_F(Drops, ADyingEnemyLeavesItsMoneyAtItsPelvis) {
  SpawnHero(-20);
  drop().droppingHearts = true;  // hearts are not researched: nothing
  Enemy* enemy = SpawnEnemy(4, 10);
  // Set before the blow, because the drops are made when the enemy dies.
  enemy->IsDropKeys = true;
  enemy->AddDamage(100, hero, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
  ASSERT_TRUE(enemy->IsDead());
  // A single coin, from the default range of 1 to 1.
  ASSERT_EQ(drop().droppedCoins.size(), 1u);
  EXPECT_EQ(drop().droppedCoins.front()->startPos, Vec3(4, 1, 0));
  EXPECT_EQ(drop().droppedKeys.size(), 1u);
  EXPECT_EQ(ActiveFrom("test/drops/heart1"), 0);
}

// ---------------------------------------------------------------- the shipped manager

class ShippedDrops : public DropKit {
 protected:
  void SetUp() override {
    DropKit::SetUp();
    std::ifstream file(engine::testing::AssetsRoot() / "resources/Services/[Drop].json");
    // Stops the set-up when the asset cannot be opened, before the parser reads from a bad stream.
    ASSERT_TRUE(file.good());
    AddAsset("resources/Services/[Drop]", json::parse(file));
    // A second reset is needed, since the base set-up made its own reset before this asset
    // replaced the test one.
    Zolt::RuntimeFlow::Drop::ResetInstance();
  }
};

TEST_F(ShippedDrops, EveryEnemyDropsCoinsThatLandAndCarryTheWavesReward) {
  Zolt::RuntimeFlow::Drop& d = drop();
  // A lower bound of at least 1 guarantees that no enemy dies without a coin to carry its reward.
  EXPECT_GE(d.coinsCountFromEnemyRange.x, 1);
  EXPECT_GE(d.coinsCountFromEnemyBonusRange.x, 1);
  EXPECT_EQ(d.maxCashInWorld, 30);
  EXPECT_EQ(d.maxCashInBonusWorld, 100);
  EXPECT_EQ(d.cashFromBoss, 120);
  EXPECT_EQ(d.dropHeartTemplate.size(), 3u);
  EXPECT_EQ(d.dropBerserkTemplate.size(), 3u);
  EXPECT_EQ(d.dropWeaponTemplate.size(), 3u);
  d.InitWave(25);
  // Three drops of a drawn count, each at least one coin, hence the minimum of three below.
  for (float x : {2.0f, 5.0f, 8.0f}) d.DropMoney(Vec3(x, 1, 0), false, -1);
  const std::vector<DropCoin*> wave = WaveCoins();
  ASSERT_GE(wave.size(), 3u);
  // The shipped coins use their own flight settings, so they get a full second to land instead of
  // the fixture's 0.1 s.
  Seconds(1);
  for (DropCoin* coin : wave) {
    EXPECT_TRUE(coin->HitGround());
    EXPECT_NEAR(coin->transform().position().y, 0, 0.05);
  }
  d.DropKeys(Vec3(3, 1, 0), 1);
  Seconds(1);
  d.CollectWaveDrops();
  // Coins and keys are credited on arrival, so the wait has to outlast the flights to the
  // counters.
  Seconds(std::max(2.0, static_cast<double>(d.WaveDelay()) + 2.5));
  EXPECT_EQ(inventory().Coins.Value(), 25);
  EXPECT_EQ(inventory().Keys.Value(), 1);
}

TEST_F(ShippedDrops, EveryPickupLevelHasItsTemplateAndItsLevel) {
  // Far from the drop point, so the hero does not take the pickups before they are examined.
  SpawnHero(-30);
  for (int level = 1; level <= 3; ++level) {
    SetLaboratory(LaboratoryItemID::BERSERK, level);
    drop().DropBerserk(Vec3(0, 1, 0));
  }
  int seen = 0;
  for (auto* b : engine::Object::FindObjectsOfType<Zolt::RuntimeFlow::DropBerserk>()) {
    ++seen;
    // The manager's choice of template and the level stored in it must agree, or the hero would
    // get another level's punches.
    EXPECT_EQ(b->Template()->Name(), "Berserk" + std::to_string(b->berserkLevel));
  }
  // Guards against the loop passing because it found too few pickups.
  EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace drop_test
