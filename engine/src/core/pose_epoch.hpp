#pragma once
// Bumped with every transform's pose version: a reader that finds it unchanged knows that no pose changed anywhere.
#include <cstdint>

namespace engine::detail {
inline uint64_t poseEpoch = 0;
}  // namespace engine::detail
