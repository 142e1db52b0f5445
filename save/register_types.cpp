/*
 * Adds the BootStrapper and Inventory types to the registry that the caller passes in.
 */
#include "save/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "save/bootstrapper.hpp"
#include "save/inventory.hpp"

void RegisterSaveTypes(engine::TypeRegistry& registry) {
  registry.Register<BootStrapper>();
  registry.Register<Inventory>();
}
