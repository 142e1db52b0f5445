/*
 * Gives each owner its own copy of a graph asset, and starts, stops and pauses that copy with the
 * owner's variables as blackboard.
 */
#include "engine/flow/owner.hpp"

#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"

namespace engine {

void GraphOwnerBase::SetGraphBase(FlowGraph* asset) {
  DropCopy();
  if (asset) graph_ = Object::Instantiate(*asset);
}

void GraphOwnerBase::DropCopy() {
  FlowGraph* g = graph_.Get();
  // Cleared before Stop, so a finish handler that calls back into this owner finds no graph
  // instead of one about to be destroyed.
  graph_ = nullptr;
  if (!g) return;
  g->Stop(true);
  Object::Destroy(g);
}

void GraphOwnerBase::StartBehaviour() {
  if (!graph_ && graphAsset) SetGraphBase(graphAsset.Get());
  FlowGraph* g = graph_.Get();
  if (!g) {
    Log::Warning(gameObject().Name() + ": a graph owner without a graph cannot start");
    return;
  }
  g->StartGraph(this, &variables);
}

void GraphOwnerBase::StopBehaviour(bool success) {
  if (FlowGraph* g = graph_.Get()) g->Stop(success);
}

void GraphOwnerBase::PauseBehaviour() {
  if (FlowGraph* g = graph_.Get()) g->Pause();
}

void GraphOwnerBase::OnDestroy() { DropCopy(); }

}  // namespace engine
