/*
 * Declares the start-up call for meta types and purchase grants.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterMetaTypes(engine::TypeRegistry& registry);
