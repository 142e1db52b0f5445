/*
 * Enters the flow graph types and the behaviour that updates them in the registry the caller
 * passes in.
 */
#include "engine/core/type_info.hpp"
#include "engine/flow/flow.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

void Register_flow_Types(TypeRegistry& r) {
  r.Register<FlowGraph>();
  r.Register<FlowNode>();
  r.Register<EventNode>();
  r.Register<GraphOwnerBase>();
  r.Register<FlowUpdaterBehaviour>();
}

}  // namespace engine
