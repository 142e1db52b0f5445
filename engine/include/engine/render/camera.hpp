#pragma once
// Cameras and view-volume tests. Left-handed: a camera looks along its transform's +z, with +x right and +y up.
//
// Spaces: viewport (0..1 across the camera's rect, origin bottom left, z = depth in world units in front of the
// camera) and screen (pixels of the screen or of the target texture, origin bottom left, same z). The pixel size is
// EngineConfig::screen unless the camera draws into a target texture.
//
// Camera::main() is the first enabled camera, on an active object tagged "MainCamera", in the order cameras were
// enabled; nullptr when there is none.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"
#include "engine/render/texture.hpp"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
  ENGINE_TYPE(Camera, Behaviour, "engine.Camera")
 public:
  static Camera* main();
  // Enabled cameras on active objects, in the order they were enabled.
  static const std::vector<Camera*>& allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;  // draw order among cameras, lower first
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height in world units
  uint32_t cullingMask = ~0u;  // bit n: objects on layer n are drawn
  Rect rect{0, 0, 1, 1};       // normalised viewport rectangle
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0};
  Ref<RenderTexture> targetTexture;

  // Width over height of the camera's pixel rect, unless set with SetAspect.
  float aspect() const;
  void SetAspect(float a) { aspectOverride_ = a; }
  void ResetAspect() { aspectOverride_ = 0; }
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u); }

  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // From the near plane through the point (perspective: away from the camera position; orthographic: along forward).
  Ray ViewportPointToRay(Vec3 viewport) const;
  Ray ScreenPointToRay(Vec3 screen) const;

  // World to camera space (x right, y up, z forward; scale ignored) and its inverse.
  Mat4 worldToCameraMatrix() const;
  Mat4 cameraToWorldMatrix() const;
  // Camera space to clip space: x, y and z in -1..1 inside the view volume, near plane at z = -1.
  Mat4 projectionMatrix() const;
  // The height of the view at a distance in front of the camera: 2·d·tan(fov/2), or 2·orthographicSize.
  float FrustumHeightAtDistance(float distance) const;

  ENGINE_FIELDS(fieldOfView, nearClipPlane, farClipPlane, depth, orthographic, orthographicSize, cullingMask, rect,
                clearFlags, backgroundColor, targetTexture)

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Half extents of the view at depth 1 (perspective) or of the box (orthographic).
  Vec2 HalfExtents() const;
  float aspectOverride_ = 0;
  // worldToCameraMatrix for the transform's pose version it was made at (0: none yet).
  mutable const Transform* viewOf_ = nullptr;
  mutable uint64_t viewVersion_ = 0;
  mutable Mat4 worldToCamera_{1};
  // tan(fieldOfView / 2) for the field of view in tanFor_.
  mutable bool tanMade_ = false;
  mutable float tanFor_ = 0;
  mutable float tanHalf_ = 0;
};

struct GeometryUtility {
  // Planes of the view volume in the order left, right, bottom, top, near, far, normals pointing inward.
  static std::array<Plane, 6> CalculateFrustumPlanes(const Camera& camera);
  // From a world-to-clip matrix (projection × world-to-camera).
  static std::array<Plane, 6> CalculateFrustumPlanes(const Mat4& worldToClip);
  // True unless the box lies wholly on the outer side of some plane; conservative near the volume's corners.
  static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);
};

}  // namespace engine
