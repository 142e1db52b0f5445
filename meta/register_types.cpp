#include "meta/register_types.hpp"

#include "engine/serial/serial.hpp"

void RegisterMetaTypes(engine::TypeRegistry& r) { (void)r; }
