#pragma once
// GraphOwner<G>: a behaviour that runs its own copy of a graph asset of class G, with itself as the agent and
// its own blackboard. Every SetGraph/StartBehaviour(asset) makes a fresh copy (Instantiate of the asset), so two
// owners of one asset, or one owner starting the same level twice, never share node or graph state. Destroying
// the owner stops its graph and destroys the copy.
//
// Authored fields: "graphAsset" (the asset StartBehaviour() copies when no graph is set yet) and "variables"
// (the blackboard's initial variables).
#include "engine/core/gameobject.hpp"
#include "engine/flow/blackboard.hpp"
#include "engine/flow/graph.hpp"

namespace engine {

class GraphOwnerBase : public Behaviour {
  ENGINE_TYPE(GraphOwnerBase, Behaviour, "engine.GraphOwner")
 public:
  Ref<FlowGraph> graphAsset;
  Blackboard variables;
  ENGINE_FIELDS(graphAsset, variables)

 public:
  FlowGraph* graphBase() const { return graph_.Get(); }
  Blackboard& blackboard() { return variables; }
  // Starts the current copy (made from graphAsset first if there is none); resumes a paused one.
  void StartBehaviour();
  void StopBehaviour(bool success = true);
  void PauseBehaviour();
  bool isRunning() const { return graph_ && graph_->isRunning(); }
  bool isPaused() const { return graph_ && graph_->isPaused(); }

 protected:
  // Stops and destroys the current copy, then copies asset (nullptr leaves none).
  void SetGraphBase(FlowGraph* asset);
  void OnDestroy() override;

 private:
  void DropCopy();
  Ref<FlowGraph> graph_;
};

template <class G>
class GraphOwner : public GraphOwnerBase {
 public:
  G* graph() const { return dynamic_cast<G*>(graphBase()); }
  void SetGraph(G* asset) { SetGraphBase(asset); }
  using GraphOwnerBase::StartBehaviour;
  // Copies asset, then starts the copy with this owner as agent and its blackboard.
  void StartBehaviour(G* asset) {
    SetGraph(asset);
    StartBehaviour();
  }
};

}  // namespace engine
