#pragma once
// A small menu for the widget tests: a game database with energy and shared tuning, an event system, an overlay
// canvas in screen pixels (1080 x 1920) holding a UI manager, and helpers to place screens and widgets on it.
#include <gtest/gtest.h>

#include <string>

#include "../kit/documents.hpp"
#include "bootstrap.hpp"
#include "engine/core/time.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace widgets_test {

using engine::json;
using engine::Vec2;
using engine::Vec3;

inline json Asset(const char* type, json fields) {
  return json{{"format", "zolt-asset/1"}, {"type", type}, {"fields", std::move(fields)}};
}

inline engine::RectTransform& RT(engine::GameObject* go) {
  return static_cast<engine::RectTransform&>(go->transform());
}

class WidgetsFixture : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    AddDatabase();
    Inventory::ResetInstance();
    Zolt::UI::UIManager::ResetInstance();
    events = Spawn<engine::EventSystem>("EventSystem");
    canvas = engine::ui::NewObject("Canvas", nullptr)->AddComponent<engine::Canvas>();
  }

  virtual json EnergyFields() { return {{"maxEnergy", 20}, {"restoreOneEnergySeconds", 300}}; }

  void AddDatabase() {
    AddAsset("test/db/skins", Asset("Zolt.Data.TableSkins", {{"items", json::array({json{{"itemId", 0}}})}}));
    AddAsset("test/db/abilities",
             Asset("Zolt.Data.TableAbilities",
                   {{"items", json::array({json{{"itemId", 4}}, json{{"itemId", 25}}, json{{"itemId", 3}}})}}));
    json superRows = json::array();
    for (int id : {1, 2, 3, 4, 5, 8, 10, 24}) superRows.push_back(json{{"itemId", id}});
    for (int id : {400, 401, 402}) superRows.push_back(json{{"itemId", id}, {"inappPurchase", true}});
    AddAsset("test/db/superpowers",
             Asset("Zolt.Data.TableSuperpowers",
                   {{"items", superRows},
                    {"superpowerProgressions", json::array({json{{"level", 3}}, json{{"level", 8}}})}}));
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
    AddAsset("test/db/shared", Asset("SharedGameData", {{"grayColor", {0.5, 0.5, 0.5, 1}}}));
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

  Inventory& inventory() { return *Inventory::Instance(); }

  // A rectangle anchored at the canvas's lower-left corner, so its anchored position is in screen pixels.
  engine::GameObject* Box(const std::string& name, Vec2 center, Vec2 size = {200, 100},
                          engine::Transform* parent = nullptr) {
    engine::GameObject* go = engine::ui::NewObject(name, parent ? parent : &canvas->transform());
    RT(go).SetAnchors({0, 0}, {0, 0});
    RT(go).SetSizeDelta(size);
    RT(go).SetAnchoredPosition(center);
    return go;
  }

  // A screen of class T on the canvas, with a canvas group; registered with the manager when `registered`.
  template <class T>
  T* AddScreen(const std::string& name, Vec2 center = {540, 960}, bool registered = true) {
    engine::GameObject* go = Box(name, center);
    go->AddComponent<engine::CanvasGroup>();
    T* s = go->AddComponent<T>();
    if (registered) Manager()->screens.push_back(s);
    return s;
  }

  // The manager on its own object under the canvas; made inactive so that screens can be registered first.
  Zolt::UI::UIManager* Manager() {
    if (!manager) {
      managerObject = engine::ui::NewObject("UIManager", &canvas->transform());
      managerObject->SetActive(false);
      manager = managerObject->AddComponent<Zolt::UI::UIManager>();
    }
    return manager;
  }
  // Activating the manager's object runs its set-up (every registered screen initialised and hidden).
  void StartManager() {
    Manager();
    managerObject->SetActive(true);
    ASSERT_EQ(Zolt::UI::UIManager::Instance(), manager);
  }

  // Down on the next frame, up on the one after.
  void Tap(Vec2 p) {
    engine::input::Scripted().Tap(p);
    Frames(2);
  }

  engine::EventSystem* events = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::GameObject* managerObject = nullptr;
  Zolt::UI::UIManager* manager = nullptr;
};

}  // namespace widgets_test
