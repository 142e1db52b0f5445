/*
 * Declares the call that enters the service types in a registry.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterServicesTypes(engine::TypeRegistry& registry);
