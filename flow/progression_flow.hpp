#pragma once
// ProgressionFlow: the level graph's node that plays the current level's script: every command of every wave in
// order, each as a routine hosted by Runtime, then the hero's exit, then "End" (or "Ability" on an ability level).
//
// The commands are level data (data/level_format.hpp); what each does when launched lives here. The commands that
// hold at the graph's pause: the begin-wave command (after its announcer), both waits and the end of the end-wave
// command. The spawn command, the ability step and the end-wave command's wait for the last kill do not.
#include "data/level_format.hpp"
#include "engine/flow/node.hpp"
#include "engine/routine/routine.hpp"

class Location;

namespace Zolt::RuntimeFlow {

// A new routine for one command, with the flow that entered the player and the level's graph.
engine::Routine LaunchCommand(const Data::LevelNode& node, engine::Flow flow, engine::Ref<::Location> graph);

class ProgressionFlow : public engine::FlowNode {
  ENGINE_TYPE(ProgressionFlow, engine::FlowNode, "Zolt.RuntimeFlow.ProgressionFlow")

 public:
  void RegisterPorts() override;

 private:
  engine::Routine Player(engine::Flow flow);
  engine::FlowOutput* _end = nullptr;
  engine::FlowOutput* _ability = nullptr;
};

}  // namespace Zolt::RuntimeFlow
