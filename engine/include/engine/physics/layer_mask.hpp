#pragma once
// The 32 named object layers, shared by physics (collision matrix, query masks) and rendering (camera culling).
// Names come from project.json "layers"; a layer without a name exists but cannot be found by name.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

struct LayerMask {
  uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t bits) : value(bits) {}  // NOLINT: masks convert to and from plain bits
  constexpr operator uint32_t() const { return value; }

  static constexpr LayerMask Everything() { return LayerMask(0xffffffffu); }
  static constexpr LayerMask Nothing() { return LayerMask(0u); }
  static constexpr LayerMask Of(int layer) {
    return (layer >= 0 && layer < 32) ? LayerMask(1u << layer) : LayerMask(0u);
  }
  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }

  // -1 for an unknown or empty name.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // Unknown names add nothing.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  static LayerMask GetMask(const std::vector<std::string>& names);
};

// Authored masks are an integer, or a list of layer names (["Ground", "Wall"]) for readable assets.
void EngineWrite(json& j, const LayerMask& mask, WriteContext& ctx);
void EngineRead(const json& j, LayerMask& mask, ReadContext& ctx);

}  // namespace engine
