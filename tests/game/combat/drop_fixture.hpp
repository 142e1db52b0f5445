/*
 * Builds the world the drop tests run in. SetUp lets a derived fixture change the tuning, turns
 * that tuning into JSON templates registered as assets, and then resets the drop manager, so the
 * order decides what the manager gets. The templates have short fixed times, which lets tests step
 * the clock just before and just after an event. Three counters give collected drops a known place
 * to fly to. The remaining helpers read the manager's coin list, count live objects by template
 * and set laboratory levels.
 */
#pragma once
// The drop manager with coin, golden coin, key and token templates on the curve flight (a short straight fall), three
// heart, berserk and weapon templates, and the HUD's three counters placed away from the fight.
#include <string>
#include <vector>

#include "../kit/combat_kit.hpp"
#include "bootstrap.hpp"
#include "combat/character.hpp"
#include "combat/character_nodes.hpp"
#include "combat/drop.hpp"
#include "combat/drop_object.hpp"
#include "combat/drop_pickups.hpp"
#include "combat/punch_attack.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/audio/audio.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/random/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/serial/serial.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"
#include "save/inventory.hpp"
#include "ui/currency_counters.hpp"
#include "ui/ui_manager.hpp"

namespace drop_test {

using engine::json;
using engine::Vec3;
using Zolt::RuntimeFlow::DropCoin;
using Zolt::RuntimeFlow::DropHeart;
using Zolt::RuntimeFlow::DropObject;

// These numbers are copied into the JSON while SetUp runs, so a later change does not reach
// templates already registered. With both coin bounds at 1, a drawn count is exactly one coin.
struct DropTuning {
  int coinsMin = 1, coinsMax = 1;
  int cap = 30;
  float flyToCounterTime = 0.5f;
  float pickupFlyTime = 0.6f;  // flyToPlayerTime of the pickups
};

class DropKit : public kit::CombatKit {
 protected:
  DropTuning tuning;
  // Override this to change the tuning; SetUp calls it before AddDrops reads the values.
  virtual void TuneDrops(DropTuning&) {}

  void SetUp() override {
    CombatKit::SetUp();
    TuneDrops(tuning);
    AddDrops();
    // Tests compute flight paths from this position: a coin starting at x 3 is half way at (3 - 8)
    // / 2 = -2.5.
    coins = Counter<CoinsCounter>("Coins", Vec3(-8, 12, 0));
    keys = Counter<KeysCounter>("Keys", Vec3(0, 12, 0));
    tokens = Counter<TokensCounter>("Tokens", Vec3(8, 12, 0));
  }

  // Wraps the components in a scene of one object. The object takes id 1, so component ids start
  // at 2.
  static json Root(const std::string& name, json components) {
    return json{{"format", "zolt-scene/1"},
                {"objects", json::array({json{{"id", 1}, {"name", name}, {"components", std::move(components)}}})}};
  }
  // Falls from the drop point to the ground in 0.1 s, straight down.
  static json CurveFlight() {
    // Turning the raycast off selects the curve flight, which needs no ground collider in the
    // scene.
    return {{"_useRaycast", false},
            {"flyTime", 0.1},
            {"xDistance", 0},
            {"yCurve", {{"keys", json::array({json::array({0, 1, 0, 0}), json::array({1, 0, 0, 0})})}}}};
  }
  // Coins, keys and tokens share one component and differ by dropType 0, 1 or 2. Golden coins are
  // type 0 as well, so only their template tells them from ordinary ones.
  json CoinTemplate(const std::string& name, int type) const {
    json f = CurveFlight();
    f["dropType"] = type;
    f["flyToCounterTime"] = tuning.flyToCounterTime;
    return Root(name, json::array({json{{"id", 2}, {"type", "Zolt.RuntimeFlow.DropCoin"}, {"fields", f}}}));
  }
  json PickupTemplate(const std::string& name, const char* type, int level) const {
    json f = CurveFlight();
    f["flyToPlayerTime"] = tuning.pickupFlyTime;
    // Tests rely on this reach: a pickup 0.5 from the hero is taken, one 30 away is left lying.
    f["pickDistance"] = 1;
    f["timeToDestroy"] = 5;
    // The level goes into a field whose name depends on the component; any type other than heart
    // or berserk is treated as a weapon.
    f[std::string(type) == "Zolt.RuntimeFlow.DropHeart"     ? "heartLevel"
      : std::string(type) == "Zolt.RuntimeFlow.DropBerserk" ? "berserkLevel"
                                                            : "weaponLevel"] = level;
    return Root(name, json::array({json{{"id", 2}, {"type", type}, {"fields", f}}}));
  }

  void AddDrops() {
    AddAsset("test/drops/coin", CoinTemplate("Coin", 0));
    AddAsset("test/drops/golden", CoinTemplate("Golden", 0));
    AddAsset("test/drops/key", CoinTemplate("Key", 1));
    AddAsset("test/drops/token", CoinTemplate("Token", 2));
    json hearts = json::array(), berserks = json::array(), weapons = json::array();
    // The arrays are filled in level order, so level 1 is entry 0 and level 3 is entry 2.
    for (int level = 1; level <= 3; ++level) {
      const std::string l = std::to_string(level);
      AddAsset("test/drops/heart" + l, PickupTemplate("Heart" + l, "Zolt.RuntimeFlow.DropHeart", level));
      AddAsset("test/drops/berserk" + l, PickupTemplate("Berserk" + l, "Zolt.RuntimeFlow.DropBerserk", level));
      AddAsset("test/drops/weapon" + l, PickupTemplate("Weapon" + l, "Zolt.RuntimeFlow.DropWeapon", level));
      hearts.push_back(kit::AssetRef("test/drops/heart" + l));
      berserks.push_back(kit::AssetRef("test/drops/berserk" + l));
      weapons.push_back(kit::AssetRef("test/drops/weapon" + l));
    }
    AddAsset("resources/Services/[Drop]", Template("Drop", "Zolt.RuntimeFlow.Drop",
                                                   {{"dropCoinTemplate", kit::AssetRef("test/drops/coin")},
                                                    {"dropGoldenCoinTemplate", kit::AssetRef("test/drops/golden")},
                                                    {"dropTokenTemplate", kit::AssetRef("test/drops/token")},
                                                    {"dropKeyTemplate", kit::AssetRef("test/drops/key")},
                                                    {"dropHeartTemplate", hearts},
                                                    {"dropBerserkTemplate", berserks},
                                                    {"dropWeaponTemplate", weapons},
                                                    {"coinsCountFromEnemyRange", {tuning.coinsMin, tuning.coinsMax}},
                                                    {"maxCashInWorld", tuning.cap}}));
    // Must come after the manager's asset is registered, or an instance made from earlier data
    // could stay in use.
    Zolt::RuntimeFlow::Drop::ResetInstance();
  }

  // The short hide delay lets a test see a counter vanish about half a second after its last drop.
  template <class T>
  T* Counter(const std::string& name, Vec3 at) {
    engine::GameObject* go = SpawnObject(name + "Counter");
    go->transform().SetPosition(at);
    T* c = go->AddComponent<T>();
    c->counterHideDelay = 0.5f;
    return c;
  }

  engine::GameObject* Loaded(const std::string& path) { return engine().Assets().Load<engine::GameObject>(path); }

  // Coins of the current wave, oldest first.
  std::vector<DropCoin*> WaveCoins() {
    // A snapshot of plain pointers. Collecting empties the manager's list, so tests that follow
    // coins to the counter take this first.
    std::vector<DropCoin*> out;
    for (const auto& c : drop().droppedCoins) out.push_back(c.Get());
    return out;
  }

  // Active drop objects made from the template.
  int ActiveFrom(const std::string& path) {
    // Objects are matched by template pointer, and pooled ones at rest are left out because they
    // are inactive.
    engine::GameObject* tmpl = Loaded(path);
    int n = 0;
    for (auto* d : engine::Object::FindObjectsOfType<DropObject>())
      if (d->Template() == tmpl && d->gameObject().activeInHierarchy()) ++n;
    return n;
  }

  // Sets and saves the level. Given values replace the item's whole progression and are indexed by
  // level: {0, 10, 20} at level 2 gives 20.
  void SetLaboratory(Zolt::Data::LaboratoryItemID id, int level, std::vector<float> values = {}) {
    inventory().laboratoryStatus.Value().GetItem(id).level = level;
    inventory().laboratoryStatus.Save();
    // Without values the table's own progression stays as it is.
    if (values.empty()) return;
    auto& row = Zolt::Data::DB::Instance()->laboratory()->GetItem(id);
    row.progression.clear();
    for (float v : values) {
      Zolt::Data::LaboratoryItemProgression p;
      p.value = v;
      row.progression.push_back(p);
    }
  }

  CoinsCounter* coins = nullptr;
  KeysCounter* keys = nullptr;
  TokensCounter* tokens = nullptr;
};

}  // namespace drop_test
