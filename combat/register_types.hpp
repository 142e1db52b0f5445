/*
 * Declares the call that enters the combat types into a registry.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterCombatTypes(engine::TypeRegistry& registry);
