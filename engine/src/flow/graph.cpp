/*
 * Loads, wires, copies and runs flow graphs. A document is read into nodes, connections and
 * values, and Bind then turns the ids and port names in those lists into pointers between ports.
 * The lists are kept, so Bind can run again for a copy or after a node rebuilds its ports. While
 * running, a graph is registered with the runtime service and calls its nodes' hooks through
 * Guarded. Hooks may stop or restart the graph, so each start and stop changes a run serial that
 * the loops compare after every hook.
 */
#include "engine/flow/graph.hpp"

#include <set>

#include "engine/core/engine.hpp"
#include "engine/core/guard.hpp"
#include "engine/core/type_info.hpp"
#include "engine/flow/updater.hpp"
#include "engine/log/log.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

namespace {
std::string NodeLabel(const FlowNode& n) { return "node " + std::to_string(n.id()) + " (" + n.GetType().name + ")"; }
std::string GraphLabel(const FlowGraph& g, const char* hook) {
  return std::string(hook) + " of graph " + g.Name() + " (" + g.GetType().name + ")";
}

int RequireInt(const json& obj, const char* key, const std::string& file, const std::string& where) {
  auto it = obj.find(key);
  // A missing key and a wrong type give the same error. 2.0 is refused too, as JSON holds it as a
  // float.
  if (it == obj.end() || !it->is_number_integer())
    throw AssetError(file, where, std::string("needs an integer \"") + key + "\"");
  return it->get<int>();
}

std::string RequireString(const json& obj, const char* key, const std::string& file, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) throw AssetError(file, where, std::string("needs a text \"") + key + "\"");
  return it->get<std::string>();
}

const json& ArrayOf(const json& doc, const char* key, const std::string& file) {
  // Static because a reference to it is returned. A missing list counts as empty, but one of
  // another type is an error.
  static const json empty = json::array();
  auto it = doc.find(key);
  if (it == doc.end()) return empty;
  if (!it->is_array()) throw AssetError(file, key, "expected an array");
  return *it;
}
}  // namespace

FlowGraph::FlowGraph() = default;

// Unlike Stop, this calls no hooks and does not fire onFinish. The engine may already be gone, in
// which case there is nothing to unregister from.
FlowGraph::~FlowGraph() {
  if (!running_) return;
  running_ = false;
  if (auto* e = Engine::CurrentOrNull()) {
    if (auto* rt = e->FindService<FlowRuntime>()) rt->Remove(this);
    StopRoutines();
  }
}

// ---------------------------------------------------------------- building

void FlowGraph::LoadDocument(const json& doc, ReadContext& ctx) {
  const std::string file = ctx.file;
  if (auto it = doc.find("fields"); it != doc.end()) {
    // The path tells errors where they arose, and is cleared so that later errors do not carry it.
    ctx.path = "fields";
    ReadFields(*it, ctx);
    ctx.path.clear();
  }
  // Everything is built aside and only kept once the whole file has been read and bound.
  std::vector<std::unique_ptr<FlowNode>> built;
  std::set<int> ids;
  const json& nodes = ArrayOf(doc, "nodes", file);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const json& n = nodes[i];
    std::string where = "nodes[" + std::to_string(i) + "]";
    if (!n.is_object()) throw AssetError(file, where, "expected an object");
    int id = RequireInt(n, "id", file, where);
    where += " (id " + std::to_string(id) + ")";
    std::string type = RequireString(n, "type", file, where);
    if (!ids.insert(id).second) throw AssetError(file, where, "duplicate node id " + std::to_string(id));
    auto made = Engine::Types().Create(type);
    // made keeps ownership until the cast has succeeded, so an object of the wrong type is
    // destroyed when the error is thrown.
    auto* node = dynamic_cast<FlowNode*>(made.get());
    if (!node)
      throw AssetError(file, where, made ? "type " + type + " is not a flow node" : "unknown node type " + type);
    made.release();
    built.emplace_back(node);
    // Set before the fields and ports, so that code run from RegisterPorts can already use id()
    // and graph().
    node->id_ = id;
    node->graph_ = this;
    node->SetName(type);
    try {
      if (auto f = n.find("fields"); f != n.end()) {
        ctx.path = where + ".fields";
        node->ReadFields(*f, ctx);
        ctx.path.clear();
      }
      // Runs after the fields are read, so a node can choose its ports from their values.
      node->RegisterPorts();
    } catch (const AssetError&) {
      // An AssetError already names its place. Other exceptions are wrapped below to add the file,
      // the node and its type.
      throw;
    } catch (const std::exception& e) {
      throw AssetError(file, where, type + ": " + e.what());
    }
  }

  std::vector<Connection> connections;
  const json& conns = ArrayOf(doc, "connections", file);
  for (size_t i = 0; i < conns.size(); ++i) {
    std::string where = "connections[" + std::to_string(i) + "]";
    const json& c = conns[i];
    if (!c.is_object()) throw AssetError(file, where, "expected an object");
    connections.push_back({RequireInt(c, "from", file, where), RequireString(c, "out", file, where),
                           RequireInt(c, "to", file, where), RequireString(c, "in", file, where)});
  }
  std::vector<Value> values;
  const json& vals = ArrayOf(doc, "values", file);
  for (size_t i = 0; i < vals.size(); ++i) {
    std::string where = "values[" + std::to_string(i) + "]";
    const json& v = vals[i];
    if (!v.is_object()) throw AssetError(file, where, "expected an object");
    // The discarded state marks "no value given". An explicit null is different: it counts as a
    // value and is handed to the input's reader.
    Value entry{
        RequireInt(v, "node", file, where), RequireString(v, "in", file, where), json(json::value_t::discarded), {}};
    if (auto it = v.find("value"); it != v.end()) entry.value = *it;
    if (auto it = v.find("variable"); it != v.end()) entry.variable = RequireString(v, "variable", file, where);
    if (entry.value.get().is_discarded() && entry.variable.empty())
      throw AssetError(file, where, "needs a \"value\" or a \"variable\"");
    values.push_back(std::move(entry));
  }

  owned_ = std::move(built);
  nodes_.clear();
  for (auto& n : owned_) nodes_.push_back(n.get());
  connections_ = std::move(connections);
  values_ = std::move(values);
  file_ = file;
  try {
    // Bind works on the members, so they are filled first. If it throws, all four lists are
    // emptied, leaving no half-wired graph.
    Bind(true, file);
  } catch (...) {
    nodes_.clear();
    owned_.clear();
    connections_.clear();
    values_.clear();
    throw;
  }
}

// Rebuilds all links from connections_ and values_, so it can be repeated. Loading is strict and
// throws on the first problem; Clone and RebuildPorts are not, so a bad entry is logged and
// skipped. The links of every node are cleared first, otherwise a second run would add each flow
// target twice and find value inputs already connected.
void FlowGraph::Bind(bool strict, const std::string& file) {
  for (FlowNode* n : nodes_) {
    for (auto& o : n->flowOutputs_) o->targets_.clear();
    for (auto& v : n->valueInputs_) {
      v->source_ = nullptr;
      v->variable_.clear();
      v->ClearLiteral();
    }
  }
  auto fail = [&](const std::string& where, const std::string& reason) {
    if (strict) throw AssetError(file, where, reason);
    Log::Warning(file + ": " + where + ": " + reason);
  };
  for (size_t i = 0; i < connections_.size(); ++i) {
    const Connection& c = connections_[i];
    std::string where = "connections[" + std::to_string(i) + "]";
    FlowNode* from = FindNode(c.from);
    FlowNode* to = FindNode(c.to);
    if (!from || !to) {
      // Names the end that is missing, and the source when both are.
      fail(where, "no node with id " + std::to_string(from ? c.to : c.from));
      continue;
    }
    // Flow outputs are searched first, so a flow output hides a value output with the same id. A
    // flow output may have many targets, called in the order of connections_.
    if (FlowOutput* out = from->FindFlowOutput(c.out)) {
      FlowInput* in = to->FindFlowInput(c.in);
      if (!in) {
        fail(where, NodeLabel(*to) + " has no flow input " + c.in +
                        (to->FindValueInput(c.in) ? " (it is a value input)" : ""));
        continue;
      }
      out->targets_.push_back(in);
    } else if (ValueOutputBase* vout = from->FindValueOutput(c.out)) {
      ValueInputBase* vin = to->FindValueInput(c.in);
      if (!vin) {
        fail(where,
             NodeLabel(*to) + " has no value input " + c.in + (to->FindFlowInput(c.in) ? " (it is a flow input)" : ""));
        continue;
      }
      // Types must be equal unless both are arithmetic: an int output can feed a float input, but
      // not a text one.
      if (vin->type() != vout->type() && !(vin->arithmetic() && vout->arithmetic())) {
        fail(where, "value output " + c.out + " of " + NodeLabel(*from) + " does not fit value input " + c.in + " of " +
                        NodeLabel(*to));
        continue;
      }
      // A value input has a single source, so when binding is not strict the first connection
      // wins.
      if (vin->source_) {
        fail(where, "value input " + c.in + " of " + NodeLabel(*to) + " is already connected");
        continue;
      }
      vin->source_ = vout;
    } else {
      fail(where, NodeLabel(*from) + " has no output " + c.out);
    }
  }
  for (size_t i = 0; i < values_.size(); ++i) {
    const Value& v = values_[i];
    std::string where = "values[" + std::to_string(i) + "]";
    FlowNode* node = FindNode(v.node);
    if (!node) {
      fail(where, "no node with id " + std::to_string(v.node));
      continue;
    }
    ValueInputBase* in = node->FindValueInput(v.in);
    if (!in) {
      fail(where, NodeLabel(*node) + " has no value input " + v.in);
      continue;
    }
    // An entry may carry both a variable and a literal, and then both are set.
    in->variable_ = v.variable;
    if (v.value.get().is_discarded()) continue;
    ReadContext rc;
    rc.file = file;
    rc.path = where + ".value";
    try {
      in->ReadLiteral(v.value, rc);
      // Deferred references are resolved for each literal, since its context ends with this pass.
      rc.ResolveDeferred();
    } catch (const std::exception& e) {
      fail(where, "value input " + v.in + " of " + NodeLabel(*node) + ": " + e.what());
    }
  }
}

// Copies by writing fields to JSON and reading them into freshly created objects, then binding the
// copied lists. The types must therefore be registered under their own names.
std::unique_ptr<Asset> FlowGraph::Clone() const {
  auto made = Engine::Types().Create(GetType().name);
  auto* g = dynamic_cast<FlowGraph*>(made.get());
  if (!g) throw std::runtime_error("graph type " + GetType().name + " cannot be copied");
  made.release();
  std::unique_ptr<FlowGraph> copy(g);
  // References to objects outside the graph (scene objects, assets) are kept as they are.
  std::vector<Object*> external;
  WriteContext w;
  // Writer and reader share this list, so it must live, unchanged in between, until all fields are
  // read.
  w.external = &external;
  ReadContext r;
  r.file = "copy of " + (file_.empty() ? Name() : file_);
  r.external = &external;
  json fields = json::object();
  WriteFields(fields, w);
  copy->ReadFields(fields, r);
  for (FlowNode* n : nodes_) {
    auto nodeMade = Engine::Types().Create(n->GetType().name);
    auto* node = dynamic_cast<FlowNode*>(nodeMade.get());
    if (!node) throw std::runtime_error("flow node type " + n->GetType().name + " cannot be copied");
    nodeMade.release();
    copy->owned_.emplace_back(node);
    copy->nodes_.push_back(node);
    node->id_ = n->id_;
    node->graph_ = copy.get();
    node->SetName(n->Name());
    json nodeFields = json::object();
    n->WriteFields(nodeFields, w);
    node->ReadFields(nodeFields, r);
  }
  // One read context spans the graph and all nodes, so references are resolved only once every
  // node has its fields. Ports follow, then Bind, which needs them.
  r.ResolveDeferred();
  for (FlowNode* node : copy->nodes_) node->RegisterPorts();
  copy->connections_ = connections_;
  copy->values_ = values_;
  copy->file_ = file_;
  copy->Bind(false, file_);
  return copy;
}

FlowNode* FlowGraph::FindNode(int id) const {
  for (FlowNode* n : nodes_)
    if (n->id_ == id) return n;
  return nullptr;
}

// ---------------------------------------------------------------- running

template <class F>
void FlowGraph::ForEachNode(F&& f, const char* hook) {
  // If the serial is 5 at the start and a hook calls Stop, it becomes 6 and the remaining nodes
  // are skipped.
  const uint64_t serial = runSerial_;
  for (FlowNode* n : nodes_) {
    Guarded([&] { return std::string(hook) + " of " + NodeLabel(*n) + " in graph " + Name(); }, [&] { f(*n); });
    if (runSerial_ != serial) return;  // a hook stopped or restarted the graph
  }
}

// Has three cases: a running graph ignores the call, a paused one resumes with its old agent and
// blackboard, and a stopped one starts afresh with those given.
void FlowGraph::StartGraph(Component* agent, Blackboard* bb) {
  if (running_) {
    if (!paused_) return;
    paused_ = false;
    Guarded([&] { return GraphLabel(*this, "OnGraphUnpaused"); }, [&] { OnGraphUnpaused(); });
    ForEachNode([](FlowNode& n) { n.OnGraphUnpaused(); }, "OnGraphUnpaused");
    return;
  }
  agent_ = agent;
  bb_ = bb;
  running_ = true;
  paused_ = false;
  ++runSerial_;
  Engine::Current().Service<FlowRuntime>().Add(this);
  FlowUpdater::Object();
  // Read after the increment, so only a stop or restart from inside a hook makes it differ. The
  // graph's own hook runs before those of its nodes.
  const uint64_t serial = runSerial_;
  Guarded([&] { return GraphLabel(*this, "OnGraphStarted"); }, [&] { OnGraphStarted(); });
  if (runSerial_ != serial) return;
  ForEachNode([](FlowNode& n) { n.OnGraphStarted(); }, "OnGraphStarted");
}

void FlowGraph::StopRoutines() {
  if (auto* host = FlowUpdater::Existing()) host->StopRoutinesTagged(this);
}

// The state is changed before any hook runs, so a nested Stop returns at once. Routines end first,
// then the nodes are told, then the graph, and onFinish comes last. A hook that starts the graph
// again ends this sequence, so the new run is not reported as finished.
void FlowGraph::Stop(bool success) {
  if (!running_) return;
  running_ = false;
  paused_ = false;
  ++runSerial_;
  if (auto* rt = Engine::Current().FindService<FlowRuntime>()) rt->Remove(this);
  StopRoutines();
  const uint64_t serial = runSerial_;
  ForEachNode([](FlowNode& n) { n.OnGraphStoped(); }, "OnGraphStoped");
  if (runSerial_ != serial) return;
  Guarded([&] { return GraphLabel(*this, "OnGraphStoped"); }, [&] { OnGraphStoped(success); });
  if (runSerial_ != serial) return;
  onFinish.Invoke(success);
}

void FlowGraph::Pause() {
  if (!running_ || paused_) return;
  // The run serial stays the same, so pausing does not cut short the hook loops. Routines are not
  // stopped here.
  paused_ = true;
  Guarded([&] { return GraphLabel(*this, "OnGraphPaused"); }, [&] { OnGraphPaused(); });
  ForEachNode([](FlowNode& n) { n.OnGraphPaused(); }, "OnGraphPaused");
}

void FlowGraph::UpdateGraph() {
  if (!running_ || paused_) return;
  const uint64_t serial = runSerial_;
  for (FlowNode* n : nodes_) {
    Guarded([&] { return "OnGraphUpdate of " + NodeLabel(*n) + " in graph " + Name(); }, [&] { n->OnGraphUpdate(); });
    // Pausing leaves the serial alone, so it is tested separately to keep the remaining nodes from
    // updating.
    if (runSerial_ != serial || paused_) return;
  }
}

// The node must belong to this graph and be an event node; otherwise this throws. Whether the
// graph is running is not checked here.
Status FlowGraph::ExecuteNode(FlowNode& node, Object* sender) {
  if (node.graph_ != this) throw std::runtime_error(NodeLabel(node) + " is not a node of graph " + Name());
  auto* ev = dynamic_cast<EventNode*>(&node);
  if (!ev) throw std::runtime_error(NodeLabel(node) + " is not an event node");
  return ev->Execute(agent(), blackboard(), sender);
}

}  // namespace engine
