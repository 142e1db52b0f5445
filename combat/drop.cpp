/*
 * Throws pooled drops out of enemies and pays the wave's reward. InitWave sets the escrow, the
 * dropping methods fill the lists, and CollectWaveDrops shares out the escrow, sends the listed
 * drops to their counters and empties the lists. droppedCoins and countedCoins_ must grow and
 * shrink together, as the cap relies on matching positions. Flying drops find their HUD counter
 * through the table kept here.
 */
#include "combat/drop.hpp"

#include <algorithm>
#include <array>

#include "combat/drop_object.hpp"
#include "combat/drop_pickups.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/find.hpp"
#include "engine/random/random.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/pool.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

namespace {
std::array<engine::Ref<engine::Behaviour>, 3>& Counters() {
  // One slot per DropType, indexed by its value, so a new kind needs a longer array.
  static std::array<engine::Ref<engine::Behaviour>, 3> latest;
  return latest;
}
}  // namespace

ENGINE_ON_BOOT([] { Counters() = {}; });

void IDropCounter::Announce(engine::Behaviour& counter) {
  if (auto* c = dynamic_cast<IDropCounter*>(&counter)) Counters()[static_cast<size_t>(c->Counts())] = &counter;
}

IDropCounter* IDropCounter::Of(DropType type) {
  engine::Ref<engine::Behaviour>& latest = Counters()[static_cast<size_t>(type)];
  // A counter being destroyed is passed over. The result of the search below is stored, which
  // spares flying drops a scene search every frame.
  if (engine::Behaviour* live = latest.Get(); live && !live->IsDestroying()) return dynamic_cast<IDropCounter*>(live);
  latest = nullptr;
  for (IDropCounter* c : engine::Object::FindObjectsOfType<IDropCounter>(true))
    if (c->Counts() == type) {
      latest = dynamic_cast<engine::Behaviour*>(c);
      return c;
    }
  return nullptr;
}

void Drop::Setup() {
  droppedCoins.clear();
  droppedTokens.clear();
  droppedKeys.clear();
  countedCoins_.clear();
  location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
}

bool Drop::OnBonusLocation() const {
  if (location) return location->isBonus;
  return Runtime::HasInstance() && Runtime::Instance()->IsBonusLevel();
}

// Lists and launches a drop only if the pooled object carries a DropCoin. Callers raise their
// counts on a non-null result, so a missing template counts nothing.
DropCoin* Drop::DropOne(engine::GameObject* tmpl, engine::Vec3 from, std::vector<engine::Ref<DropCoin>>& list) {
  if (!tmpl) return nullptr;
  engine::Transform* parent = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;
  engine::GameObject* go = Pool::Instance()->Get(tmpl, parent, from, engine::math::Identity());
  auto* coin = go->GetComponent<DropCoin>();
  if (!coin) return nullptr;
  list.emplace_back(coin);
  coin->Launch(from);
  return coin;
}

void Drop::DropMoney(engine::Vec3 from, bool golden, int count) {
  const bool bonus = OnBonusLocation();
  const engine::Vec2Int range = bonus ? coinsCountFromEnemyBonusRange : coinsCountFromEnemyRange;
  const int cap = bonus ? maxCashInBonusWorld : maxCashInWorld;
  // The integer draw leaves out its upper bound, hence the + 1: a range of 2 to 4 draws from
  // Range(2, 5).
  if (count == -1) count = engine::Random::Range(range.x, range.y + 1);
  const int free = cap - cashInWorldCount;
  // With a cap of 30, 28 counted coins and 5 to drop, free is 2 and surplus 3. If the three oldest
  // are counted coins, 25 remain and the new ones bring the total to 30.
  if (count > free && free != 0) {
    // The oldest coins make room. Coins get their value only at collection, so nothing is lost.
    int surplus = count - free;
    while (surplus-- > 0 && !droppedCoins.empty()) {
      if (DropCoin* oldest = droppedCoins.front().Get()) oldest->ReturnToPool();
      // Boss money was never counted, so taking it back must not loosen the cap.
      if (countedCoins_.front()) --cashInWorldCount;
      // Both front entries go even when the coin itself no longer exists, so that entry i still
      // describes coin i.
      droppedCoins.erase(droppedCoins.begin());
      countedCoins_.erase(countedCoins_.begin());
    }
  }
  engine::GameObject* tmpl = golden ? dropGoldenCoinTemplate.Get() : dropCoinTemplate.Get();
  for (int i = 0; i < count; ++i) {
    if (!DropOne(tmpl, from, droppedCoins)) continue;
    countedCoins_.push_back(true);
    ++cashInWorldCount;
  }
}

void Drop::DropBossMoney(engine::Vec3 from) {
  for (int i = 0; i < cashFromBoss; ++i)
    if (DropOne(dropGoldenCoinTemplate.Get(), from, droppedCoins)) countedCoins_.push_back(false);
}

void Drop::DropTokens(engine::Vec3 from, int count) {
  for (int i = 0; i < count; ++i)
    if (DropOne(dropTokenTemplate.Get(), from, droppedTokens)) ++tokensInWorldCount;
}

void Drop::DropKeys(engine::Vec3 from, int count) {
  for (int i = 0; i < count; ++i)
    if (DropOne(dropKeyTemplate.Get(), from, droppedKeys)) ++keysInWorldCount;
}

void Drop::LaunchPickup(const std::vector<engine::Ref<engine::GameObject>>& templates, int level, engine::Vec3 from) {
  // Level 0 drops nothing, and neither does a level beyond the list. Pickups enter no list, so
  // collecting the wave leaves them where they are.
  if (level <= 0 || level > static_cast<int>(templates.size())) return;
  engine::GameObject* tmpl = templates[static_cast<size_t>(level - 1)].Get();
  if (!tmpl) return;
  engine::Transform* parent = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;
  engine::GameObject* go = Pool::Instance()->Get(tmpl, parent, from, engine::math::Identity());
  if (auto* pickup = go->GetComponent<DropObject>()) pickup->Launch(from);
}

namespace {
int LaboratoryLevel(Zolt::Data::LaboratoryItemID id) {
  return Inventory::Instance()->laboratoryStatus.Value().GetItem(id).level;
}
}  // namespace

void Drop::DropHeart(engine::Vec3 dropPos) {
  LaunchPickup(dropHeartTemplate, LaboratoryLevel(Zolt::Data::LaboratoryItemID::HEARTS), dropPos);
}

void Drop::DropBerserk(engine::Vec3 dropPos) {
  LaunchPickup(dropBerserkTemplate, LaboratoryLevel(Zolt::Data::LaboratoryItemID::BERSERK), dropPos);
}

void Drop::DropWeapon(engine::Vec3 dropPos) {
  LaunchPickup(dropWeaponTemplate, LaboratoryLevel(Zolt::Data::LaboratoryItemID::WEAPONS), dropPos);
}

float Drop::WaveDelay() const {
  float longest = 0;
  for (const auto& ref : droppedCoins)
    if (const DropCoin* coin = ref.Get()) longest = std::max(longest, coin->calculatedFlyTime);
  return longest;
}

void Drop::CollectWaveDrops() {
  CollectWaveGold();
  CollectWaveKeys();
  CollectWaveTokens();
}

void Drop::CollectWaveGold() {
  std::vector<DropCoin*> coins;
  // Coins that no longer exist are left out before the split, so no share is given to a coin that
  // cannot deliver it.
  for (const auto& ref : droppedCoins)
    if (DropCoin* coin = ref.Get()) coins.push_back(coin);
  const int n = static_cast<int>(coins.size());
  const int e = currentWaveEscrow;
  std::vector<int> shares(static_cast<size_t>(n), 0);
  // A single coin takes everything, which also keeps n - 1 from being zero in the divisions below.
  if (n == 1) {
    shares[0] = e;
  } else if (n >= 2 && e < n - 1) {
    for (int i = 0; i < e; ++i) shares[static_cast<size_t>(i)] = 1;
  } else if (n >= 2) {
    // The first coin takes the remainder and the others equal parts: 10 among 4 coins gives 1, 3,
    // 3, 3, so the shares add up to the escrow.
    shares[0] = e % (n - 1);
    for (int i = 1; i < n; ++i) shares[static_cast<size_t>(i)] = e / (n - 1);
  }
  if (n == 0 && e > 0) {
    // Nothing lies in the world to carry the reward: it is paid at once.
    Inventory* inv = Inventory::Instance();
    inv->Coins = inv->Coins.Value() + e;
    inv->analytics.Value().AddReceivedEnemies(e);
    inv->analytics.Save();
  }
  for (int i = 0; i < n; ++i) {
    // The share must be set before the flight, since the coin credits it on arrival.
    coins[static_cast<size_t>(i)]->amountPerCoin = shares[static_cast<size_t>(i)];
    coins[static_cast<size_t>(i)]->FlyToCounter();
  }
  // Flying coins leave the list here, so the next wave's cap cannot take back a coin carrying its
  // share. Clearing the escrow below keeps a second collection from paying it again.
  droppedCoins.clear();
  countedCoins_.clear();
  sessionEscrow += e;
  currentWaveEscrow = 0;
  cashInWorldCount = 0;
}

void Drop::CollectWaveKeys() {
  if (droppedKeys.empty()) return;
  if (IDropCounter* counter = IDropCounter::Of(DropType::Key)) counter->Show();
  for (const auto& ref : droppedKeys)
    if (DropCoin* key = ref.Get()) key->FlyToCounter();
  // Only the list is emptied. keysInWorldCount falls as each key arrives, and the last arrival
  // hides the counter; tokens work the same way.
  droppedKeys.clear();
}

void Drop::CollectWaveTokens() {
  if (droppedTokens.empty()) return;
  if (IDropCounter* counter = IDropCounter::Of(DropType::Token)) counter->Show();
  for (const auto& ref : droppedTokens)
    if (DropCoin* token = ref.Get()) token->FlyToCounter();
  droppedTokens.clear();
}

}  // namespace Zolt::RuntimeFlow
