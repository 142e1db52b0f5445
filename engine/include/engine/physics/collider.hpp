#pragma once
// Colliders: box, sphere and capsule shapes in their object's local space, scaled by its lossy scale.
// A collider belongs to the first Rigidbody on its object or a parent (attachedRigidbody); without one it is static.
// A trigger collider reports overlaps (OnTrigger*) and never pushes; a solid one collides (OnCollision*).
// Shape fields and the trigger flag change through setters, which mark the collider for the next step or query to
// rebuild: a sync with nothing changed touches no collider. "enabled" is authored among the fields. The solid colliders
// of one body share its broadphase entry, so the collision matrix sees them on the body object's layer; queries test
// each collider's own layer.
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

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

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
  // A shape field changed: the world rebuilds the shape before its next step or query.
  void MarkShapeDirty();

 private:
  friend class PhysicsWorld;
  bool enabled_ = true;
  bool isTrigger_ = false;
  std::unique_ptr<physics_detail::ColliderState> state_;  // present while in the world
};

// The field list of a collider shape, authored under the names of its members without the trailing underscore.
// Reading the fields marks the shape for a rebuild.
#define ENGINE_COLLIDER_FIELD_VISIT_(unused, f) v(#f, &EngineSelf_::f##_);
#define ENGINE_COLLIDER_FIELDS_(...)                                                  \
 public:                                                                              \
  template <class EngineVisitor_>                                                     \
  void EngineVisitFields(EngineVisitor_& v) const {                                   \
    using EngineSelf_ = std::remove_cvref_t<decltype(*this)>;                         \
    ENGINE_PP_FOR_EACH(ENGINE_COLLIDER_FIELD_VISIT_, _, __VA_ARGS__)                  \
  }                                                                                   \
  auto EngineFieldsOwner() const->decltype(this);                                     \
  void WriteFields(::engine::json& out, ::engine::WriteContext& ctx) const override { \
    ::engine::detail::WriteFieldsOfLevel(StaticType(), *this, out, ctx);              \
  }                                                                                   \
  void ReadFields(const ::engine::json& in, ::engine::ReadContext& ctx) override {    \
    ::engine::detail::ReadFieldsOfLevel(StaticType(), *this, in, ctx);                \
    MarkShapeDirty();                                                                 \
  }                                                                                   \
                                                                                      \
 private:

class BoxCollider : public Collider {
  ENGINE_TYPE(BoxCollider, Collider, "engine.BoxCollider")
 public:
  Vec3 center() const { return center_; }
  Vec3 size() const { return size_; }
  void SetCenter(Vec3 center);
  void SetSize(Vec3 size);
  Bounds bounds() const override;
  physics_detail::ShapeKey Shape() const override;
  ENGINE_COLLIDER_FIELDS_(center, size)

 private:
  Vec3 center_{0};
  Vec3 size_{1};
};

class SphereCollider : public Collider {
  ENGINE_TYPE(SphereCollider, Collider, "engine.SphereCollider")
 public:
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(Vec3 center);
  void SetRadius(float radius);
  Bounds bounds() const override;
  physics_detail::ShapeKey Shape() const override;
  ENGINE_COLLIDER_FIELDS_(center, radius)

 private:
  Vec3 center_{0};
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  ENGINE_TYPE(CapsuleCollider, Collider, "engine.CapsuleCollider")
 public:
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }  // end to end, hemispheres included; below 2 * radius it is a sphere
  int axis() const { return axis_; }        // 0 = x, 1 = y, 2 = z (local)
  void SetCenter(Vec3 center);
  void SetRadius(float radius);
  void SetHeight(float height);
  void SetAxis(int axis);
  Bounds bounds() const override;
  physics_detail::ShapeKey Shape() const override;
  ENGINE_COLLIDER_FIELDS_(center, radius, height, axis)

 private:
  Vec3 center_{0};
  float radius_ = 0.5f;
  float height_ = 2;
  int axis_ = 1;
};

}  // namespace engine
