#pragma once
// Small asset documents the game tests write, without the fight kit's headers.
#include <string>

#include "engine/serial/serial.hpp"

namespace kit {

using engine::json;

json Asset(const char* type, json fields);
json AssetRef(const std::string& path);
// A template of one object carrying one component of that type.
json Scene(const char* name, const char* type, json fields = json::object());

}  // namespace kit
