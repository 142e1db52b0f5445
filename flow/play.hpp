#pragma once
// The level graph's play event: Runtime::Play executes it and the graph continues from "Out" into the end of the
// lobby and the level script.
#include "engine/flow/node.hpp"

namespace Zolt::RuntimeFlow {

class Play : public engine::EventNode {
  ENGINE_TYPE(Play, engine::EventNode, "Zolt.RuntimeFlow.Play")

 public:
  void RegisterPorts() override { _out = &AddFlowOutput("Out"); }
  engine::Status Execute(engine::Component*, engine::Blackboard*, engine::Object*) override {
    _out->Call(engine::Flow::New());
    return engine::Status::Success;
  }

 private:
  engine::FlowOutput* _out = nullptr;
};

}  // namespace Zolt::RuntimeFlow
