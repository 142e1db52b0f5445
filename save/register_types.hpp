/*
 * Declares the call that enters the save types into a type registry.
 */
#pragma once
#include "engine/core/type_info.hpp"

void RegisterSaveTypes(engine::TypeRegistry& registry);
