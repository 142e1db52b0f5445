#pragma once
// Colliders: box, sphere and capsule shapes in their object's local space, scaled by its lossy scale.
// A collider belongs to the first Rigidbody on its object or a parent (attachedRigidbody); without one it is static.
// A trigger collider reports overlaps (OnTrigger*) and never pushes; a solid one collides (OnCollision*).
// Shape fields and isTrigger are public and picked up before the next step or query; "enabled" is authored among
// the fields. The solid colliders of one body share its broadphase entry, so the collision matrix sees them on the
// body object's layer; queries test each collider's own layer.
#include <memory>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Rigidbody;
class Collider;

namespace physics_detail {
struct ColliderState;
// Everything that decides a collider's Bullet shape, compared before every step.
struct ShapeKey {
  int kind = 0;
  Vec3 center{0};
  Vec3 size{0};
  float radius = 0, height = 0;
  int axis = 0;
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};
}  // namespace physics_detail

struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0};        // points from the other collider towards this one
  float separation = 0;  // negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What one side of a collision learns about the other side.
struct Collision {
  Collider* collider = nullptr;        // the other collider
  Rigidbody* rigidbody = nullptr;      // its body, if any
  GameObject* gameObject = nullptr;    // the other collider's object
  Transform* transform = nullptr;      // the other body's transform, else the other collider's
  std::vector<ContactPoint> contacts;  // empty on exit
  Vec3 relativeVelocity{0};            // other side's velocity minus this side's, as they were before the step
  Vec3 impulse{0};                     // total impulse the step applied to this side
  int contactCount() const { return static_cast<int>(contacts.size()); }
};

class Collider : public Component {
  ENGINE_TYPE(Collider, Component, "engine.Collider")
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // World-space box around the shape, from the current transform.
  virtual Bounds bounds() const = 0;
  Rigidbody* attachedRigidbody() const;

  // The shape, for the physics world: kind, dimensions and centre before scaling.
  virtual physics_detail::ShapeKey Shape() const = 0;

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;

 protected:
  bool SelfEnabled() const override { return enabled_; }
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  bool enabled_ = true;
  std::unique_ptr<physics_detail::ColliderState> state_;  // present while in the world
};

class BoxCollider : public Collider {
  ENGINE_TYPE(BoxCollider, Collider, "engine.BoxCollider")
 public:
  Vec3 center{0};
  Vec3 size{1};
  Bounds bounds() const override;
  physics_detail::ShapeKey Shape() const override;
  ENGINE_FIELDS(center, size)
};

class SphereCollider : public Collider {
  ENGINE_TYPE(SphereCollider, Collider, "engine.SphereCollider")
 public:
  Vec3 center{0};
  float radius = 0.5f;
  Bounds bounds() const override;
  physics_detail::ShapeKey Shape() const override;
  ENGINE_FIELDS(center, radius)
};

class CapsuleCollider : public Collider {
  ENGINE_TYPE(CapsuleCollider, Collider, "engine.CapsuleCollider")
 public:
  Vec3 center{0};
  float radius = 0.5f;
  float height = 2;  // end to end, hemispheres included; below 2 * radius it is a sphere
  int axis = 1;      // 0 = x, 1 = y, 2 = z (local)
  Bounds bounds() const override;
  physics_detail::ShapeKey Shape() const override;
  ENGINE_FIELDS(center, radius, height, axis)
};

}  // namespace engine
