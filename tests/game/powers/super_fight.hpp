#pragma once
// A superpower fight on the active powers' kit: the selected superpower's row points at an asset made by the test,
// the meter is full, the in-level controls start the power, another held power shows whether it was hidden, and
// effect types play one-shot items (or looping ones that only a stop returns) so that the pool can be checked.
#include <algorithm>
#include <functional>
#include <string>

#include "active_kit.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "ui/screen_controls.hpp"

namespace superfight {

using engine::json;
using Zolt::Data::SuperpowerItemID;

// A held power that counts what the superpower does to it.
class HeldProbe : public Ability {
  ENGINE_TYPE(HeldProbe, Ability, "Test.SuperHeldProbe")

 public:
  int hidden = 0, shown = 0;
  void Hide(Character&) override { ++hidden; }
  void Show(Character&) override { ++shown; }
};

class SuperFight : public activekit::ActiveKit {
 protected:
  SuperpowerItemID selected = SuperpowerItemID::GAUNTLET;

  void Tune(kit::KitOptions& o) override { o.superpower = selected; }

  void SetUp() override {
    engine::Engine::Types().Register<HeldProbe>();
    ActiveKit::SetUp();
    // The shipped table counts these ids as superpowers; the kit's lists only a few.
    auto& ids = Zolt::Data::DB::Instance()->superpowers()->superpowers;
    for (auto id : {Zolt::Data::AbilityItemID::SUPER_PUNCH, Zolt::Data::AbilityItemID::MORVATH_GAUNTLET})
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    meter = hero->_superPunchMeter;
    ASSERT_NE(meter, nullptr);
    controls = SpawnObject("Controls")->AddComponent<Zolt::UI::ScreenControls>();
    AddAsset("superfight/probe", kit::Asset("Test.SuperHeldProbe", json::object()));
    hero->AddAbility(*engine().Assets().Load<Ability>("superfight/probe"), Zolt::Data::AbilityItemID::STATIC_CHARGE,
                     true, -1);
    probe = hero->HasAbility<HeldProbe>();
  }

  // A pooled effect whose items play once and go back by themselves, or loop until stopped.
  void AddPooledEffect(Zolt::FX::FXType type, bool looping = false) {
    const std::string name(engine::EnumName(type));
    const json system = {{"main", {{"duration", 0.3}, {"loop", looping}, {"startLifetime", 0.3}, {"stopAction", 3}}},
                         {"emission", {{"rateOverTime", 20}}}};
    Template("superfight/fx/" + name,
             json::array({json{{"type", "Zolt.FX.FXItem"}, {"fields", {{"_particleSystem", {{"$ref", 3}}}}}},
                          json{{"type", "engine.ParticleSystem"}, {"fields", system}}}));
    Zolt::FX::FXPool::Container c;
    c.type = type;
    c.template_ = Loaded("superfight/fx/" + name);
    Zolt::FX::FXPool::Instance()->_continers.push_back(c);
  }
  static int Playing(Zolt::FX::FXType type) {
    const std::string name = "superfight/fx/" + std::string(engine::EnumName(type));
    int n = 0;
    for (auto* item : engine::Object::FindObjectsOfType<Zolt::FX::FXItem>())
      if (item->gameObject().activeInHierarchy() && item->gameObject().Name().rfind(name, 0) == 0) ++n;
    return n;
  }

  // Loads the asset and makes it the selected superpower's.
  template <class T>
  T& Select(const std::string& path, const char* type, json fields) {
    AddAsset(path, kit::Asset(type, std::move(fields)));
    T* asset = engine().Assets().Load<T>(path);
    Zolt::Data::DB::Instance()->superpowers()->GetItem(selected).so = asset;
    return *asset;
  }

  void FillMeter() {
    meter->Freeze();
    meter->fill = meter->nextFill = 1;
    Frames(1);
  }
  // The press: a full meter handed to the controls.
  bool Press() {
    FillMeter();
    return controls->DoSuperPunch();
  }
  // Steps frames until done holds, at most max of them.
  bool Until(const std::function<bool()>& done, int max = 1200) {
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  bool MeterSpent() const { return meter->nextFill == 0 && !meter->interactable; }
  bool AnyBusy() const {
    for (Ability* a : hero->Abilities())
      if (a->Busy) return true;
    return false;
  }
  template <class T>
  int Running() const {
    int n = 0;
    for (Ability* a : hero->Abilities()) n += dynamic_cast<T*>(a) != nullptr;
    return n;
  }
  // Whether a tap joins the hero's queue (a hero that ignores input drops it).
  bool TakesTaps() {
    const size_t before = hero->QueuedActions().size();
    Tap(1);
    return hero->QueuedActions().size() > before;
  }

  SuperPunchMeter* meter = nullptr;
  Zolt::UI::ScreenControls* controls = nullptr;
  HeldProbe* probe = nullptr;
};

}  // namespace superfight
