/*
 * The fixture registers the test types and empties the shared logs before each test, then turns
 * JSON documents into loaded controllers and spawned animators. The builders nest: clips and
 * states go into layers, layers into Controller, and the result into LoadController. A state built
 * by State carries a HookLog unless its extra keys replace it, so entering and leaving states
 * appends to process-wide lists in the order the engine calls the hooks, and tests compare those
 * lists whole.
 */
#pragma once
// Shared by the animation tests: a recording state behaviour, a component receiving clip events,
// and small builders for controller documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

namespace animtest {

using engine::json;

// The list is a function-local static of an inline function, so every includer shares one
// instance. It outlives a single test, which is why SetUp has to clear it.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Records "<label>.Enter" / ".Update" / ".Exit" and the state info it was given.
class HookLog : public engine::StateMachineBehaviour {
  ENGINE_TYPE(HookLog, engine::StateMachineBehaviour, "Test.HookLog")
 public:
  std::string label;
  bool logUpdates = false;
  ENGINE_FIELDS(label, logUpdates)

 public:
  // Enter and Exit add an entry here but Update does not, so indexes match those of Calls() only
  // while logUpdates is off and both lists are cleared together.
  static std::vector<engine::AnimatorStateInfo>& Infos() {
    static std::vector<engine::AnimatorStateInfo> infos;
    return infos;
  }
  void OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo& info, int) override {
    Calls().push_back(label + ".Enter");
    Infos().push_back(info);
  }
  void OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&, int) override {
    if (logUpdates) Calls().push_back(label + ".Update");
  }
  void OnStateExit(engine::Animator&, const engine::AnimatorStateInfo& info, int) override {
    Calls().push_back(label + ".Exit");
    Infos().push_back(info);
  }
};

// Receives clip events by name.
class Recorder : public engine::Behaviour {
  ENGINE_TYPE(Recorder, engine::Behaviour, "Test.Recorder")
  ENGINE_MESSAGES(Recorder, OnHit, OnTrail, OnLanded, OnOpened, Boom)
 public:
  std::vector<std::string> got;
  void OnHit(int n) { got.push_back("OnHit:" + std::to_string(n)); }
  void OnTrail(std::string side) { got.push_back("OnTrail:" + side); }
  void OnLanded() { got.push_back("OnLanded"); }
  void OnOpened() { got.push_back("OnOpened"); }
  // Fails on purpose, so a test can check that a throwing receiver is logged and later events
  // still arrive.
  void Boom() { throw std::runtime_error("boom"); }
};

inline void RegisterTestTypes() {
  engine::Engine::Types().Register<HookLog>();
  engine::Engine::Types().Register<Recorder>();
}

inline json Clip(const std::string& name, float length, bool loop, json extra = json::object()) {
  json c = {{"name", name}, {"length", length}, {"loop", loop}};
  for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
  return c;
}

// A state playing the clip of its own name, with a HookLog labelled by the name.
inline json State(const std::string& name, json transitions = json::array(), json extra = json::object()) {
  // The hook label follows the state's name, not its clip: a state Combo given the clip Attack
  // through extra still logs "Combo.Enter".
  json s = {{"name", name},
            {"clip", name},
            {"behaviours", json::array({{{"type", "Test.HookLog"}, {"fields", {{"label", name}}}}})},
            {"transitions", std::move(transitions)}};
  // An extra key replaces the whole value set above and merges nothing, so passing "behaviours"
  // here would drop the HookLog.
  for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
  return s;
}

inline json Controller(json parameters, json clips, json layers) {
  return {{"format", "zolt-asset/1"},
          {"type", "engine.AnimatorController"},
          {"parameters", std::move(parameters)},
          {"clips", std::move(clips)},
          {"layers", std::move(layers)}};
}

class AnimFixture : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterTestTypes();
    Calls().clear();
    HookLog::Infos().clear();
  }
  engine::AnimatorController* LoadController(const std::string& path, const json& doc) {
    AddAsset(path, doc);
    return engine().Assets().Load<engine::AnimatorController>(path);
  }
  // The default state is already current when this returns, but its Enter hook runs only with the
  // first frame.
  engine::Animator* MakeAnimator(engine::AnimatorController* c, const std::string& name = "Hero") {
    auto* a = SpawnObject(name)->AddComponent<engine::Animator>();
    a->SetController(c);
    return a;
  }
  static bool InState(const engine::Animator& a, const char* state, int layer = 0) {
    return a.GetCurrentAnimatorStateInfo(layer).IsName(state);
  }
};

}  // namespace animtest
