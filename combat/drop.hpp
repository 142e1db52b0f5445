#pragma once
// Drop: what dying enemies leave in the playfield and how a wave's money reaches the player. Coins carry no value
// while they lie on the ground: each wave has a coin reward fixed when it begins (the wave escrow), and when the
// wave's drops are collected that reward is split among the coins then lying in the world, which fly to the HUD's
// coins counter and credit their share on arrival. Keys and tokens are collected the same way, one unit each.
// Hearts, berserk and weapon pickups are launched here and then manage themselves.
//
// Made from the resource template "Services/[Drop]"; it lives and dies with the level scene, so each level starts
// with empty lists and zero escrows.
//
// A wave that ends with no coin in the world still pays: its escrow goes straight to the saved coins, so a wave
// whose enemies dropped nothing (or whose coins were all taken back by the cap) loses no reward.
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"
#include "foundation/singleton.hpp"

class Location;

namespace Zolt::RuntimeFlow {

class DropCoin;

enum class DropType : int32_t { Coin = 0, Key = 1, Token = 2 };

// The HUD counter that collected coins, keys or tokens fly to. The HUD's counters implement it and announce
// themselves when they wake: the latest one awake of a kind is the one, else the first of that kind in the loaded
// scenes (hidden ones too). Without one the drops fly to where they last aimed.
class IDropCounter {
 public:
  virtual ~IDropCounter() = default;
  virtual DropType Counts() const = 0;
  // Read every frame of a flight.
  virtual engine::Vec3 WorldPosition() const = 0;
  virtual bool IsShown() const = 0;
  virtual void Show() = 0;
  // Hides the counter a little later, unless a hide is pending already.
  virtual void ScheduleHide() = 0;

  static IDropCounter* Of(DropType type);
  // counter must implement IDropCounter.
  static void Announce(engine::Behaviour& counter);
};

class Drop : public Zolt::ResourcesSingleton<Drop> {
  ENGINE_TYPE(Drop, Zolt::ResourcesSingleton<Drop>, "Zolt.RuntimeFlow.Drop")

 public:
  engine::Ref<engine::GameObject> dropCoinTemplate;
  engine::Ref<engine::GameObject> dropGoldenCoinTemplate;  // bonus locations and boss money
  engine::Ref<engine::GameObject> dropTokenTemplate;
  engine::Ref<engine::GameObject> dropKeyTemplate;
  // Entry L-1 at laboratory level L of the item.
  std::vector<engine::Ref<engine::GameObject>> dropHeartTemplate;
  std::vector<engine::Ref<engine::GameObject>> dropBerserkTemplate;
  std::vector<engine::Ref<engine::GameObject>> dropWeaponTemplate;
  engine::Vec2Int coinsCountFromEnemyRange{0, 0};  // inclusive
  engine::Vec2Int coinsCountFromEnemyBonusRange{0, 0};
  int maxCashInWorld = 30;
  int maxCashInBonusWorld = 100;
  bool droppingHearts = false;
  bool droppingBerserk = false;
  bool droppingWeapon = false;
  int cashFromBoss = 120;
  float endWaveBonusDelay = 1;
  float endWaveBossLevelDelay = 2;

  ENGINE_FIELDS(dropCoinTemplate, dropGoldenCoinTemplate, dropTokenTemplate, dropKeyTemplate, dropHeartTemplate,
                dropBerserkTemplate, dropWeaponTemplate, coinsCountFromEnemyRange, coinsCountFromEnemyBonusRange,
                maxCashInWorld, maxCashInBonusWorld, droppingHearts, droppingBerserk, droppingWeapon, cashFromBoss,
                endWaveBonusDelay, endWaveBossLevelDelay)

 public:
  int sessionEscrow = 0;      // the escrows of every wave collected in this level
  int currentWaveEscrow = 0;  // what the current wave pays
  int cashInWorldCount = 0;   // coins dropped since the last collection, less those the cap took back
  int tokensInWorldCount = 0;
  int keysInWorldCount = 0;
  // The coin-like drops of the current wave, oldest first.
  std::vector<engine::Ref<DropCoin>> droppedCoins;
  std::vector<engine::Ref<DropCoin>> droppedTokens;
  std::vector<engine::Ref<DropCoin>> droppedKeys;
  ::Location* location = nullptr;

  void InitWave(int goldWillEarn) { currentWaveEscrow = goldWillEarn; }
  // Coins from an ordinary enemy; a count of -1 is drawn from the location's range.
  void DropMoney(engine::Vec3 from, bool golden, int dropObjectCount);
  // cashFromBoss golden coins, outside the cap.
  void DropBossMoney(engine::Vec3 from);
  void DropTokens(engine::Vec3 from, int dropObjectCount);
  void DropKeys(engine::Vec3 from, int dropObjectCount);
  // One pickup of the current laboratory level, when that item is researched.
  void DropHeart(engine::Vec3 dropPos);
  void DropBerserk(engine::Vec3 dropPos);
  void DropWeapon(engine::Vec3 dropPos);

  // The longest counter flight among the wave's coins; 0 with none.
  float WaveDelay() const;
  void CollectWaveDrops();
  void CollectWaveGold();
  void CollectWaveKeys();
  void CollectWaveTokens();

 protected:
  void Setup() override;

 private:
  bool OnBonusLocation() const;
  DropCoin* DropOne(engine::GameObject* tmpl, engine::Vec3 from, std::vector<engine::Ref<DropCoin>>& list);
  void LaunchPickup(const std::vector<engine::Ref<engine::GameObject>>& templates, int level, engine::Vec3 from);
  // Parallel to droppedCoins: whether the coin counts against the cap (boss money does not).
  std::vector<bool> countedCoins_;
};

}  // namespace Zolt::RuntimeFlow

ENGINE_ENUM(Zolt::RuntimeFlow::DropType, (Coin, 0), (Key, 1), (Token, 2));
