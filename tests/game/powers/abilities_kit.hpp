#pragma once
// The concrete powers' additions to the powers kit: effect types the powers play (each a template named after its
// type, so a played item can be counted), status-effect and level-object templates built in code, and a helper
// that gives the hero a power asset made from fields.
#include <string>

#include "combat/affector_effects.hpp"
#include "fx/fx_item.hpp"
#include "fx/pool.hpp"
#include "powers_kit.hpp"

namespace powers_test {

using kit::AssetRef;

class AbilitiesKit : public PowersKit {
 protected:
  // Gives the effect type a pooled template (an FXItem with one particle system) unless it has one.
  void AddEffect(Zolt::FX::FXType type, json extraComponents = json::array()) {
    auto* pool = Zolt::FX::FXPool::Instance();
    if (pool->Find(type)) return;
    const std::string name(engine::EnumName(type));
    const std::string path = "abilities_kit/fx/" + name;
    json components =
        json::array({json{{"id", 2}, {"type", "Zolt.FX.FXItem"}, {"fields", {{"_particleSystem", {{"$ref", 3}}}}}},
                     json{{"id", 3}, {"type", "engine.ParticleSystem"}, {"fields", {{"main", {{"loop", true}}}}}}});
    for (auto& c : extraComponents) components.push_back(c);
    AddAsset(path, json{{"format", "zolt-scene/1"},
                        {"objects", json::array({json{{"id", 1}, {"name", name}, {"components", components}}})}});
    Zolt::FX::FXPool::Container c;
    c.type = type;
    c.template_ = engine().Assets().Load<engine::GameObject>(path);
    pool->_continers.push_back(c);
  }

  // A template whose root carries one component of the type; extra objects may hang below it.
  template <class T>
  T* Template(const std::string& name, const char* type, json fields, json children = json::array()) {
    const std::string path = "abilities_kit/templates/" + name;
    json objects =
        json::array({json{{"id", 1},
                          {"name", name},
                          {"components", json::array({json{{"id", 2}, {"type", type}, {"fields", fields}}})}}});
    for (auto& c : children) objects.push_back(c);
    AddAsset(path, json{{"format", "zolt-scene/1"}, {"objects", objects}});
    return engine().Assets().Load<engine::GameObject>(path)->GetComponent<T>();
  }

  // Adds the power made from the fields to the hero under the id and answers the hero's copy.
  template <class T>
  T* Give(const char* type, json fields, AbilityItemID id, bool fromSave = false) {
    auto& asset = Make(std::string("abilities_kit/") + type + std::to_string(made_++), type, std::move(fields));
    hero->AddAbility(asset, id, fromSave, -1);
    return hero->HasAbility<T>();
  }

  // Frames until the hero's current attack has landed its blow (at most max).
  void UntilHit(Enemy* enemy, int max = 120) {
    const float before = enemy->Health().CurrentValue();
    for (int i = 0; i < max && enemy->Health().CurrentValue() == before && !enemy->IsDead(); ++i) Frames(1);
  }

  // A back-dash: the hero faces a living target far ahead and taps away from it.
  void BackDash(Enemy* ahead) {
    hero->Target = ahead;
    Tap(-hero->DirectionLook().x);
    Frames(1);
  }

  int made_ = 0;
};

}  // namespace powers_test
