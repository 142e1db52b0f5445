/*
 * Registers the two foundation components, TimeManager and GameManager, with the type registry.
 */
#include "foundation/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "foundation/time_manager.hpp"
#include "foundation/utilities.hpp"

void RegisterFoundationTypes(engine::TypeRegistry& registry) {
  registry.Register<TimeManager>();
  registry.Register<GameManager>();
}
