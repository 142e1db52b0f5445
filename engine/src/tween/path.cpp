/*
 * Moves a transform along its waypoints by distance travelled, not by curve parameter. Startup
 * builds the points from the current position and samples the curve into a table of running
 * lengths; PointAtFraction searches that table to turn a share of the total length into a point.
 * Apply then sets the position and, with a look-ahead, the rotation. Startup has to come first,
 * since without points PointAtFraction gives the origin.
 */
#include <algorithm>

#include "engine/tween/transform_tweens.hpp"

namespace engine {

PathTween::PathTween(Transform& transform, std::vector<Vec3> waypoints, float duration, PathType type, PathMode mode,
                     int resolution, bool local)
    : transform_(&transform),
      waypoints_(std::move(waypoints)),
      type_(type),
      mode_(mode),
      resolution_(std::max(1, resolution)),
      local_(local) {
  duration_ = duration;
  SetDefaultEase(Ease::Linear);
}

PathTween& PathTween::SetLookAhead(float lookAhead) {
  lookAhead_ = std::clamp(lookAhead, 0.0f, 1.0f);
  return *this;
}

// s runs from 0 to 1 within one segment: the curve gives p1 at 0 and p2 at 1, so neighbouring
// segments join.
Vec3 PathTween::Evaluate(int segment, float s) const {
  const int last = static_cast<int>(points_.size()) - 1;
  const Vec3& p1 = points_[segment];
  const Vec3& p2 = points_[std::min(segment + 1, last)];
  if (type_ == PathType::Linear) return p1 + (p2 - p1) * s;
  // Uniform Catmull-Rom; the ends repeat the first and last points (clamped).
  const Vec3& p0 = points_[std::max(segment - 1, 0)];
  const Vec3& p3 = points_[std::min(segment + 2, last)];
  float s2 = s * s, s3 = s2 * s;
  return 0.5f * ((2.0f * p1) + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * s3);
}

void PathTween::Startup() {
  points_.clear();
  points_.push_back(local_ ? transform_->localPosition() : transform_->position());
  if (relative_)
    for (const Vec3& w : waypoints_) points_.push_back(points_.front() + w);
  else
    points_.insert(points_.end(), waypoints_.begin(), waypoints_.end());
  table_.clear();
  table_.push_back({0, points_.front()});
  const int segments = static_cast<int>(points_.size()) - 1;
  float length = 0;
  for (int seg = 0; seg < segments; ++seg) {
    // A straight segment needs no samples in between, as PointAtFraction blends linearly between
    // table entries.
    int samples = type_ == PathType::Linear ? 1 : resolution_;
    for (int j = 1; j <= samples; ++j) {
      // The last sample of a segment is its waypoint itself, not the curve's float approximation of it.
      Vec3 p = j == samples ? points_[seg + 1] : Evaluate(seg, static_cast<float>(j) / static_cast<float>(samples));
      length += glm::length(p - table_.back().point);
      table_.push_back({length, p});
    }
  }
}

Vec3 PathTween::PointAtFraction(float fraction) const {
  if (points_.empty()) return Vec3(0);
  // An ease that overshoots below 0 or above 1 is held at the ends of the path.
  if (table_.size() < 2 || fraction <= 0) return points_.front();
  if (fraction >= 1) return points_.back();
  float want = fraction * table_.back().length;
  // With lengths 0, 2 and 6, a fraction of 0.5 wants 3: the search finds the entry at 6, and the
  // point lies (3 - 2) / 4, a quarter, of the way from the entry before it.
  auto hi =
      std::lower_bound(table_.begin(), table_.end(), want, [](const Sample& a, float len) { return a.length < len; });
  if (hi == table_.begin()) return points_.front();
  if (hi == table_.end()) return points_.back();
  const Sample& a = *(hi - 1);
  float span = hi->length - a.length;
  return span > 0 ? a.point + (hi->point - a.point) * ((want - a.length) / span) : hi->point;
}

void PathTween::Apply(float e, int loop) {
  Vec3 p = PointAtFraction(e);
  if (loop > 0 && loopType() == LoopType::Incremental && !points_.empty())
    p += (points_.back() - points_.front()) * static_cast<float>(loop);
  if (local_)
    transform_->SetLocalPosition(p);
  else
    transform_->SetPosition(p);
  if (lookAhead_ <= 0 || mode_ == PathMode::Ignore) return;
  // Close to the end the look-ahead has no path left, so the direction comes from the final
  // stretch: with 0.1 at e = 0.95 it is taken from 0.9 to 1.
  Vec3 dir = e + lookAhead_ <= 1 ? PointAtFraction(e + lookAhead_) - PointAtFraction(e)
                                 : PointAtFraction(1) - PointAtFraction(1 - lookAhead_);
  if (mode_ == PathMode::TopDown2D) dir.y = 0;
  if (mode_ == PathMode::Sidescroller2D) dir.z = 0;
  // Too short to give a direction, so the present rotation stays.
  if (glm::length(dir) < 1e-6f) return;
  Quat q = mode_ == PathMode::Sidescroller2D ? math::FromToRotation(Vec3(1, 0, 0), math::Normalized(dir))
                                             : math::LookRotation(math::Normalized(dir));
  if (local_)
    transform_->SetLocalRotation(q);
  else
    transform_->SetRotation(q);
}

}  // namespace engine
