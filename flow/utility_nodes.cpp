/*
 * Builds the ports of three small graph nodes. RegisterPorts keeps the output pointers in members,
 * and the input lambdas reach them through this, so a node must register before a flow enters it.
 */
#include "flow/utility_nodes.hpp"

#include <string>

#include "engine/serial/serial.hpp"
#include "flow/level_hud.hpp"

namespace Zolt::RuntimeFlow {

void BrunchLaunch::RegisterPorts() {
  _firstLaunch = &AddFlowOutput("First Launch");
  _normalLaunch = &AddFlowOutput("Normal Launch");
  AddFlowInput("In", [this](engine::Flow f) {
    LevelHud::InputAllowed.Invoke(true);
    _firstLaunch->Call(f);
  });
}

void SwitchIntCustom::RegisterPorts() {
  _value = &AddValueInput<int>("Value", "Index");
  // Emptied first so that registering again keeps _cases[i] paired with _builtCases[i].
  _cases.clear();
  _builtCases = intCases;
  // The list position goes in as the second argument, so repeated values still differ: {7, 7}
  // gives "7"/"0" and "7"/"1".
  for (size_t i = 0; i < _builtCases.size(); ++i)
    _cases.push_back(&AddFlowOutput(std::to_string(_builtCases[i]), std::to_string(i)));
  _default = &AddFlowOutput("Default");
  AddFlowInput("In", [this](engine::Flow f) {
    const int value = _value->value();
    bool matched = false;
    for (size_t i = 0; i < _builtCases.size(); ++i)
      if (_builtCases[i] == value) {
        matched = true;
        _cases[i]->Call(f);
      }
    if (!matched) _default->Call(f);
  });
}

void GoToComposition::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow f) {
    LevelHud::CompositionWanted.Invoke(composition);
    _out->Call(f);
  });
}

}  // namespace Zolt::RuntimeFlow
