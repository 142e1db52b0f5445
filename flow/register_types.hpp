/*
 * Declares the single call that registers the flow's types.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterFlowTypes(engine::TypeRegistry& registry);
