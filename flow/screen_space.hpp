#pragma once
// ScreenSpace: places points relative to the visible screen edges on the level's play plane (world z = depth).
#include <array>

#include "data/neighbour_types.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/render/camera.hpp"

class ScreenSpace {
 public:
  enum class Align { None = 0, Left = 1, Right = 2, Between = 3 };

  explicit ScreenSpace(float depth = 0) : depth(depth) {}
  float depth = 0;
  ENGINE_STRUCT_FIELDS(depth)

  // (point.x, point.y, depth).
  engine::Vec3 FromSpace(engine::Vec2 point) const { return {point.x, point.y, depth}; }
  // Recomputes the anchors for the camera (the main one when null), then maps (point.x, point.y, 0) through the
  // anchor. Left offsets grow to the left, away from the screen; an unknown anchor gives the zero vector.
  engine::Vec3 FromSpace(engine::Vec2 point, Zolt::RuntimeFlow::ScreenSpaceAnchor anchor,
                         const engine::Camera* camera = nullptr);
  // Recomputes the view planes of the camera of the last anchor calculation (left first, right second).
  void Calculate();
  // Where the point lies against the view's left and right planes of the last Calculate; None without a camera.
  Align GetAlign(engine::Vec3 point) const;
  std::array<engine::Plane, 6> planes{};

 private:
  void CalculcateAnchors(const engine::Camera* camera);
  engine::Ref<engine::Camera> _camera;
  engine::Vec3 _left{0}, _right{0}, _top{0};
};
