#pragma once
// What the HUD announcer flies over the fight. Power assets author it (the combo milestones' praise) and the HUD
// shows it, so the record sits below both.
#include <string>

#include "engine/serial/context.hpp"
#include "engine/ui/text.hpp"

namespace Zolt::UI {

struct AnnouncerInfo {
  std::string text;
  engine::VertexGradient gradient;
  ENGINE_STRUCT_FIELDS(text, gradient)
};

}  // namespace Zolt::UI
