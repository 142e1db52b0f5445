/*
 * Declares the one call that registers the UI's classes.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterUiTypes(engine::TypeRegistry& registry);
