#pragma once
// Flow graphs: data assets ("zolt-asset/1") whose "type" names the graph class (engine.FlowGraph or a game
// subclass such as Location that carries state in its own ENGINE_FIELDS):
//
//   { "format": "zolt-asset/1", "type": "Location", "fields": { ... },
//     "nodes": [ { "id": 1, "type": "LaunchLocation", "fields": { ... } }, ... ],
//     "connections": [ { "from": 1, "out": "Launch", "to": 2, "in": "In" } ],
//     "values": [ { "node": 3, "in": "Index", "value": 2 }, { "node": 3, "in": "Level", "variable": "level" } ] }
//
// Nodes are built by registry name, read their fields, then register their ports; connections join a flow
// output to a flow input, or a value output to a value input of the same type (numbers convert), by port id;
// "values" give a value input its literal, or name the blackboard variable it falls back to. Any fault (unknown
// node type, duplicate id, unknown port, mismatched kinds or types, bad literal) fails the whole load with an
// AssetError naming the file, the node id and the name at fault: no node of a failed file is kept.
//
// Running: StartGraph calls OnGraphStarted on every node in file order; on a paused graph it only resumes. Pause
// stops the nodes' OnGraphUpdate (run by the flow updater in F7) but not the routines nodes started. Stop calls
// OnGraphStoped on every node and ends the routines this graph's nodes started. Copies made by Instantiate (see
// GraphOwner) get fresh nodes and fresh graph state from the authored fields.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/event.hpp"
#include "engine/flow/node.hpp"

namespace engine {

class FlowGraph : public Asset {
  ENGINE_TYPE(FlowGraph, Asset, "engine.FlowGraph")
 public:
  FlowGraph();
  ~FlowGraph() override;

  void LoadDocument(const json& doc, ReadContext& ctx) override;
  std::unique_ptr<Asset> Clone() const override;

  // A stopped graph starts with this agent and blackboard (nullptr: the graph's own); a paused one resumes.
  void StartGraph(Component* agent, Blackboard* bb);
  void Stop(bool success = true);
  void Pause();
  bool isRunning() const { return running_; }
  bool isPaused() const { return paused_; }
  Component* agent() const { return agent_.Get(); }
  Blackboard* blackboard() const { return bb_ ? bb_ : &ownBoard_; }
  const std::vector<FlowNode*>& nodes() const { return nodes_; }  // file order
  FlowNode* FindNode(int id) const;
  template <class T>
  std::vector<T*> GetAllNodesOfType() const {
    std::vector<T*> out;
    for (FlowNode* n : nodes_)
      if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
    return out;
  }
  // Runs an event node of this graph with the graph's agent and blackboard. Throws std::runtime_error for a node
  // of another graph or one that is not an EventNode.
  Status ExecuteNode(FlowNode& node, Object* sender = nullptr);

  // Raised by Stop with its success flag, after the nodes' OnGraphStoped.
  Event<bool> onFinish;

  // The flow updater's per-frame call: OnGraphUpdate of every node while running and not paused.
  void UpdateGraph();

 protected:
  // Hooks for graph classes, around the nodes' own.
  virtual void OnGraphStarted() {}
  virtual void OnGraphStoped(bool success) {}
  virtual void OnGraphPaused() {}
  virtual void OnGraphUnpaused() {}

 private:
  friend class FlowNode;
  struct Connection {
    int from;
    std::string out;
    int to;
    std::string in;
  };
  struct Value {
    int node;
    std::string in;
    JsonValue value;  // discarded when the entry names a variable only
    std::string variable;
  };
  // Links every port by id; throws AssetError(file, where, reason) on a fault when strict.
  void Bind(bool strict, const std::string& file);
  template <class F>
  void ForEachNode(F&& f, const char* hook);
  void StopRoutines();

  std::vector<std::unique_ptr<FlowNode>> owned_;
  std::vector<FlowNode*> nodes_;
  std::vector<Connection> connections_;
  std::vector<Value> values_;
  std::string file_;
  Ref<Component> agent_;
  Blackboard* bb_ = nullptr;
  mutable Blackboard ownBoard_;
  bool running_ = false;
  bool paused_ = false;
  uint64_t runSerial_ = 0;  // bumped by every start and stop, so hooks notice a restart under them
};

}  // namespace engine
