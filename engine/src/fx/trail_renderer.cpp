/*
 * Records the path of a moving object as timestamped points: EffectsWorld calls Step while the
 * trail is enabled, and the other methods read the points or add one by hand.
 */
#include "engine/fx/trail_renderer.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/fx/effects_world.hpp"
#include "engine/text/format.hpp"

namespace engine {

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  EffectsWorld::Get().Add(this);
}

void TrailRenderer::OnDisable() {
  Renderer::OnDisable();
  if (auto* w = EffectsWorld::Find()) w->Remove(this);
}

Vec3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount())
    throw std::runtime_error(
        text::Format("trail position {0} is out of range ({1} positions)", index, positionCount()));
  return points_[static_cast<size_t>(index)].position;
}

std::vector<Vec3> TrailRenderer::GetPositions() const {
  std::vector<Vec3> out;
  out.reserve(points_.size());
  for (const auto& p : points_) out.push_back(p.position);
  return out;
}

void TrailRenderer::AddPosition(Vec3 world) { points_.push_back({world, Time::timeAsDouble}); }

// Old points expire even when emitting is off, so a trail that stops emitting fades out. The 1e-9
// lets a point go on time despite rounding. An empty trail takes a point at once; after that the
// object must have moved minVertexDistance from the newest.
void TrailRenderer::Step(double now) {
  const double life = time;
  std::erase_if(points_, [&](const Point& p) { return now - p.born >= life - 1e-9; });
  if (!emitting) return;
  Vec3 here = transform().position();
  if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance)
    points_.push_back({here, now});
}

Bounds TrailRenderer::bounds() const {
  if (points_.empty()) return Bounds(transform().position(), Vec3(0));
  Bounds out(points_[0].position, Vec3(0));
  for (const auto& p : points_) out.Encapsulate(p.position);
  // The points have no thickness, so the box grows by the wider end.
  out.Expand(std::max(startWidth, endWidth) * widthMultiplier);
  return out;
}

}  // namespace engine
