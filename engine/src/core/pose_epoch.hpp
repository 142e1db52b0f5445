#pragma once
// Bumped with every transform's pose version: a reader that finds it unchanged knows that no pose changed anywhere.
#include <cstdint>

namespace engine::detail {
inline uint64_t poseEpoch = 0;
// Bumped whenever a transform's local scale or parent changes: a reader that finds it unchanged knows that every
// lossyScale is what it was.
inline uint64_t scaleEpoch = 0;
}  // namespace engine::detail
