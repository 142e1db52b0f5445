#pragma once
// A headless engine with the game's types and a small game database of its own, so that the saved-state tests
// know every table row they rely on: three skins, three abilities, every superpower (the VIP ones sold in-app),
// three talents, the four laboratory items with three locks, two boosters listed out of id order, a starter pack,
// the default energy table and shared data whose interstitial start level is 7.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "../kit/documents.hpp"
#include "bootstrap.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "save/inventory.hpp"

namespace save_test {

using engine::json;

inline json Asset(const char* type, json fields) {
  return json{{"format", "zolt-asset/1"}, {"type", type}, {"fields", std::move(fields)}};
}

class SaveFixture : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    AddDatabase();
  }

  // Overridable pieces of the test database.
  virtual json SkinRows() {
    return json::array({json{{"itemId", 0}, {"adsToUnlock", 0}}, json{{"itemId", 20}, {"adsToUnlock", 3}},
                        json{{"itemId", 30}, {"adsToUnlock", 0}}});
  }
  virtual json SuperpowerMilestones() {
    return json::array({json{{"level", 3}}, json{{"level", 8}}, json{{"level", 15}}});
  }
  virtual json EnergyFields() { return json::object(); }

  void AddDatabase() {
    AddAsset("test/db/skins", Asset("Zolt.Data.TableSkins", {{"items", SkinRows()}}));
    AddAsset("test/db/abilities",
             Asset("Zolt.Data.TableAbilities",
                   {{"items", json::array({json{{"itemId", 4}}, json{{"itemId", 25}}, json{{"itemId", 3}}})}}));
    json superRows = json::array();
    for (int id : {1, 2, 3, 4, 5, 8, 10, 24}) superRows.push_back(json{{"itemId", id}});
    for (int id : {400, 401, 402}) superRows.push_back(json{{"itemId", id}, {"inappPurchase", true}});
    AddAsset("test/db/superpowers", Asset("Zolt.Data.TableSuperpowers",
                                          {{"items", superRows}, {"superpowerProgressions", SuperpowerMilestones()}}));
    json step = json{{"value", 1}};
    json blocked = json{{"value", 1}, {"blocked", true}, {"blockingStage", 10}};
    json progression = json::array({step, step, blocked, step, step});
    json prices = json::array({100, 200, 300, 400, 500});
    json talentRows = json::array();
    for (int id : {0, 1, 2})
      talentRows.push_back(json{{"itemId", id}, {"progression", progression}, {"upgradePrices", prices}});
    AddAsset("test/db/talents", Asset("Zolt.Data.TableTalents", {{"items", talentRows}}));
    json labRows = json::array();
    for (int id : {0, 1, 2, 3}) labRows.push_back(json{{"itemId", id}});
    AddAsset("test/db/laboratory", Asset("Zolt.Data.TableLaboratory", {{"items", labRows}, {"keysToUnlock", 3}}));
    AddAsset("test/db/boosters",
             Asset("Zolt.Data.TableBoosters",
                   {{"items", json::array({json{{"itemId", 20}, {"progression", json::array({0, 50, 100})}},
                                           json{{"itemId", 0}, {"progression", json::array({0, 10})}}})}}));
    AddAsset("test/db/starter_pack", Asset("Zolt.Purchasing.StarterPackPurchaseObject",
                                           {{"key", 1}, {"id", "starter"}, {"lifeTime", 4320.75}}));
    AddAsset("test/db/purchases",
             Asset("Zolt.Data.TablePurchases",
                   {{"items", json::array({json{{"purchase", json{{"$asset", "test/db/starter_pack"}}}}})}}));
    AddAsset("test/db/energy", Asset("Zolt.Data.TableEnergy", EnergyFields()));
    AddAsset("test/db/shared", Asset("SharedGameData", {{"levelStartInter", 7}}));
    AddAsset("test/db/gameplus", Asset("Zolt.Data.TableGamePlus", json::object()));
    auto ref = [](const char* p) { return json{{"$asset", std::string("test/db/") + p}}; };
    json group = {{"abilities", ref("abilities")},   {"superpowers", ref("superpowers")},
                  {"talents", ref("talents")},       {"energy", ref("energy")},
                  {"skins", ref("skins")},           {"gamePlus", ref("gameplus")},
                  {"purchases", ref("purchases")},   {"boosters", ref("boosters")},
                  {"sharedGameData", ref("shared")}, {"laboratory", ref("laboratory")}};
    AddAsset("resources/Services/[DB]",
             kit::Scene("DB", "Zolt.Data.DB", {{"Group", 0}, {"A_B_Groups", json::array({group})}}));
  }

  static engine::PrefsStore& Store() { return engine::Prefs::Store(); }
  static std::string Stored(const std::string& key) { return engine::Prefs::GetString(key, ""); }
  static void Seed(const std::string& key, const std::string& text) { engine::Prefs::SetString(key, text); }
  static void SeedValue(const std::string& key, const std::string& json) { Seed(key, "{\"m_Value\":" + json + "}"); }

  // Every key with its text, for comparing whole stores.
  static std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> all;
    for (const auto& k : Store().Keys()) all[k] = engine::Prefs::GetString(k, "<not text>");
    return all;
  }
  static std::set<std::string> KeySet() {
    auto keys = Store().Keys();
    return {keys.begin(), keys.end()};
  }

  // Forgets the loaded inventory so that the next access loads the store again, as a restart would.
  static Inventory* Reload() {
    if (Inventory::HasInstance()) {
      Inventory* old = Inventory::Instance();
      Inventory::ResetInstance();
      engine::Object::Destroy(&old->gameObject());
    }
    return Inventory::Instance();
  }
};

}  // namespace save_test
