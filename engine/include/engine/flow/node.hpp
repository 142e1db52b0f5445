#pragma once
// Flow-graph nodes. A node type derives FlowNode (an engine Object, so it has authored fields through
// ENGINE_FIELDS, is created by registry name from graph files, and its member routines stop when it dies),
// registers its ports in RegisterPorts and reacts to the graph's start, stop, pause and per-frame update.
//
//   class SpawnCharacter : public engine::FlowNode {
//     ENGINE_TYPE(SpawnCharacter, engine::FlowNode, "SpawnCharacter")
//    public:
//     Ref<GameObject> character;
//     ENGINE_FIELDS(character)
//     void RegisterPorts() override {
//       done_ = &AddFlowOutput("Done");
//       AddFlowInput("In", [this](engine::Flow f) { /* ... */ done_->Call(f); });
//     }
//    private:
//     engine::FlowOutput* done_ = nullptr;
//   };
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/flow/ports.hpp"
#include "engine/routine/routine.hpp"

namespace engine {

class Component;
class FlowGraph;

enum class Status { Failure = 0, Success = 1, Running = 2, Error = 3 };

class FlowNode : public Object {
  ENGINE_TYPE(FlowNode, Object, "engine.FlowNode")
 public:
  FlowNode();
  ~FlowNode() override;

  // Called when the graph is built (after the fields are read) and again by RebuildPorts.
  virtual void RegisterPorts() {}

  FlowInput& AddFlowInput(std::string name, std::function<void(Flow)> handler, std::string id = {});
  FlowOutput& AddFlowOutput(std::string name, std::string id = {});
  template <class T>
  ValueInput<T>& AddValueInput(std::string name, std::string id = {}) {
    auto p = std::make_unique<ValueInput<T>>(this, std::move(name), std::move(id));
    auto& ref = *p;
    valueInputs_.push_back(std::move(p));
    return ref;
  }
  template <class T>
  ValueOutput<T>& AddValueOutput(std::string name, std::function<T()> get, std::string id = {}) {
    auto p = std::make_unique<ValueOutput<T>>(this, std::move(name), std::move(get), std::move(id));
    auto& ref = *p;
    valueOutputs_.push_back(std::move(p));
    return ref;
  }

  // Ports by id (nullptr when absent).
  FlowInput* FindFlowInput(std::string_view id) const;
  FlowOutput* FindFlowOutput(std::string_view id) const;
  ValueInputBase* FindValueInput(std::string_view id) const;
  ValueOutputBase* FindValueOutput(std::string_view id) const;
  const std::vector<std::unique_ptr<FlowInput>>& flowInputs() const { return flowInputs_; }
  const std::vector<std::unique_ptr<FlowOutput>>& flowOutputs() const { return flowOutputs_; }

  FlowGraph& graph() const;  // throws when the node belongs to no graph
  Component* agent() const;
  // The graph's blackboard; a node of a graph started without one gets the graph's own.
  Blackboard& blackboard() const;
  int id() const { return id_; }  // the id in the graph file

  // Nodes reached from this node's flow outputs, in the file's connection order, each once.
  std::vector<FlowNode*> OutConnectedNodes() const;
  // Hosted by the flow updater and tagged with this graph: Stop ends it, Pause does not.
  RoutineHandle StartRoutine(Routine routine);
  // Clears the ports, calls RegisterPorts again and reconnects the graph's connections and literals by id;
  // connections whose ports are gone stay unbound.
  void RebuildPorts();

  virtual void OnGraphStarted() {}
  virtual void OnGraphStoped() {}
  virtual void OnGraphPaused() {}
  virtual void OnGraphUnpaused() {}
  virtual void OnGraphUpdate() {}

 private:
  friend class FlowGraph;
  friend class ValueInputBase;
  void ClearPorts();
  FlowGraph* graph_ = nullptr;
  int id_ = 0;
  std::vector<std::unique_ptr<FlowInput>> flowInputs_;
  std::vector<std::unique_ptr<FlowOutput>> flowOutputs_;
  std::vector<std::unique_ptr<ValueInputBase>> valueInputs_;
  std::vector<std::unique_ptr<ValueOutputBase>> valueOutputs_;
  std::vector<std::unique_ptr<Port>> retired_;
};

// Nodes that the game fires by type through FlowGraph::ExecuteNode (a level's launch, an enemy's death, ...).
class EventNode : public FlowNode {
  ENGINE_TYPE(EventNode, FlowNode, "engine.EventNode")
 public:
  virtual Status Execute(Component* agent, Blackboard* bb, Object* sender) { return Status::Success; }
};

}  // namespace engine
