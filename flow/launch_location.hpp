#pragma once
// LaunchLocation: the event node every location graph begins with. When the graph starts it prepares the level
// before anything else runs (UI input closed, the enemy catalogue, the hero's spawn point, the bonus and hard flags,
// the screen space, the booster box of a hard level, the playfield), waits half a second of real time and fires
// "Launch".
#include "engine/flow/node.hpp"
#include "flow/screen_space.hpp"

namespace Zolt::RuntimeFlow {

class LaunchLocation : public engine::EventNode {
  ENGINE_TYPE(LaunchLocation, engine::EventNode, "Zolt.RuntimeFlow.LaunchLocation")

 public:
  // Only its depth is used: the depth of the level's screen space.
  ScreenSpace screenSpace{1};
  ENGINE_FIELDS(screenSpace)

  void RegisterPorts() override;
  void OnGraphStarted() override;

 private:
  engine::Routine Launch();
  engine::FlowOutput* _launch = nullptr;
};

}  // namespace Zolt::RuntimeFlow
