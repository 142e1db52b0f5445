#pragma once
// A headless engine with the game's types, and builders for the small effect templates and pools the effect tests
// play: one root with an FXItem and a particle system, optionally a child system.
#include <gtest/gtest.h>

#include <string>

#include "../kit/documents.hpp"
#include "bootstrap.hpp"
#include "engine/assets/assets.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "fx/fx_pool.hpp"

namespace fx_test {

using engine::json;

struct EffectRecipe {
  bool loop = false;
  float duration = 0.5f;  // one emission cycle
  float lifetime = 0.3f;  // of each particle
  int burst = 5;          // particles at the start of each cycle
  bool pushWithFade = false;
  float fadeTime = 0.5f;
  float startAlpha = 1;
  bool child = false;  // a second system below the root
  std::string itemType = "Zolt.FX.FXItem";
};

inline json ParticleFields(const EffectRecipe& s) {
  return json{{"main",
               {{"duration", s.duration},
                {"loop", s.loop},
                {"startLifetime", s.lifetime},
                {"startColor", json::array({1, 1, 1, s.startAlpha})},
                {"playOnAwake", false},
                {"stopAction", 3}}},
              {"emission", {{"rateOverTime", 0}, {"bursts", json::array({json{{"time", 0}, {"count", s.burst}}})}}}};
}

inline json EffectTemplate(const std::string& name, const EffectRecipe& s) {
  json objects = json::array();
  objects.push_back(json{
      {"id", 1},
      {"name", name},
      {"components",
       json::array(
           {json{{"id", 2},
                 {"type", s.itemType},
                 {"fields",
                  {{"_particleSystem", {{"$ref", 3}}}, {"pushWithFade", s.pushWithFade}, {"fadeTime", s.fadeTime}}}},
            json{{"id", 3}, {"type", "engine.ParticleSystem"}, {"fields", ParticleFields(s)}}})}});
  if (s.child)
    objects.push_back(
        json{{"id", 4},
             {"name", "Child"},
             {"parent", 1},
             {"components",
              json::array({json{{"id", 5}, {"type", "engine.ParticleSystem"}, {"fields", ParticleFields(s)}}})}});
  return json{{"format", "zolt-scene/1"}, {"objects", objects}};
}

class FxFixture : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
  }

  // A small game database of its own, so that the saved state loads without the shipped tables and templates:
  // abilities fire (4), shield (2) and vampire (3), one skin, the three talents, the laboratory items, one booster
  // and a starter pack.
  void UseTestDatabase() {
    auto asset = [](const char* type, json fields) {
      return json{{"format", "zolt-asset/1"}, {"type", type}, {"fields", std::move(fields)}};
    };
    auto rows = [](std::initializer_list<int> ids) {
      json r = json::array();
      for (int id : ids) r.push_back(json{{"itemId", id}});
      return r;
    };
    AddAsset("test_fx/db/abilities", asset("Zolt.Data.TableAbilities", {{"items", rows({4, 2, 3})}}));
    AddAsset("test_fx/db/skins", asset("Zolt.Data.TableSkins", {{"items", rows({0})}}));
    AddAsset("test_fx/db/superpowers",
             asset("Zolt.Data.TableSuperpowers",
                   {{"items", rows({1})}, {"superpowerProgressions", json::array({json{{"level", 3}}})}}));
    json talents = json::array();
    for (int id : {0, 1, 2})
      talents.push_back(
          json{{"itemId", id}, {"progression", json::array({json{{"value", 1}}})}, {"upgradePrices", {100}}});
    AddAsset("test_fx/db/talents", asset("Zolt.Data.TableTalents", {{"items", talents}}));
    AddAsset("test_fx/db/laboratory", asset("Zolt.Data.TableLaboratory", {{"items", rows({0, 1, 2, 3})}}));
    AddAsset("test_fx/db/energy", asset("Zolt.Data.TableEnergy", json::object()));
    AddAsset("test_fx/db/boosters",
             asset("Zolt.Data.TableBoosters",
                   {{"items", json::array({json{{"itemId", 0}, {"progression", json::array({0, 10})}}})}}));
    AddAsset("test_fx/db/starter_pack",
             asset("Zolt.Purchasing.StarterPackPurchaseObject", {{"key", 1}, {"id", "starter"}, {"lifeTime", 60}}));
    AddAsset("test_fx/db/purchases",
             asset("Zolt.Data.TablePurchases",
                   {{"items", json::array({json{{"purchase", json{{"$asset", "test_fx/db/starter_pack"}}}}})}}));
    AddAsset("test_fx/db/shared", asset("SharedGameData", json::object()));
    AddAsset("test_fx/db/gameplus", asset("Zolt.Data.TableGamePlus", json::object()));
    auto ref = [](const char* p) { return json{{"$asset", std::string("test_fx/db/") + p}}; };
    json group = {{"abilities", ref("abilities")},   {"superpowers", ref("superpowers")},
                  {"talents", ref("talents")},       {"energy", ref("energy")},
                  {"skins", ref("skins")},           {"gamePlus", ref("gameplus")},
                  {"sharedGameData", ref("shared")}, {"laboratory", ref("laboratory")},
                  {"boosters", ref("boosters")},     {"purchases", ref("purchases")}};
    AddAsset("resources/Services/[DB]",
             kit::Scene("DB", "Zolt.Data.DB", {{"Group", 0}, {"A_B_Groups", json::array({group})}}));
  }

  // Registers an effect template under templates/test_fx/<name> and loads it.
  engine::GameObject* Template(const std::string& name, const EffectRecipe& recipe = {}) {
    const std::string path = "templates/test_fx/" + name;
    AddAsset(path, EffectTemplate(name, recipe));
    return engine().Assets().Load<engine::GameObject>(path);
  }

  // A scene holding an effect pool with one container per (type, template name), in order.
  Zolt::FX::FXPool* LoadPool(const std::vector<std::pair<Zolt::FX::FXType, std::string>>& containers) {
    json list = json::array();
    for (const auto& [type, name] : containers)
      list.push_back(json{{"type", static_cast<int>(type)}, {"template", {{"$asset", "templates/test_fx/" + name}}}});
    json scene = {
        {"format", "zolt-scene/1"},
        {"objects",
         json::array({json{
             {"id", 1},
             {"name", "[FXPool]"},
             {"components",
              json::array({json{{"id", 2}, {"type", "Zolt.FX.FXPool"}, {"fields", {{"_continers", list}}}}})}}})}};
    LoadTestScene("FxScene", scene);
    return Zolt::FX::FXPool::Instance();
  }
};

}  // namespace fx_test
