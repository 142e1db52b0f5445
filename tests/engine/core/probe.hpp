#pragma once
// A component that records its callbacks, for comparing against the documented lifecycle order.
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/serial/serial.hpp"

namespace probe {

inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Probe : public engine::Behaviour {
  ENGINE_TYPE(Probe, engine::Behaviour, "Test.Probe")
 public:
  std::string label = "?";
  engine::Ref<engine::GameObject> other;
  engine::Ref<Probe> peer;
  int authored = 0;
  int runtime = 0;  // not a field: copies start at the default
  ENGINE_FIELDS(label, other, peer, authored)
 public:
  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void Update() override {
    if (logUpdates) Record("Update");
  }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }
  bool logUpdates = false;

 private:
  void Record(const char* what) { Calls().push_back(label + "." + what); }
};

inline void Register() { engine::Engine::Types().Register<Probe>(); }

}  // namespace probe
