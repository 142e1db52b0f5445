#pragma once
// The powers' additions to the fight kit: probe powers that record the hooks they get, the HUD combo display and
// announcer, an ability row with an add sound, and helpers to make power assets in code.
#include <string>
#include <vector>

#include "../kit/combat_kit.hpp"
#include "bootstrap.hpp"
#include "combat/character.hpp"
#include "combat/character_nodes.hpp"
#include "combat/drop.hpp"
#include "combat/punch_attack.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "data/parametr.hpp"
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
#include "powers/ability.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_roles.hpp"
#include "powers/talents.hpp"
#include "save/inventory.hpp"
#include "ui/announcer.hpp"
#include "ui/combo_counter.hpp"
#include "ui/currency_counters.hpp"
#include "ui/ui_manager.hpp"

namespace powers_test {

using engine::json;
using Zolt::Data::AbilityItemID;
using Zolt::RuntimeFlow::Character;

// A stackable power with the hooks it received.
class ProbeStack : public AbilityStackable<float> {
  ENGINE_TYPE(ProbeStack, AbilityStackable<float>, "Test.ProbeStack")

 public:
  int hidden = 0, shown = 0, removed = 0;
  void Hide(Character&) override { ++hidden; }
  void Show(Character&) override { ++shown; }
  void OnRemove(Character& c) override {
    ++removed;
    AbilityStackable<float>::OnRemove(c);
  }
};

class ProbePlain : public Ability {
  ENGINE_TYPE(ProbePlain, Ability, "Test.ProbePlain")
};

// Damage answers as authored.
class ProbeDamage : public Ability, public IAbilityDamage, public IAbilityCombo {
  ENGINE_TYPE(ProbeDamage, Ability, "Test.ProbeDamage")

 public:
  float mult = 0, add = 0;
  float comboMult = 0;  // for PUNCH_2 only
  ENGINE_FIELDS(mult, add, comboMult)

 public:
  float DamageMult() const override { return mult; }
  float DamageAdd() const override { return add; }
  float DamageMult(Zolt::Data::DamageItemID a) const override {
    return a == Zolt::Data::DamageItemID::PUNCH_2 ? comboMult : 0;
  }
  float DamageAdd(Zolt::Data::DamageItemID) const override { return 0; }
};

// A talent with a damage answer, so that the talent source can be told apart from the ability source.
class ProbeTalentDamage : public Talent, public IAbilityDamage {
  ENGINE_TYPE(ProbeTalentDamage, Talent, "Test.ProbeTalentDamage")

 public:
  float DamageMult() const override { return modifier; }
  float DamageAdd() const override { return 0; }
};

// Lowers each hit by a percent, or resets the stat's raw value to its current value minus a flat amount.
class ProbeDefence : public Ability, public IAbilityDefence {
  ENGINE_TYPE(ProbeDefence, Ability, "Test.ProbeDefence")

 public:
  float percent = 0;
  float minus = 0;
  bool reset = false;
  ENGINE_FIELDS(percent, minus, reset)

 public:
  void ModifyDamage(Parametr& damage, Zolt::RuntimeFlow::IAttacker*) override {
    if (reset)
      damage.Change(damage.Value() - minus);
    else
      damage.AddModifier(-percent, ModifierType::MULTIPLICATIVE, ModifierSource::ABILITY);
  }
};

// Records the level flow's hooks, in the order all probes receive them.
inline std::vector<std::string>& HookLog() {
  static std::vector<std::string> log;
  return log;
}

class ProbeWaves : public Ability, public IAbilityWaveBegin, public IAbilityWaveEnd, public IAbilityLevelEnd {
  ENGINE_TYPE(ProbeWaves, Ability, "Test.ProbeWaves")

 public:
  std::string tag;
  bool removeOthersOnEnd = false;
  ENGINE_FIELDS(tag, removeOthersOnEnd)

 public:
  void BeginWave(Character&) override { HookLog().push_back(tag + ".begin"); }
  void EndWave(Character& c) override {
    HookLog().push_back(tag + ".end");
    if (!removeOthersOnEnd) return;
    for (Ability* a : std::vector<Ability*>(c.Abilities()))
      if (a != this && dynamic_cast<ProbeWaves*>(a)) c.RemoveAbility(*a);
  }
  void EndLevel(Character&) override { HookLog().push_back(tag + ".level"); }
};

inline json Asset(const char* type, json fields) { return kit::Asset(type, std::move(fields)); }

class PowersKit : public kit::CombatKit {
 protected:
  Zolt::UI::ComboCounter* display = nullptr;
  Zolt::UI::Announcer* announcer = nullptr;

  void SetUp() override {
    CombatKit::SetUp();
    HookLog().clear();
    auto& types = engine::Engine::Types();
    types.Register<ProbeStack>();
    types.Register<ProbePlain>();
    types.Register<ProbeDamage>();
    types.Register<ProbeTalentDamage>();
    types.Register<ProbeDefence>();
    types.Register<ProbeWaves>();
    AddAsset(
        "audio/powers_test",
        Asset("engine.AudioBank",
              {{"groups", json::array({json{{"name", "ability_add"},
                                            {"clips", json::array({json{{"name", "add_01"}, {"length", 0.2}}})}}})}}));
    auto* ui = Zolt::UI::UIManager::Instance();
    display = SpawnObject("HUD Combo")->AddComponent<Zolt::UI::ComboCounter>();
    announcer = SpawnObject("HUD Announcer")->AddComponent<Zolt::UI::Announcer>();
    ui->comboCounter = display;
    ui->announcer = announcer;
  }

  // A power asset made in code, loaded from the engine's asset database.
  template <class T = Ability>
  T& Make(const std::string& path, const char* type, json fields = json::object()) {
    AddAsset(path, Asset(type, std::move(fields)));
    return *engine().Assets().Load<T>(path);
  }

  // A row of the abilities table that names an add sound for the id.
  void AddSoundRow(AbilityItemID id, const std::string& sound = "ability_add") {
    Zolt::Data::AbilityData row;
    row.itemId = id;
    row.soundName = sound;
    Zolt::Data::DB::Instance()->abilities()->items.push_back(row);
  }

  // Points the talent row of the id at a new talent asset of that type whose level 1 is worth the modifier, saves
  // level 1 for it and reloads the hero's powers; answers the hero's copy.
  Talent* GiveTalent(const char* type, Zolt::Data::TalentItemID id, float modifier, json fields = json::object()) {
    const std::string path = "powers/talent_" + std::string(engine::EnumName(id)) + std::to_string(++talentsMade_);
    if (!fields.contains("talentId")) fields["talentId"] = static_cast<int>(id);
    auto& asset = Make<Talent>(path, type, std::move(fields));
    for (auto& row : Zolt::Data::DB::Instance()->talents()->items)
      if (row.itemId == id) {
        row.so = &asset;
        row.progression = {{0, false, 0}, {modifier, false, 0}};
      }
    Inventory::Instance()->TalentSetLevel(id, 1);
    hero->LoadSave();
    Talent* found = nullptr;
    for (Ability* a : hero->Abilities())
      if (auto* t = dynamic_cast<Talent*>(a); t && t->talentId == id && t->GetType().name == type) found = t;
    return found;
  }

  template <class T>
  T* Held() const {
    return hero->HasAbility<T>();
  }
  int talentsMade_ = 0;
  int CountHeld(AbilityItemID id) const {
    int n = 0;
    for (Ability* a : hero->Abilities()) n += a->abilityID == id;
    return n;
  }
};

}  // namespace powers_test
