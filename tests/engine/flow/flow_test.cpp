/*
 * Loads small graph documents as assets, starts them and compares the lines their nodes write to
 * the shared trace with an exact expected list. The node classes come from flow_nodes.hpp, and the
 * fixture registers them and clears the trace before each test. The tests cover start order, flow
 * and value connections, pausing and stopping, per-owner copies of a graph, port rebuilding, and
 * documents that must fail to load. Trace order matters throughout, because a flow call runs its
 * receivers before it returns.
 */
#include <gtest/gtest.h>

#include "engine/serial/serial.hpp"
#include "flow_nodes.hpp"

using namespace flowtest;
using Lines = std::vector<std::string>;

namespace {

// Builds one entry of a document's "nodes" list. The type has to be a registered name such as
// "Test.Recorder", and omitted fields become an empty object, which leaves the node's defaults in
// force.
json Node(int id, const char* type, json fields = json::object()) {
  return {{"id", id}, {"type", type}, {"fields", std::move(fields)}};
}
// Builds one entry of "connections". Both ends give the port's id, which differs from its shown
// name on ports such as "alt".
json Link(int from, const char* out, int to, const char* in) {
  return {{"from", from}, {"out", out}, {"to", to}, {"in", in}};
}

class FlowTest : public FlowFixture {};

// The ids 5, 2, 9 are neither ascending nor descending, so an implementation that sorted by id
// would fail here. nodes() keeps the same order, while FindNode looks up by id.
TEST_F(FlowTest, StartRunsEveryStartHookInFileOrder) {
  auto* g =
      Graph("order", {{"nodes",
                       {Node(5, "Test.Recorder", {{"label", "five"}}), Node(2, "Test.Recorder", {{"label", "two"}}),
                        Node(9, "Test.Recorder", {{"label", "nine"}})}}});
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->isRunning());
  g->StartGraph(nullptr, nullptr);
  EXPECT_TRUE(g->isRunning());
  EXPECT_EQ(Trace(), (Lines{"five started", "two started", "nine started"}));
  ASSERT_EQ(g->nodes().size(), 3u);
  EXPECT_EQ(g->nodes()[1]->id(), 2);
  EXPECT_EQ(g->FindNode(9), g->nodes()[2]);
  g->StartGraph(nullptr, nullptr);
  EXPECT_EQ(Trace().size(), 3u) << "starting a running graph does nothing";
}

// The source comes first in the file, so its start hook sends the flow before the recorders' own
// start hooks have run; that is why "c in" precedes "c started". Node 3 is linked before node 2,
// which puts c ahead of b although its id is higher. Nothing writes "answer", so the source reads
// back 0.
TEST_F(FlowTest, OutputsReachConnectedInputsSynchronouslyInConnectionOrder) {
  auto* g =
      Graph("fanout", {{"nodes",
                        {Node(1, "Test.Source"), Node(2, "Test.Recorder", {{"label", "b"}}),
                         Node(3, "Test.Recorder", {{"label", "c"}}), Node(4, "Test.Recorder", {{"label", "d"}})}},
                       {"connections", {Link(1, "Out", 3, "In"), Link(1, "Out", 2, "In"), Link(3, "Out", 4, "In")}}});
  g->StartGraph(nullptr, nullptr);
  // c runs (and passes on to d) before b, all inside the source's call; "Alternative" is unconnected.
  EXPECT_EQ(Trace(),
            (Lines{"source calls", "c in", "d in", "b in", "source got 0", "b started", "c started", "d started"}));
  std::vector<FlowNode*> targets = g->FindNode(1)->OutConnectedNodes();
  EXPECT_EQ(targets, (std::vector<FlowNode*>{g->FindNode(3), g->FindNode(2)}));
  EXPECT_TRUE(g->FindNode(4)->OutConnectedNodes().empty());
}

// The link uses "alt", the id of the port shown as "Alternative". Looking the port up by its shown
// name finds nothing.
TEST_F(FlowTest, ConnectionsNamePortIdsNotNames) {
  auto* g = Graph("ids", {{"nodes", {Node(1, "Test.Source"), Node(2, "Test.Recorder", {{"label", "alt"}})}},
                          {"connections", {Link(1, "alt", 2, "In")}}});
  g->StartGraph(nullptr, nullptr);
  EXPECT_EQ(Trace(), (Lines{"source calls", "alt in", "source got 0", "alt started"}));
  EXPECT_EQ(g->FindNode(1)->FindFlowOutput("alt")->name(), "Alternative");
  EXPECT_EQ(g->FindNode(1)->FindFlowOutput("Alternative"), nullptr);
}

// Handlers take the Flow by value, yet the 7 written by node 3 is read by node 1 after its call
// returns. This works only because copies of a Flow share one set of parameters.
TEST_F(FlowTest, ParameterWrittenDownstreamIsSeenUpstream) {
  auto* g = Graph("params", {{"nodes",
                              {Node(1, "Test.Source"), Node(2, "Test.Recorder", {{"label", "pass"}}),
                               Node(3, "Test.Answer", {{"answer", 7}})}},
                             {"connections", {Link(1, "Out", 2, "In"), Link(2, "Out", 3, "In")}}});
  g->StartGraph(nullptr, nullptr);
  EXPECT_EQ(Trace(), (Lines{"source calls", "pass in", "answer sees source", "source got 7", "pass started"}));
  // Copies share; New starts empty.
  Flow a = Flow::New();
  Flow b = a;
  b.WriteParameter("n", 3);
  b.WriteParameter("name", "text");
  EXPECT_EQ(a.ReadParameter<int>("n"), 3);
  EXPECT_EQ(a.ReadParameter<float>("n"), 3.0f) << "numbers convert";
  EXPECT_EQ(a.ReadParameter<std::string>("name"), "text");
  EXPECT_EQ(a.ReadParameter<int>("never"), 0);
  // A parameter nobody wrote reads as the type's default, so a 0 here means the new flow did not
  // see the 3 held by a and b.
  EXPECT_EQ(Flow::New().ReadParameter<int>("n"), 0);
  EXPECT_FALSE(Flow::New().SharesWith(a));
}

// Node 2 has both a connection and the literal 99 and must read 7 from the connection. Node 3 has
// only a literal. Nodes 4 and 6 have neither and fall back to the variable "Value", while node 5
// names "level" instead, whose 5.0f is converted to the int 5.
TEST_F(FlowTest, ValueInputReadsConnectionElseLiteralElseBlackboard) {
  auto* g =
      Graph("values", {{"nodes",
                        {Node(1, "Test.Constant", {{"number", 7}}), Node(2, "Test.Reader", {{"label", "wired"}}),
                         Node(3, "Test.Reader", {{"label", "literal"}}), Node(4, "Test.Reader", {{"label", "board"}}),
                         Node(5, "Test.Reader", {{"label", "named"}}), Node(6, "Test.Reader", {{"label", "none"}})}},
                       {"connections", {Link(1, "Value", 2, "Index")}},
                       {"values",
                        {{{"node", 2}, {"in", "Index"}, {"value", 99}},
                         {{"node", 3}, {"in", "Index"}, {"value", 3}},
                         {{"node", 5}, {"in", "Index"}, {"variable", "level"}}}}});
  Blackboard bb;
  bb.Set("Value", 11);  // the port's name is the variable by default
  bb.Set("level", 5.0f);
  g->StartGraph(nullptr, &bb);
  EXPECT_EQ(Trace(), (Lines{"wired=7", "literal=3", "board=11", "named=5", "none=11"}));
  // Needed before the second start: a running graph ignores StartGraph, so the empty blackboard
  // would not be picked up.
  g->Stop();
  Trace().clear();
  Blackboard empty;
  g->StartGraph(nullptr, &empty);
  // With no variables set, the blackboard readers give 0, while the wired and literal inputs are
  // unchanged.
  EXPECT_EQ(Trace(), (Lines{"wired=7", "literal=3", "board=0", "named=0", "none=0"}));
}

// Updates and routine ticks are counted apart because pausing affects just the first. Updates go
// 5, 5 while paused, then 7; ticks go 6, 11, 13, and both stand still after Stop.
TEST_F(FlowTest, PauseStopsNodeUpdatesButNotTheirRoutinesAndStopEndsThem) {
  auto* g = Graph("tick", {{"nodes", {Node(1, "Test.Ticker"), Node(2, "Test.Recorder", {{"label", "r"}})}}});
  auto* ticker = g->GetAllNodesOfType<Ticker>().at(0);
  g->StartGraph(nullptr, nullptr);
  Frames(5);
  EXPECT_EQ(ticker->updates, 5);
  EXPECT_EQ(ticker->ticks, 6) << "the routine's first step ran inside StartGraph";
  g->Pause();
  EXPECT_TRUE(g->isPaused());
  Frames(5);
  EXPECT_EQ(ticker->updates, 5);
  EXPECT_EQ(ticker->ticks, 11);
  g->StartGraph(nullptr, nullptr);  // resumes where it stopped: no second start
  Frames(2);
  EXPECT_EQ(ticker->updates, 7);
  // Resuming goes through the same StartGraph call as a first start, so the count shows that the
  // start hook was not run again.
  EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "r started"), 1);
  EXPECT_EQ(Trace().back(), "r unpaused");
  bool finished = false, success = false;
  // The argument given to Stop is what the callback receives, so false must arrive as false. Both
  // flags are needed, since success alone would also be false if the callback never ran.
  g->onFinish.Add([&](bool ok) {
    finished = true;
    success = ok;
  });
  g->Stop(false);
  EXPECT_FALSE(ticker->routine.IsRunning());
  EXPECT_TRUE(finished);
  EXPECT_FALSE(success);
  EXPECT_EQ(Trace().back(), "r stopped");
  Frames(3);
  EXPECT_EQ(ticker->updates, 7);
  EXPECT_EQ(ticker->ticks, 13);
}

// Nodes get their updates and routines through a separate game object. Destroying it kills the
// running routine for good, but the graph itself keeps running and gets updates again from a
// replacement object.
TEST_F(FlowTest, UpdaterIsMadeOnDemandAndItsDestructionEndsRoutines) {
  auto* g = Graph("updater", {{"nodes", {Node(1, "Test.Ticker")}}});
  auto* ticker = g->GetAllNodesOfType<Ticker>().at(0);
  g->StartGraph(nullptr, nullptr);
  // Find is asked before FlowUpdater::Object(), so the object it returns was already there and was
  // not made by the check itself.
  GameObject* updater = GameObject::Find("[FlowGraphUpdater]");
  ASSERT_NE(updater, nullptr);
  EXPECT_EQ(&FlowUpdater::Object(), updater);
  EXPECT_EQ(updater->scene().handle, engine().Scenes().DontDestroyHandle());
  Object::Destroy(updater);
  Frames(1);
  EXPECT_FALSE(ticker->routine.IsRunning());
  Frames(3);
  GameObject* again = GameObject::Find("[FlowGraphUpdater]");
  ASSERT_NE(again, nullptr) << "made again for the graph that still runs";
  // Taken after the replacement exists, because the exact number of updates around the destruction
  // is not what is tested; from here on there must be one per frame.
  int before = ticker->updates;
  Frames(2);
  EXPECT_EQ(ticker->updates, before + 2);
  // The routine that died is not restarted, so a new one is started by hand to show that the
  // replacement object can carry routines.
  RoutineHandle h = ticker->StartRoutine(ticker->Tick());
  EXPECT_TRUE(h.IsRunning());
}

// An asset serves as a template: each owner runs its own copy, and neither running nor changing a
// copy may reach the asset or the other owner. Here a runs 4 frames and is paused for 2, so its
// ticker stands at 4 while b's reaches 6, and the 10 written to a's waves leaves b and the asset
// at 3.
TEST_F(FlowTest, TwoOwnersOfOneAssetEachGetFreshGraphState) {
  auto* asset =
      Graph<TestGraph>("owned", {{"type", "Test.Graph"},
                                 {"fields", {{"waves", 3}}},
                                 {"nodes", {Node(1, "Test.Ticker"), Node(2, "Test.Answer", {{"answer", 5}})}}});
  ASSERT_NE(asset, nullptr);
  auto* a = Spawn<TestOwner>("A");
  auto* b = Spawn<TestOwner>("B");
  a->StartBehaviour(asset);
  b->StartBehaviour(asset);
  ASSERT_NE(a->graph(), nullptr);
  EXPECT_NE(a->graph(), b->graph());
  EXPECT_NE(a->graph(), asset);
  EXPECT_EQ(a->graph()->agent(), a);
  EXPECT_EQ(a->graph()->blackboard(), &a->blackboard());
  EXPECT_EQ(a->graph()->waves, 3) << "authored graph fields are copied";
  a->graph()->waves = 10;
  Frames(4);
  a->PauseBehaviour();
  Frames(2);
  auto* ta = a->graph()->GetAllNodesOfType<Ticker>().at(0);
  auto* tb = b->graph()->GetAllNodesOfType<Ticker>().at(0);
  // ta points into a's current copy, so it has to be read before a is started again below, which
  // replaces that copy.
  EXPECT_EQ(ta->updates, 4);
  EXPECT_EQ(tb->updates, 6);
  EXPECT_EQ(b->graph()->waves, 3);
  EXPECT_EQ(asset->waves, 3);
  EXPECT_EQ(asset->GetAllNodesOfType<Ticker>().at(0)->updates, 0);
  EXPECT_EQ(b->graph()->GetAllNodesOfType<Answer>().at(0)->answer, 5) << "authored node fields are copied";
  // Starting the asset again gives a new copy with fresh state.
  TestGraph* first = a->graph();
  a->StartBehaviour(asset);
  // The earlier graph's pointer is only compared here, not followed, because a no longer runs that
  // copy.
  EXPECT_NE(a->graph(), first);
  EXPECT_EQ(a->graph()->waves, 3);
  Frames(1);
  EXPECT_EQ(a->graph()->GetAllNodesOfType<Ticker>().at(0)->updates, 1);
  // Destroying an owner stops its graph and its routines.
  RoutineHandle routine = tb->routine;
  // The routine handle was copied out of the node first, so the check after the frame does not
  // have to go through tb, whose owner is gone by then.
  Object::Destroy(b->gameObject().GetComponent<TestOwner>());
  Frames(1);
  EXPECT_FALSE(routine.IsRunning());
}

// Both the graph and the variables come from the scene file, so StartBehaviour is called without
// an asset. The reader's input is bound to "level", which makes the line "r=4" proof that the
// authored blackboard was in place before the start hooks ran.
TEST_F(FlowTest, OwnerStartsItsAuthoredAssetAndBlackboard) {
  Graph<TestGraph>("authored", {{"type", "Test.Graph"},
                                {"nodes", {Node(1, "Test.Reader", {{"label", "r"}})}},
                                {"values", {{{"node", 1}, {"in", "Index"}, {"variable", "level"}}}}});
  LoadTestScene("owner_scene", json::parse(R"({"format": "zolt-scene/1", "objects": [
      {"id": 1, "name": "Runtime", "components": [
        {"id": 2, "type": "Test.Owner", "fields": {
          "graphAsset": {"$asset": "graphs/authored"}, "variables": {"level": 4, "name": "x"}}}]}]})"));
  auto* owner = Object::FindObjectOfType<TestOwner>();
  ASSERT_NE(owner, nullptr);
  owner->StartBehaviour();
  EXPECT_EQ(Trace(), (Lines{"r=4"}));
  EXPECT_TRUE(owner->isRunning());
  EXPECT_EQ(owner->blackboard().Get<std::string>("name"), "x");
}

// Event nodes are run from outside with ExecuteNode, which hands them the graph's agent and
// blackboard along with the sender given by the caller. The expected line therefore combines three
// sources: Spawner from the argument, Hero from the owner's object and 2 from its blackboard.
TEST_F(FlowTest, ExecuteNodeRunsEventNodesWithTheAgentAndBlackboard) {
  auto* asset = Graph<TestGraph>(
      "events",
      {{"type", "Test.Graph"}, {"nodes", {Node(1, "Test.Launch"), Node(2, "Test.Recorder"), Node(3, "Test.Launch")}}});
  auto* owner = Spawn<TestOwner>("Hero");
  owner->blackboard().Set("level", 2);
  owner->StartBehaviour(asset);
  GameObject* sender = SpawnObject("Spawner");
  // The nodes must come from the owner's graph, not from the asset, because the owner runs a copy.
  for (auto* node : owner->graph()->GetAllNodesOfType<Launch>())
    EXPECT_EQ(owner->graph()->ExecuteNode(*node, sender), Status::Success);
  EXPECT_EQ(Trace().back(), "launch by Spawner for Hero level 2");
  EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "launch by Spawner for Hero level 2"), 2);
  // The lookup matches base types too: asking for EventNode finds both Launch nodes and leaves out
  // the recorder.
  EXPECT_EQ(owner->graph()->GetAllNodesOfType<EventNode>().size(), 2u);
  // Node 2 is a Recorder, which belongs to the graph but is not an event node.
  EXPECT_THROW(owner->graph()->ExecuteNode(*owner->graph()->FindNode(2)), std::runtime_error);
  // This node has the right type and the same id as one in the running copy, but it belongs to the
  // asset, so matching by id alone would not be enough.
  EXPECT_THROW(owner->graph()->ExecuteNode(*asset->FindNode(1)), std::runtime_error) << "a node of another graph";
}

// Switch names its outputs after the case values but gives them their index as id, so connections
// survive a change of values. The graph is not started; ports and connections are usable straight
// after loading.
TEST_F(FlowTest, RebuildPortsRebindsConnectionsById) {
  auto* g = Graph("switch",
                  {{"nodes",
                    {Node(1, "Test.Switch", {{"cases", {0, 2, 4}}}), Node(2, "Test.Recorder", {{"label", "first"}}),
                     Node(3, "Test.Recorder", {{"label", "second"}}), Node(4, "Test.Recorder", {{"label", "third"}})}},
                   {"connections", {Link(1, "0", 2, "In"), Link(1, "1", 3, "In"), Link(1, "2", 4, "In")}}});
  auto* sw = static_cast<Switch*>(g->FindNode(1));
  EXPECT_EQ(sw->FindFlowOutput("1")->name(), "2");
  // Two cases leave only the ids 0 and 1, so the connection from output 2 to node 4 has nothing to
  // attach to.
  sw->cases = {5, 6};
  sw->RebuildPorts();
  EXPECT_EQ(sw->FindFlowOutput("1")->name(), "6");
  EXPECT_EQ(sw->FindFlowOutput("2"), nullptr);
  EXPECT_TRUE(log().ContainsSubstring("node 1 (Test.Switch) has no output 2")) << "the lost connection is reported";
  EXPECT_EQ(sw->OutConnectedNodes(), (std::vector<FlowNode*>{g->FindNode(2), g->FindNode(3)}));
  // The output with id 2 exists again, and the connection lost by the previous rebuild comes back
  // without being authored anew. Picking 2 therefore reaches node 4, which writes "third in".
  sw->cases = {5, 6, 7};
  sw->RebuildPorts();
  Flow f = Flow::New();
  f.WriteParameter("pick", 2);
  sw->FindFlowInput("In")->Invoke(f);
  EXPECT_EQ(Trace(), (Lines{"third in"}));
  EXPECT_EQ(sw->OutConnectedNodes().size(), 3u);
}

// ---- load errors ----

struct BadGraph {
  // Also used as the end of the asset path and as the label in failure output, so it has to be
  // unique among the cases.
  const char* name;
  json doc;
  // Pieces of text that must all occur in the error message, beside the file's path.
  std::vector<std::string> mentions;
};

TEST_F(FlowTest, BadGraphFilesFailWithFileNodeAndNameAndKeepNothing) {
  // Put first in every case, so that a countable node precedes whatever is wrong in the document
  // and a leftover would show up in Live().
  const json counted = Node(1, "Test.Counted");
  // Each document has a single mistake. Some are less obvious: "kind_mismatch" links a value
  // output to a flow input, "type_mismatch" links a string output to an int input, and
  // "unknown_value_port" uses the shown name "Value" of a port whose id is "Index".
  const BadGraph cases[] = {
      {"unknown_type", {{"nodes", {counted, Node(7, "Test.Bogus")}}}, {"id 7", "Test.Bogus"}},
      {"unknown_in",
       {{"nodes", {counted, Node(2, "Test.Source")}}, {"connections", {Link(2, "Out", 1, "Nope")}}},
       {"node 1", "Test.Counted", "Nope"}},
      {"unknown_out",
       {{"nodes", {counted, Node(2, "Test.Source")}}, {"connections", {Link(2, "Gone", 1, "In")}}},
       {"node 2", "Test.Source", "Gone"}},
      {"missing_node", {{"nodes", {counted}}, {"connections", {Link(1, "Out", 8, "In")}}}, {"id 8"}},
      {"kind_mismatch",
       {{"nodes", {counted, Node(2, "Test.Constant")}}, {"connections", {Link(2, "Value", 1, "In")}}},
       {"node 1", "In"}},
      {"type_mismatch",
       {{"nodes", {counted, Node(2, "Test.Constant"), Node(3, "Test.Reader")}},
        {"connections", {Link(2, "Text", 3, "Index")}}},
       {"node 3", "Index", "Text"}},
      {"bad_literal",
       {{"nodes", {counted, Node(3, "Test.Reader")}}, {"values", {{{"node", 3}, {"in", "Index"}, {"value", "three"}}}}},
       {"node 3", "Index"}},
      {"unknown_value_port",
       {{"nodes", {counted, Node(3, "Test.Reader")}}, {"values", {{{"node", 3}, {"in", "Value"}, {"value", 1}}}}},
       {"node 3", "Value"}},
      {"duplicate_id", {{"nodes", {counted, Node(1, "Test.Recorder")}}}, {"id 1", "duplicate"}},
      {"bad_fields", {{"nodes", {counted, Node(4, "Test.Answer", {{"answer", "many"}})}}}, {"id 4", "answer"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = c.doc;
    doc["format"] = "zolt-asset/1";
    doc["type"] = "engine.FlowGraph";
    std::string path = std::string("graphs/bad_") + c.name;
    AddAsset(path, doc);
    try {
      engine().Assets().Load(path);
      // Adds a failure without leaving the test, so the checks below and the remaining cases still
      // run.
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      std::string what = e.what();
      // The path is passed to Load without an extension, but the message has to name the file with
      // ".json".
      EXPECT_NE(what.find(path + ".json"), std::string::npos) << what;
      for (const auto& m : c.mentions) EXPECT_NE(what.find(m), std::string::npos) << m << " in " << what;
    }
    EXPECT_EQ(Counted::Live(), 0) << "no node of the failed file is kept";
    EXPECT_THROW(engine().Assets().Load(path), AssetError) << "a failed file is not cached half-built";
  }
  // Frames are run because a node wrongly left behind could still act later, after the load had
  // already failed.
  Frames(2);
  EXPECT_TRUE(Trace().empty()) << "no hook of a failed graph ever ran";
}

struct Throwing : FlowNode {
  ENGINE_TYPE(Throwing, FlowNode, "Test.Throwing")
 public:
  // A runtime_error carries text, which lets the test look for this message in the log.
  void OnGraphStarted() override { throw std::runtime_error("node failed to start"); }
};

// The throwing node is first in the file, so "after started" can appear only if the start loop
// goes on past the exception. StartGraph itself must not let it through, or the test would end
// there.
TEST_F(FlowTest, NodeHookExceptionsAreLoggedAndOthersStillRun) {
  // Registered here because the shared fixture does not know this type, and the graph could not be
  // loaded without it.
  Engine::Types().Register<Throwing>();
  auto* g = Graph("throws", {{"nodes", {Node(1, "Test.Throwing"), Node(2, "Test.Recorder", {{"label", "after"}})}}});
  g->StartGraph(nullptr, nullptr);
  EXPECT_TRUE(log().ContainsSubstring("node failed to start"));
  EXPECT_EQ(Trace(), (Lines{"after started"}));
}

}  // namespace
