#pragma once
// The test arena's level flow: a runtime that picks no level and starts only the graph authored on it, and the two
// nodes of the arena's graph (one opens the input gate and keeps waiting, one rebuilds the arena).
#include "data/tables_world.hpp"
#include "engine/core/event.hpp"
#include "engine/flow/node.hpp"
#include "engine/routine/routine.hpp"
#include "flow/runtime.hpp"

namespace Zolt::Polygon {

class Runtime : public ::Runtime {
  ENGINE_TYPE(Runtime, ::Runtime, "Zolt.Polygon.Runtime")

 public:
  Runtime() { isPolygon = true; }
  // The arena's chosen location, asked of the control screen above this layer before the graph starts.
  static inline engine::Event<Zolt::Data::LocationItemID&> LocationAsked;
  // The superpower the fight uses: in the arena the control screen's pick (asked of it), else the saved one.
  static Zolt::Data::SuperpowerItemID Superpower();
  static inline engine::Event<Zolt::Data::SuperpowerItemID&> SuperpowerAsked;

 protected:
  // Clears whatever time scales and tint the previous scene left, then starts the authored arena graph.
  void Start() override;
};

}  // namespace Zolt::Polygon

// The arena's pace keys: A slows the fight, S speeds it up, D puts it back to normal. The level runtime writes the
// time manager's scale into the engine every frame, so a pace the tester set is written after it, in LateUpdate.
class TimeController : public engine::Behaviour {
  ENGINE_TYPE(TimeController, engine::Behaviour, "TimeController")

 public:
  float difference = 0.01f;
  ENGINE_FIELDS(difference)

 public:
  float Scale() const { return scale_; }

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  float scale_ = 1;
};

class PolygonFlow : public engine::FlowNode {
  ENGINE_TYPE(PolygonFlow, engine::FlowNode, "PolygonFlow")

 public:
  void RegisterPorts() override;

 private:
  engine::Routine Watch();
  engine::FlowOutput* _end = nullptr;
};

class PolygonRestart : public engine::FlowNode {
  ENGINE_TYPE(PolygonRestart, engine::FlowNode, "PolygonRestart")

 public:
  void RegisterPorts() override;
};
