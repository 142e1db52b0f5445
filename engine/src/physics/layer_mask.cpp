/*
 * Translates between layer names, numbers and bit masks using the current project's settings, and
 * stores masks as JSON.
 */
#include "engine/physics/layer_mask.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

namespace {
// With no current engine, lookups use default settings, built on first use and then kept.
const ProjectSettings& Settings() {
  if (Engine* e = Engine::CurrentOrNull()) return e->Project();
  static const ProjectSettings defaults = ProjectSettings::Defaults();
  return defaults;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  return Settings().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) { return Settings().LayerToName(layer); }

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask m;
  for (auto n : names) m.value |= Of(NameToLayer(n)).value;
  return m;
}

LayerMask LayerMask::GetMask(const std::vector<std::string>& names) {
  LayerMask m;
  for (const auto& n : names) m.value |= Of(NameToLayer(n)).value;
  return m;
}

// Writes the number even if the mask was read from a list of names.
void EngineWrite(json& j, const LayerMask& mask, WriteContext&) { j = mask.value; }

void EngineRead(const json& j, LayerMask& mask, ReadContext& ctx) {
  if (j.is_number_integer()) {
    // -1 (every bit) is how editors often store "Everything".
    mask.value = static_cast<uint32_t>(j.get<int64_t>());
    return;
  }
  if (!j.is_array()) detail::ThrowMismatch(ctx, "layer mask (integer or list of layer names)", j);
  // Collected locally, so an unknown name throws before the caller's mask has changed.
  LayerMask m;
  for (const auto& name : j) {
    if (!name.is_string()) detail::ThrowMismatch(ctx, "layer name", name);
    int layer = LayerMask::NameToLayer(name.get<std::string>());
    if (layer < 0) throw SerializationError(ctx.file + ": " + ctx.path + ": unknown layer " + name.dump());
    // Layers 3 and 5 contribute 8 and 32; a repeated name changes nothing.
    m.value |= 1u << layer;
  }
  mask = m;
}

}  // namespace engine
