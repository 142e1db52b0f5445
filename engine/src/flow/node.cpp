/*
 * Holds a node's ports and the calls that pass through them. Nodes own their ports, and the
 * graph's Bind fills in the pointers between them, so new ports do nothing until it has run.
 * Handlers may rebuild ports while a call is under way, and both the calling and the clearing code
 * allow for that.
 */
#include "engine/flow/node.hpp"

#include <algorithm>

#include "engine/core/gameobject.hpp"
#include "engine/flow/graph.hpp"
#include "engine/flow/updater.hpp"

namespace engine {

void FlowOutput::Call(const Flow& f) const {
  if (targets_.empty()) return;
  // With one target nothing is read from the list after the call, so it needs no copy. With more,
  // a handler may rebuild ports and change targets_ during the loop.
  if (targets_.size() == 1) {
    targets_.front()->Invoke(f);
    return;
  }
  auto snapshot = targets_;
  for (FlowInput* in : snapshot) in->Invoke(f);
}

Blackboard* ValueInputBase::Board() const {
  FlowNode& n = node();
  if (!n.graph_) return nullptr;
  return n.graph_->blackboard();
}

FlowNode::FlowNode() = default;
FlowNode::~FlowNode() = default;

FlowInput& FlowNode::AddFlowInput(std::string name, std::function<void(Flow)> handler, std::string id) {
  flowInputs_.push_back(std::make_unique<FlowInput>(this, std::move(name), std::move(handler), std::move(id)));
  // The reference stays valid as more ports are added, because the vector holds pointers. After a
  // rebuild the port is retired, so do not keep it.
  return *flowInputs_.back();
}

FlowOutput& FlowNode::AddFlowOutput(std::string name, std::string id) {
  flowOutputs_.push_back(std::make_unique<FlowOutput>(this, std::move(name), std::move(id)));
  return *flowOutputs_.back();
}

namespace {
// The first port wins when ids repeat. Null means there is no such port.
template <class V>
auto FindById(const V& ports, std::string_view id) -> decltype(ports.front().get()) {
  for (auto& p : ports)
    if (p->id() == id) return p.get();
  return nullptr;
}
}  // namespace

FlowInput* FlowNode::FindFlowInput(std::string_view id) const { return FindById(flowInputs_, id); }
FlowOutput* FlowNode::FindFlowOutput(std::string_view id) const { return FindById(flowOutputs_, id); }
ValueInputBase* FlowNode::FindValueInput(std::string_view id) const { return FindById(valueInputs_, id); }
ValueOutputBase* FlowNode::FindValueOutput(std::string_view id) const { return FindById(valueOutputs_, id); }

FlowGraph& FlowNode::graph() const {
  if (!graph_) throw std::runtime_error("flow node " + GetType().name + " belongs to no graph");
  return *graph_;
}

Component* FlowNode::agent() const { return graph_ ? graph_->agent() : nullptr; }

Blackboard& FlowNode::blackboard() const { return *graph().blackboard(); }

std::vector<FlowNode*> FlowNode::OutConnectedNodes() const {
  std::vector<FlowNode*> out;
  if (!graph_) return out;
  for (const auto& c : graph_->connections_) {
    if (c.from != id_) continue;
    FlowOutput* o = FindFlowOutput(c.out);
    FlowNode* to = graph_->FindNode(c.to);
    // Only flow connections whose ports exist on both ends count. Two outputs leading to the same
    // node give one entry.
    if (!o || !to || !to->FindFlowInput(c.in)) continue;
    if (std::find(out.begin(), out.end(), to) == out.end()) out.push_back(to);
  }
  return out;
}

RoutineHandle FlowNode::StartRoutine(Routine routine) {
  // Tagged with the graph, so that stopping the graph ends the routine. Throws if the node has no
  // graph.
  return FlowUpdater::Host().StartRoutine(std::move(routine), &graph());
}

void FlowNode::ClearPorts() {
  // A handler of this node may be running (a rebuild from inside an input) and outputs being called hold
  // snapshots of their targets: the old ports live on until the next rebuild.
  retired_.clear();
  for (auto& p : flowInputs_) retired_.push_back(std::move(p));
  for (auto& p : flowOutputs_) retired_.push_back(std::move(p));
  for (auto& p : valueInputs_) retired_.push_back(std::move(p));
  for (auto& p : valueOutputs_) retired_.push_back(std::move(p));
  flowInputs_.clear();
  flowOutputs_.clear();
  valueInputs_.clear();
  valueOutputs_.clear();
}

void FlowNode::RebuildPorts() {
  ClearPorts();
  RegisterPorts();
  // Other nodes still point at the old ports, so the whole graph is bound again. Connections to
  // ports that no longer exist are logged, not thrown.
  if (graph_) graph_->Bind(false, graph_->file_);
}

}  // namespace engine
