/*
 * Declares the call that registers the data layer's types.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterDataTypes(engine::TypeRegistry& registry);
