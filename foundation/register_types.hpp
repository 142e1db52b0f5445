/*
 * Declares the call that adds the foundation's components to a type registry.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterFoundationTypes(engine::TypeRegistry& registry);
