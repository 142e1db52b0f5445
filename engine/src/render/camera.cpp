/*
 * Turns camera settings into matrices, point conversions, rays and frustum planes, and keeps
 * enabled cameras listed in the RenderWorld. The pixel rect yields the aspect, and aspect and
 * field of view yield half extents, which the projection matrix and the point conversions both use
 * so that they agree. Camera space looks along positive z, so a point's z is its depth in front.
 * Two values are cached inside const methods: the tangent of half the field of view and the
 * inverse of the pose.
 */
#include "engine/render/camera.hpp"

#include <cmath>
#include <cstring>

#include "engine/render/render_world.hpp"

namespace engine {

namespace {
// allCameras returns a reference, so the empty list has to outlive the call.
const std::vector<Camera*>& NoCameras() {
  static const std::vector<Camera*> none;
  return none;
}

// Depths this close to the camera plane would divide by zero.
float SafeDepth(float z) {
  constexpr float kMin = 1e-6f;
  // The sign is kept so that a point just behind the plane stays behind: -1e-9 becomes -1e-6, and
  // 0 becomes +1e-6.
  if (std::fabs(z) >= kMin) return z;
  return z < 0 ? -kMin : kMin;
}

// Half the view's height at depth 1 (perspective) or of the box (orthographic). Every point mapped asks; the
// tangent is kept for the field of view (bit for bit) it was made for.
float HalfHeight(bool orthographic, float size, float fieldOfView, bool& made, float& madeFor, float& tanHalf) {
  if (orthographic) return size;
  // The made flag covers the first call, when madeFor holds no field of view yet. Comparing bits
  // also lets a NaN match itself instead of being recomputed each time.
  if (!made || std::memcmp(&madeFor, &fieldOfView, sizeof fieldOfView) != 0) {
    tanHalf = std::tan(fieldOfView * 0.5f * math::Deg2Rad);
    madeFor = fieldOfView;
    made = true;
  }
  return tanHalf;
}

// With e.x = 1, a camera-space point (1, 0, 2) has ndc x 0.5 and viewport x 0.75. The returned z
// is the true depth, not the adjusted divisor, so callers can see from a negative z that the point
// lies behind the camera.
Vec3 ToViewport(const Mat4& worldToCamera, Vec2 e, bool orthographic, Vec3 world) {
  Vec3 c = math::MultiplyPoint3x4(worldToCamera, world);
  Vec2 ndc =
      orthographic ? Vec2(c.x / e.x, c.y / e.y) : Vec2(c.x / (SafeDepth(c.z) * e.x), c.y / (SafeDepth(c.z) * e.y));
  return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, c.z};
}

Vec3 ToScreen(const Rect& r, Vec3 v) { return {r.x + v.x * r.width, r.y + v.y * r.height, v.z}; }

// A view without height gets a square aspect, which avoids the division by zero.
float AspectOf(const Rect& r) { return r.height > 0 ? r.width / r.height : 1.0f; }

// glm indexes by column first, so a row has to be gathered across the four columns.
Vec4 Row(const Mat4& m, int i) { return {m[0][i], m[1][i], m[2][i], m[3][i]}; }

Plane PlaneFrom(const Vec4& p) {
  Vec3 n(p.x, p.y, p.z);
  // Dividing the normal and the offset by the same length keeps the plane in place while making
  // its distances real world units.
  float len = glm::length(n);
  Plane out;
  if (len <= 0) {
    out.normal = Vec3(0);
    out.distance = p.w;
    return out;
  }
  out.normal = n / len;
  out.distance = p.w / len;
  return out;
}
}  // namespace

// ---------------------------------------------------------------- registry

Camera* Camera::main() {
  // With several tagged cameras the list order decides; depth plays no part.
  for (Camera* c : allCameras())
    if (!c->IsDestroying() && c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
  RenderWorld* w = RenderWorld::Find();
  return w ? w->cameras() : NoCameras();
}

void Camera::OnEnable() { RenderWorld::Get().Add(this); }

void Camera::OnDisable() {
  // The world may already be gone, in which case there is no list to leave.
  if (auto* w = RenderWorld::Find()) w->Remove(this);
}

// ---------------------------------------------------------------- sizes

Rect Camera::pixelRect() const {
  float w, h;
  if (RenderTexture* t = targetTexture.Get()) {
    w = static_cast<float>(t->width());
    h = static_cast<float>(t->height());
  } else {
    const ScreenConfig& s = Engine::Current().Config().screen;
    w = static_cast<float>(s.width);
    h = static_cast<float>(s.height);
  }
  // The edges are clamped rather than the width, so a rect hanging off the target is trimmed: x
  // -0.25 with width 0.5 leaves 0 to 0.25. A negative width ends up as 0.
  float x0 = math::Clamp01(rect.x), x1 = math::Clamp01(rect.x + rect.width);
  float y0 = math::Clamp01(rect.y), y1 = math::Clamp01(rect.y + rect.height);
  return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const { return math::RoundToInt(pixelRect().width); }
int Camera::pixelHeight() const { return math::RoundToInt(pixelRect().height); }

float Camera::aspect() const {
  // A positive override beats the pixel rect; zero or less means no override.
  if (aspectOverride_ > 0) return aspectOverride_;
  return AspectOf(pixelRect());
}

Vec2 Camera::HalfExtents() const {
  const float h = HalfHeight(orthographic, orthographicSize, fieldOfView, tanMade_, tanFor_, tanHalf_);
  return {h * aspect(), h};
}

float Camera::FrustumHeightAtDistance(float distance) const {
  // An orthographic box has the same height at any distance. In perspective, a 90 degree view at
  // distance 5 is 10 high.
  if (orthographic) return 2.0f * orthographicSize;
  return 2.0f * distance * std::tan(fieldOfView * 0.5f * math::Deg2Rad);
}

// ---------------------------------------------------------------- matrices

Mat4 Camera::cameraToWorldMatrix() const { return math::TRS(transform().position(), transform().rotation(), Vec3(1)); }

Mat4 Camera::worldToCameraMatrix() const {
  // Overlays and culling ask once per element per frame; the inverse only changes with the camera's pose. Made from
  // a clean transform, whose every later change (its own or a parent's) bumps its version.
  const Transform& t = transform();
  // The transform's address is compared too, because two transforms could carry the same version
  // number. Anything new that affects the view matrix must also become part of this test.
  if (viewOf_ != &t || viewVersion_ != t.poseVersion()) {
    // The pose is built with a scale of one, so scaled parents do not stretch the view and depths
    // stay in world units.
    worldToCamera_ = glm::inverse(cameraToWorldMatrix());
    viewOf_ = &t;
    viewVersion_ = t.poseVersion();
  }
  return worldToCamera_;
}

Mat4 Camera::projectionMatrix() const {
  Vec2 e = HalfExtents();
  float n = nearClipPlane, f = farClipPlane;
  // Equal clip planes would otherwise divide by zero.
  float depthSpan = (f - n) != 0 ? (f - n) : 1e-6f;
  Mat4 p(0.0f);  // glm: p[column][row]
  p[0][0] = 1.0f / e.x;
  p[1][1] = 1.0f / e.y;
  // Both branches map the near plane to -1 and the far plane to 1. With n = 1 and f = 3,
  // orthographic depth d becomes d - 2; perspective gives (2d - 3) / d, again -1 at depth 1 and 1
  // at depth 3.
  if (orthographic) {
    p[2][2] = 2.0f / depthSpan;
    p[3][2] = -(f + n) / depthSpan;
    p[3][3] = 1;
  } else {
    p[2][2] = (f + n) / depthSpan;
    p[3][2] = -2.0f * f * n / depthSpan;
    p[2][3] = 1;  // clip w = depth in front of the camera
  }
  return p;
}

// ---------------------------------------------------------------- conversions

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Mat4 view = worldToCameraMatrix();
  return ToViewport(view, HalfExtents(), orthographic, world);
}

// Undoes ToViewport. v.z is the depth along the camera's forward axis, not the length of the ray;
// in perspective a depth of 0 collapses every viewport position onto the camera.
Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  Vec2 e = HalfExtents();
  Vec2 ndc(v.x * 2 - 1, v.y * 2 - 1);
  Vec3 c = orthographic ? Vec3(ndc.x * e.x, ndc.y * e.y, v.z) : Vec3(ndc.x * e.x * v.z, ndc.y * e.y * v.z, v.z);
  return math::MultiplyPoint3x4(cameraToWorldMatrix(), c);
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  Rect r = pixelRect();
  // An empty pixel rect yields 0 instead of a division by zero.
  return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const { return ToScreen(pixelRect(), v); }

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  // The shorter path below takes the aspect straight from the pixel rect, which is right only
  // while no override is set.
  if (aspectOverride_ > 0) return ViewportToScreenPoint(WorldToViewportPoint(world));
  // Overlays map a point per element per frame: the aspect and the pixels come from one pixel rect.
  const Mat4 view = worldToCameraMatrix();
  const Rect r = pixelRect();
  const float h = HalfHeight(orthographic, orthographicSize, fieldOfView, tanMade_, tanFor_, tanHalf_);
  return ToScreen(r, ToViewport(view, Vec2(h * AspectOf(r), h), orthographic, world));
}
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vec3 v) const {
  // The incoming z is ignored and rays start on the near plane. In perspective the direction runs
  // from the camera through that point, so a near distance of 0 would leave no direction.
  Vec3 onNear = ViewportToWorldPoint(Vec3(v.x, v.y, nearClipPlane));
  if (orthographic) return Ray(onNear, transform().forward());
  return Ray(onNear, onNear - transform().position());
}

Ray Camera::ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

// ---------------------------------------------------------------- frustum

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Mat4& m) {
  // A point is inside when -w <= x <= w, and likewise for y and z, so each plane is the w row plus
  // or minus another row, with its normal pointing inward. The order is left, right, bottom, top,
  // near, far.
  Vec4 r0 = Row(m, 0), r1 = Row(m, 1), r2 = Row(m, 2), r3 = Row(m, 3);
  return {PlaneFrom(r3 + r0), PlaneFrom(r3 - r0), PlaneFrom(r3 + r1),
          PlaneFrom(r3 - r1), PlaneFrom(r3 + r2), PlaneFrom(r3 - r2)};
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Camera& camera) {
  // Including the view matrix puts the planes in world space, so boxes tested against them must be
  // in world space too.
  return CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix());
}

bool GeometryUtility::TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    // the corner farthest along the inward normal
    Vec3 corner(b.center.x + (p.normal.x >= 0 ? b.extents.x : -b.extents.x),
                b.center.y + (p.normal.y >= 0 ? b.extents.y : -b.extents.y),
                b.center.z + (p.normal.z >= 0 ? b.extents.z : -b.extents.z));
    // If even this corner is outside, the whole box is. A box that merely touches a plane passes,
    // and so can one near a frustum edge that no single plane rejects, so true means possibly
    // visible.
    if (p.GetDistanceToPoint(corner) < 0) return false;
  }
  return true;
}

}  // namespace engine
