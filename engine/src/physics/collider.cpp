/*
 * Connects collider components to the physics world and describes their shapes to it. Enabling
 * adds a collider and disabling or destroying removes it, while a changed setting only marks it as
 * edited, and only while it has state_. Shape reports the local, unscaled dimensions as a key,
 * whereas bounds works out a world-space box from the current transform on each call.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>

#include "engine/physics/rigidbody.hpp"
#include "engine/serial/serial.hpp"
#include "physics_world.hpp"

namespace engine {

using namespace physics_detail;

namespace {
enum ShapeKind { kBox = 1, kSphere = 2, kCapsule = 3 };

Vec3 Axis(int axis) {
  Vec3 a(0);
  // Out-of-range axes are pulled to the nearest valid one, so 5 means z.
  a[std::clamp(axis, 0, 2)] = 1;
  return a;
}
}  // namespace

Collider::Collider() = default;

Collider::~Collider() {
  // Without state_ there is nothing to remove, and the world is looked up with a null check since
  // it may not be there at this point.
  if (state_)
    if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }

void Collider::OnDisable() {
  if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

void Collider::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  RefreshEnabledState();
}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  MarkShapeDirty();
}

void Collider::MarkShapeDirty() {
  if (state_) PhysicsWorld::MarkEdited(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void Collider::WriteFields(json& out, WriteContext& ctx) const {
  Super::WriteFields(out, ctx);
  WriteField(out, "enabled", enabled_, ctx);
  WriteField(out, "isTrigger", isTrigger_, ctx);
}

void Collider::ReadFields(const json& in, ReadContext& ctx) {
  Super::ReadFields(in, ctx);
  bool on = enabled_;
  ReadField(in, "enabled", on, ctx);
  // Reading into a local leaves the old value in place for SetTrigger to compare; read straight
  // into the member, the change would go unnoticed and the shape would not be marked.
  bool trigger = isTrigger_;
  ReadField(in, "isTrigger", trigger, ctx);
  SetTrigger(trigger);
  // Before awakening only the flag is stored; afterwards the setter must run so that the enabled
  // state is refreshed.
  if (IsAwakened())
    SetEnabled(on);
  else
    enabled_ = on;
}

// Setting an equal value returns early, so repeated assignments do not mark the shape as edited.
#define ENGINE_COLLIDER_SETTER_(T, Name, Type, member) \
  void T::Set##Name(Type v) {                          \
    if (member == v) return;                           \
    member = v;                                        \
    MarkShapeDirty();                                  \
  }
ENGINE_COLLIDER_SETTER_(BoxCollider, Center, Vec3, center_)
ENGINE_COLLIDER_SETTER_(BoxCollider, Size, Vec3, size_)
ENGINE_COLLIDER_SETTER_(SphereCollider, Center, Vec3, center_)
ENGINE_COLLIDER_SETTER_(SphereCollider, Radius, float, radius_)
ENGINE_COLLIDER_SETTER_(CapsuleCollider, Center, Vec3, center_)
ENGINE_COLLIDER_SETTER_(CapsuleCollider, Radius, float, radius_)
ENGINE_COLLIDER_SETTER_(CapsuleCollider, Height, float, height_)
ENGINE_COLLIDER_SETTER_(CapsuleCollider, Axis, int, axis_)
#undef ENGINE_COLLIDER_SETTER_

Bounds BoxCollider::bounds() const {
  const Transform& t = transform();
  const Vec3 h = size_ * 0.5f;
  Bounds b(t.TransformPoint(center_ - h), Vec3(0));
  for (int i = 1; i < 8; ++i) {
    // The bits of i choose the signs: 5 is +x, -y, +z. Corner 0 already seeded the box, and taking
    // each corner through the transform covers rotation.
    Vec3 corner(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    b.Encapsulate(t.TransformPoint(center_ + corner));
  }
  return b;
}

ShapeKey BoxCollider::Shape() const {
  ShapeKey k;
  k.kind = kBox;
  k.center = center_;
  k.size = size_;
  return k;
}

Bounds SphereCollider::bounds() const {
  const Transform& t = transform();
  const Vec3 s = glm::abs(t.lossyScale());
  // A sphere stays round under uneven scale by using the largest axis: radius 0.5 at scale (1,2,3)
  // gives 1.5.
  const float r = std::abs(radius_) * std::max({s.x, s.y, s.z});
  return Bounds(t.TransformPoint(center_), Vec3(2 * r));
}

ShapeKey SphereCollider::Shape() const {
  ShapeKey k;
  k.kind = kSphere;
  k.center = center_;
  k.radius = radius_;
  return k;
}

Bounds CapsuleCollider::bounds() const {
  const Transform& t = transform();
  const Vec3 s = glm::abs(t.lossyScale());
  const int a = std::clamp(axis_, 0, 2);
  const float r = std::abs(radius_) * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  // Height includes both caps: height 2 and radius 0.5 at scale 1 leave 0.5 from the centre to
  // each cap centre. A capsule shorter than its diameter becomes a sphere.
  const float half = std::max(0.0f, std::abs(height_) * s[a] * 0.5f - r);
  const Vec3 c = t.TransformPoint(center_);
  const Vec3 d = math::Rotate(t.rotation(), Axis(a)) * half;
  Bounds b;
  // d may point along negative axes, so the two cap centres are ordered per component before
  // padding by the radius.
  b.SetMinMax(glm::min(c - d, c + d) - Vec3(r), glm::max(c - d, c + d) + Vec3(r));
  return b;
}

ShapeKey CapsuleCollider::Shape() const {
  ShapeKey k;
  k.kind = kCapsule;
  k.center = center_;
  k.radius = radius_;
  k.height = height_;
  k.axis = axis_;
  return k;
}

}  // namespace engine
