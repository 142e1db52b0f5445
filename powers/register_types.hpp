/*
 * Declares one function that works on the caller's type registry.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterPowersTypes(engine::TypeRegistry& registry);
