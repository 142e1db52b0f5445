/*
 * Declares the call that enters the enemy types into a registry.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterEnemiesTypes(engine::TypeRegistry& registry);
