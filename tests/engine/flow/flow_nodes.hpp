#pragma once
// Node and graph types shared by the flow tests.
#include <string>
#include <vector>

#include "engine/flow/flow.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

namespace flowtest {

using namespace engine;

// Every hook and handler writes a line here.
inline std::vector<std::string>& Trace() {
  static std::vector<std::string> t;
  return t;
}

// Records its hooks; "In" records and passes the flow on to "Out". "Alternative" (id "alt") is never called by
// the node itself.
class Recorder : public FlowNode {
  ENGINE_TYPE(Recorder, FlowNode, "Test.Recorder")
 public:
  std::string label;
  ENGINE_FIELDS(label)
  void RegisterPorts() override {
    out_ = &AddFlowOutput("Out");
    alt_ = &AddFlowOutput("Alternative", "alt");
    AddFlowInput("In", [this](Flow f) {
      Trace().push_back(label + " in");
      out_->Call(f);
    });
  }
  void OnGraphStarted() override { Trace().push_back(label + " started"); }
  void OnGraphStoped() override { Trace().push_back(label + " stopped"); }
  void OnGraphPaused() override { Trace().push_back(label + " paused"); }
  void OnGraphUnpaused() override { Trace().push_back(label + " unpaused"); }
  FlowOutput* out_ = nullptr;
  FlowOutput* alt_ = nullptr;
};

// On start: sends a new flow through "Out" and "Alternative", then records what came back in it.
class Source : public FlowNode {
  ENGINE_TYPE(Source, FlowNode, "Test.Source")
 public:
  void RegisterPorts() override {
    out_ = &AddFlowOutput("Out");
    alt_ = &AddFlowOutput("Alternative", "alt");
  }
  void OnGraphStarted() override {
    Flow f = Flow::New();
    f.WriteParameter("from", std::string("source"));
    Trace().push_back("source calls");
    out_->Call(f);
    alt_->Call(f);
    Trace().push_back("source got " + std::to_string(f.ReadParameter<int>("answer")));
  }
  FlowOutput* out_ = nullptr;
  FlowOutput* alt_ = nullptr;
};

// Writes "answer" into the flow it receives.
class Answer : public FlowNode {
  ENGINE_TYPE(Answer, FlowNode, "Test.Answer")
 public:
  int answer = 42;
  ENGINE_FIELDS(answer)
  void RegisterPorts() override {
    AddFlowInput("In", [this](Flow f) {
      Trace().push_back("answer sees " + f.ReadParameter<std::string>("from"));
      f.WriteParameter("answer", answer);
    });
  }
};

class Constant : public FlowNode {
  ENGINE_TYPE(Constant, FlowNode, "Test.Constant")
 public:
  int number = 0;
  ENGINE_FIELDS(number)
  void RegisterPorts() override {
    AddValueOutput<int>("Value", [this] { return number; });
    AddValueOutput<std::string>("Text", [this] { return std::to_string(number); });
  }
};

// Value input shown as "Value" with the id "Index".
class Reader : public FlowNode {
  ENGINE_TYPE(Reader, FlowNode, "Test.Reader")
 public:
  std::string label;
  ENGINE_FIELDS(label)
  void RegisterPorts() override { index_ = &AddValueInput<int>("Value", "Index"); }
  void OnGraphStarted() override { Trace().push_back(label + "=" + std::to_string(index_->value())); }
  ValueInput<int>* index_ = nullptr;
};

// Counts its updates and, from start, a routine's frames.
class Ticker : public FlowNode {
  ENGINE_TYPE(Ticker, FlowNode, "Test.Ticker")
 public:
  int updates = 0, ticks = 0;
  RoutineHandle routine;
  void OnGraphStarted() override { routine = StartRoutine(Tick()); }
  void OnGraphUpdate() override { ++updates; }
  Routine Tick() {
    for (;;) {
      ++ticks;
      co_await Wait::NextFrame();
    }
  }
};

// Outputs named after the case values, ids "0", "1", ... (the port names change, the ids stay).
class Switch : public FlowNode {
  ENGINE_TYPE(Switch, FlowNode, "Test.Switch")
 public:
  std::vector<int> cases;
  ENGINE_FIELDS(cases)
  void RegisterPorts() override {
    for (size_t i = 0; i < cases.size(); ++i) AddFlowOutput(std::to_string(cases[i]), std::to_string(i));
    AddFlowInput("In", [this](Flow f) {
      int pick = f.ReadParameter<int>("pick");
      if (pick >= 0 && pick < static_cast<int>(flowOutputs().size())) flowOutputs()[pick]->Call(f);
    });
  }
};

class Launch : public EventNode {
  ENGINE_TYPE(Launch, EventNode, "Test.Launch")
 public:
  Status Execute(Component* agent, Blackboard* bb, Object* sender) override {
    Trace().push_back("launch by " + (sender ? sender->Name() : std::string("nobody")) + " for " +
                      (agent ? agent->gameObject().Name() : std::string("no agent")) + " level " +
                      std::to_string(bb ? bb->Get<int>("level") : -1));
    return Status::Success;
  }
};

// Counts live instances, to show that a failed load keeps none.
class Counted : public FlowNode {
  ENGINE_TYPE(Counted, FlowNode, "Test.Counted")
 public:
  static int& Live() {
    static int n = 0;
    return n;
  }
  Counted() { ++Live(); }
  ~Counted() override { --Live(); }
  void RegisterPorts() override {
    AddFlowInput("In", [](Flow) {});
  }
  void OnGraphStarted() override { Trace().push_back("counted started"); }
};

// A graph class with state of its own.
class TestGraph : public FlowGraph {
  ENGINE_TYPE(TestGraph, FlowGraph, "Test.Graph")
 public:
  int waves = 0;
  ENGINE_FIELDS(waves)
};

class TestOwner : public GraphOwner<TestGraph> {
  ENGINE_TYPE(TestOwner, GraphOwner<TestGraph>, "Test.Owner")
};

class FlowFixture : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    auto& r = Engine::Types();
    r.Register<Recorder>();
    r.Register<Source>();
    r.Register<Answer>();
    r.Register<Constant>();
    r.Register<Reader>();
    r.Register<Ticker>();
    r.Register<Switch>();
    r.Register<Launch>();
    r.Register<Counted>();
    r.Register<TestGraph>();
    r.Register<TestOwner>();
    Trace().clear();
  }
  // Registers a graph document at graphs/<name> and loads it.
  template <class G = FlowGraph>
  G* Graph(const std::string& name, json doc) {
    doc["format"] = "zolt-asset/1";
    if (!doc.contains("type")) doc["type"] = "engine.FlowGraph";
    AddAsset("graphs/" + name, doc);
    return engine().Assets().Load<G>("graphs/" + name);
  }
};

}  // namespace flowtest
