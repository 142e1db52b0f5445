#pragma once
// The active powers' additions to the fight kit: one-object templates for their level objects, effect types the
// kit does not register, powers given by asset, and enemies that stand out of the punch's reach in lanes of their
// own, so that what they lose comes from the power alone.
#include <string>

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "data/fx_type.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/fx_pool.hpp"
#include "fx/pool.hpp"

namespace activekit {

using engine::json;
using Zolt::Data::AbilityItemID;

constexpr float kHealth = 1000;

class ActiveKit : public kit::CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    SpawnHero();
  }

  // A one-object template carrying the components (each {"type", "fields"}); answers the reference to it.
  json Template(const std::string& path, json components, json scale = {1, 1, 1}) {
    json list = json::array();
    int id = 2;
    for (auto& c : components) {
      json entry = c;
      entry["id"] = id++;
      if (!entry.contains("fields")) entry["fields"] = json::object();
      list.push_back(entry);
    }
    AddAsset(path, json{{"format", "zolt-scene/1"},
                        {"objects", json::array({json{{"id", 1},
                                                      {"name", path},
                                                      {"transform", {{"p", {0, 0, 0}}, {"r", {0, 0, 0}}, {"s", scale}}},
                                                      {"components", list}}})}});
    return json{{"$asset", path}};
  }
  json Template(const std::string& path, const char* type, json fields = json::object()) {
    return Template(path, json::array({json{{"type", type}, {"fields", fields}}}));
  }
  engine::GameObject* Loaded(const std::string& path) { return engine().Assets().Load<engine::GameObject>(path); }

  // Registers an effect type with the effect pool; its items are named after the type.
  void AddEffect(Zolt::FX::FXType type) {
    const std::string name(engine::EnumName(type));
    Template("active/fx/" + name, json::array({json{{"type", "Zolt.FX.FXItem"}}}));
    Zolt::FX::FXPool::Container c;
    c.type = type;
    c.template_ = Loaded("active/fx/" + name);
    Zolt::FX::FXPool::Instance()->_continers.push_back(c);
  }
  static int Effects(Zolt::FX::FXType type) {
    const std::string name = "active/fx/" + std::string(engine::EnumName(type));
    int n = 0;
    for (auto* item : engine::Object::FindObjectsOfType<Zolt::FX::FXItem>())
      if (item->gameObject().activeInHierarchy() && item->gameObject().Name().rfind(name, 0) == 0) ++n;
    return n;
  }

  // Adds the power silently; a second call with the same id raises its level.
  template <class T>
  T* Give(const std::string& path, const char* type, json fields, AbilityItemID id) {
    AddAsset(path, kit::Asset(type, std::move(fields)));
    hero->AddAbility(*engine().Assets().Load<Ability>(path), id, true, -1);
    return hero->HasAbility<T>();
  }

  // The enemy the punch lands on, and watched enemies out of its reach.
  Enemy* Punched(int side = 1, int lane = 0) { return SpawnEnemy(2.6f * static_cast<float>(side), kHealth, 0, lane); }
  Enemy* Watched(float x, int lane) { return SpawnEnemy(x, kHealth, 0, lane); }
  // A thug of the shipped template (its ragdoll can fly, unlike the kit's stand-ins), its brain off so that it stays
  // where it is put.
  Enemy* ShippedThug(float x, int lane = 0, float health = kHealth) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>("templates/enemies/thug");
    engine::GameObject* go = engine::Object::Instantiate(*tmpl, &runtime->transform(), false);
    go->transform().SetPosition(engine::Vec3(x, 0, 0));
    auto* enemy = go->GetComponent<Enemy>();
    location->Enemies().emplace_back(enemy);
    enemy->Setup(location, Zolt::Data::EnemyItemID::Fighter, lane, nullptr);
    runtime->CurrentEnemies += 1;
    enemy->Health().Change(health);
    enemy->Health().SetToMaximum();
    if (::AI* brain = enemy->AI()) brain->SetEnabled(false);
    return enemy;
  }
  static float Lost(const Enemy* e) { return kHealth - e->Health().CurrentValue(); }
  void Punch(int side = 1) {
    Tap(side);
    UntilIdle();
  }

  // Level objects of the class that are in use (active and not being destroyed).
  template <class T>
  static int InUse() {
    int n = 0;
    for (T* w : engine::Object::FindObjectsOfType<T>())
      if (!w->IsDestroying() && w->gameObject().activeInHierarchy()) ++n;
    return n;
  }
  static int FreeIn(engine::GameObject* tmpl) { return Pool::Instance()->FreeCount(tmpl); }

  static int Played(const std::string& group, engine::AudioEventKind kind = engine::AudioEventKind::Sound) {
    int n = 0;
    for (const auto& e : engine::AudioSystem::History())
      if (e.kind == kind && e.name == group) ++n;
    return n;
  }
  void AddSounds(const std::string& bank, std::initializer_list<std::pair<const char*, float>> groups) {
    json list = json::array();
    for (const auto& [name, length] : groups)
      list.push_back(json{{"name", name},
                          {"clips", json::array({json{{"name", std::string(name) + "_01"}, {"length", length}}})}});
    AddAsset("audio/" + bank, kit::Asset("engine.AudioBank", {{"groups", list}}));
  }
};

}  // namespace activekit
