#pragma once
// Trails: the path an object leaves, kept as points that expire `time` seconds (scaled time) after they were laid.
// In F11 an emitting trail on an active object adds its position once it has moved minVertexDistance from the last
// point. Clear() drops the points, as pooled effects do before they are reused; points of an inactive or
// non-emitting trail keep expiring by age when it is stepped again.
#include <vector>

#include "engine/render/renderer.hpp"

namespace engine {

class TrailRenderer : public Renderer {
  ENGINE_TYPE(TrailRenderer, Renderer, "engine.TrailRenderer")
 public:
  ~TrailRenderer() override;

  float time = 5;
  float minVertexDistance = 0.1f;
  bool emitting = true;
  float startWidth = 1;
  float endWidth = 1;
  float widthMultiplier = 1;

  void Clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vec3 GetPosition(int index) const;  // oldest first; throws std::runtime_error out of range
  std::vector<Vec3> GetPositions() const;
  void AddPosition(Vec3 world);
  // Moves every point by delta, keeping its age: a trail carried along with the object that leaves it.
  void ShiftPositions(Vec3 delta) {
    for (Point& p : points_) p.position += delta;
  }
  // Points laid before now - time are dropped, then a new one is laid when emitting and far enough.
  void Step(double now);

  Bounds bounds() const override;

  ENGINE_FIELDS(time, minVertexDistance, emitting, startWidth, endWidth, widthMultiplier)

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class EffectsWorld;
  struct Point {
    Vec3 position;
    double born;
  };
  std::vector<Point> points_;
  int worldIndex_ = -1;
};

}  // namespace engine
