/*
 * Declares the one call that registers the fx types.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterFxTypes(engine::TypeRegistry& registry);
