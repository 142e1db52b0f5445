#pragma once
// Render assets accept their members at the top level of the document or under "fields".
#include "engine/serial/serial.hpp"

namespace engine::render_detail {

inline const json& AssetBody(const json& doc) {
  auto it = doc.find("fields");
  return it != doc.end() && it->is_object() ? *it : doc;
}

}  // namespace engine::render_detail
