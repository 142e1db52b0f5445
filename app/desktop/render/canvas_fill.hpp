#pragma once
// The part of a filled image that shows, in its rect's normalised space (0..1 on both axes, origin bottom left).
// Radial fills sweep angles of that normalised square, so half of a radial fill always reaches the far corner.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/ui/graphic.hpp"

namespace zolt::desktop {

// Triangles, three points each; empty when nothing shows.
std::vector<engine::Vec2> FillTriangles(engine::FillMethod method, int origin, float amount, bool clockwise);

}  // namespace zolt::desktop
