#pragma once
// The flow updater: the "[FlowGraphUpdater]" object (DontDestroyOnLoad) whose behaviour runs OnGraphUpdate of
// running, unpaused graphs in F7 and hosts the routines nodes start. Destroying it ends all those routines; it is
// made again on demand: by the next node routine, graph start, or (for graphs still running) in F5 of the next
// frame, so their updates go on.
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"

namespace engine {

class FlowGraph;

class FlowUpdaterBehaviour final : public Behaviour {
  ENGINE_TYPE(FlowUpdaterBehaviour, Behaviour, "engine.FlowGraphUpdater")
 public:
  void Update() override;
};

struct FlowUpdater {
  static constexpr const char* kName = "[FlowGraphUpdater]";
  static GameObject& Object();  // the live updater object, made if needed
  static FlowUpdaterBehaviour& Host();
  static FlowUpdaterBehaviour* Existing();  // nullptr when there is none (or it is being destroyed)
};

// Per-engine list of running graphs, for the updater.
class FlowRuntime : public EngineService {
 public:
  FlowRuntime();
  ~FlowRuntime() override;
  void Add(FlowGraph* g);
  void Remove(FlowGraph* g);
  void UpdateAll();
  size_t RunningCount() const { return running_.size(); }

 private:
  friend struct FlowUpdater;
  std::vector<FlowGraph*> running_;
  Ref<FlowUpdaterBehaviour> updater_;
  int hook_ = 0;
};

}  // namespace engine
