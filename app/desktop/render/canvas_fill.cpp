#include "render/canvas_fill.hpp"

#include <algorithm>
#include <cmath>

namespace zolt::desktop {

namespace {

using engine::Vec2;

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;

void Quad(std::vector<Vec2>& out, float x0, float y0, float x1, float y1) {
  out.insert(out.end(), {{x0, y0}, {x0, y1}, {x1, y1}, {x0, y0}, {x1, y1}, {x1, y0}});
}

// Where a ray from c (inside the unit square or on its edge) at angle a leaves the square.
Vec2 Exit(Vec2 c, float a) {
  Vec2 d(std::cos(a), std::sin(a));
  float t = 1e9f;
  if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
  if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
  Vec2 p = c + d * t;
  return {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
}

// A fan from c starting at angle a0 and turning by sweep (negative: clockwise), cut by the square's edges.
void Fan(std::vector<Vec2>& out, Vec2 c, float a0, float sweep) {
  const float span = std::abs(sweep);
  const float dir = sweep < 0 ? -1.0f : 1.0f;
  std::vector<std::pair<float, Vec2>> rim;  // angle turned from a0, point
  rim.emplace_back(0.0f, Exit(c, a0));
  for (Vec2 corner : {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)}) {
    Vec2 d = corner - c;
    if (glm::length(d) < 1e-6f) continue;
    float turned = std::fmod((std::atan2(d.y, d.x) - a0) * dir, kTwoPi);
    if (turned < 0) turned += kTwoPi;
    // Corners on the fan's first or last ray are already its rim points.
    if (turned > 1e-4f && turned < span - 1e-4f) rim.emplace_back(turned, corner);
  }
  rim.emplace_back(span, Exit(c, a0 + sweep));
  std::sort(rim.begin() + 1, rim.end() - 1, [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i + 1 < rim.size(); ++i) out.insert(out.end(), {c, rim[i].second, rim[i + 1].second});
}

}  // namespace

std::vector<Vec2> FillTriangles(engine::FillMethod method, int origin, float amount, bool clockwise) {
  using engine::FillMethod;
  std::vector<Vec2> out;
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0) return out;
  if (amount >= 1) {
    Quad(out, 0, 0, 1, 1);
    return out;
  }
  const float turn = clockwise ? -1.0f : 1.0f;
  switch (method) {
    case FillMethod::Horizontal:  // origin 0 left, 1 right
      origin == 1 ? Quad(out, 1 - amount, 0, 1, 1) : Quad(out, 0, 0, amount, 1);
      break;
    case FillMethod::Vertical:  // origin 0 bottom, 1 top
      origin == 1 ? Quad(out, 0, 1 - amount, 1, 1) : Quad(out, 0, 0, 1, amount);
      break;
    case FillMethod::Radial90: {
      // Origins: bottom left, top left, top right, bottom right; the quarter between the corner's two edges.
      static const Vec2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      int o = ((origin % 4) + 4) % 4;
      float cw = kPi / 2 - o * kPi / 2;  // the clockwise sweep starts on the edge going up from bottom left
      float a0 = clockwise ? cw : cw - kPi / 2;
      Fan(out, centres[o], a0, turn * amount * kPi / 2);
      break;
    }
    case FillMethod::Radial180: {
      // Origins: bottom, left, top, right; the half turn about that edge's middle.
      static const Vec2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      static const float inward[4] = {kPi / 2, 0, -kPi / 2, kPi};
      int o = ((origin % 4) + 4) % 4;
      float a0 = inward[o] + (clockwise ? kPi / 2 : -kPi / 2);
      Fan(out, centres[o], a0, turn * amount * kPi);
      break;
    }
    case FillMethod::Radial360: {
      // Origins: bottom, right, top, left; the sweep starts from the centre towards that edge.
      static const float start[4] = {-kPi / 2, 0, kPi / 2, kPi};
      int o = ((origin % 4) + 4) % 4;
      Fan(out, {0.5f, 0.5f}, start[o], turn * amount * kTwoPi);
      break;
    }
  }
  return out;
}

}  // namespace zolt::desktop
