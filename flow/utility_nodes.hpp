#pragma once
// Small flow-control nodes the location graphs use as glue; each acts within the call of its input.
//  - BrunchLaunch re-opens UI input and continues on "First Launch" (nothing takes "Normal Launch").
//  - SwitchIntCustom fires the output of every case equal to its "Value" input, in list order, else "Default".
//  - GoToComposition switches the UI to its composition, then fires "Out".
#include <vector>

#include "data/screen_type.hpp"
#include "engine/flow/node.hpp"

namespace Zolt::RuntimeFlow {

class BrunchLaunch : public engine::FlowNode {
  ENGINE_TYPE(BrunchLaunch, engine::FlowNode, "Zolt.RuntimeFlow.BrunchLaunch")

 public:
  void RegisterPorts() override;

 private:
  engine::FlowOutput* _firstLaunch = nullptr;
  engine::FlowOutput* _normalLaunch = nullptr;
};

class SwitchIntCustom : public engine::FlowNode {
  ENGINE_TYPE(SwitchIntCustom, engine::FlowNode, "Zolt.RuntimeFlow.SwitchIntCustom")

 public:
  // The case values; the outputs follow the list as it was when the ports were built.
  std::vector<int> intCases;
  ENGINE_FIELDS(intCases)

  void RegisterPorts() override;

 private:
  engine::ValueInput<int>* _value = nullptr;
  std::vector<engine::FlowOutput*> _cases;
  std::vector<int> _builtCases;
  engine::FlowOutput* _default = nullptr;
};

class GoToComposition : public engine::FlowNode {
  ENGINE_TYPE(GoToComposition, engine::FlowNode, "Zolt.RuntimeFlow.GoToComposition")

 public:
  Zolt::UI::Composition composition = Zolt::UI::Composition::NONE;
  ENGINE_FIELDS(composition)

  void RegisterPorts() override;

 private:
  engine::FlowOutput* _out = nullptr;
};

}  // namespace Zolt::RuntimeFlow
