#pragma once
// A simulated body. Its colliders are the enabled colliders on its object and on children that have no body of
// their own; without any it still moves (gravity, forces). The body is in the world while its object is active.
//
// Velocities are at the centre of mass, which is the volume-weighted centre of its solid colliders.
// Drag is ours, applied every step as v <- v / (1 + drag * dt) (angular drag likewise), Bullet's damping is 0.
// maxAngularVelocity caps |angularVelocity| at every step.
// Force and Acceleration accumulate until the next step; Impulse and VelocityChange change the velocity at once.
#include <cstdint>
#include <memory>

#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"

namespace engine {

namespace physics_detail {
struct BodyState;
}

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Freeze flags, per world axis.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool Any(RigidbodyConstraints c) { return static_cast<uint32_t>(c) != 0; }

class Rigidbody : public Component {
  ENGINE_TYPE(Rigidbody, Component, "engine.Rigidbody")
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Read at every step.
  float drag = 0;
  float angularDrag = 0.05f;
  float maxAngularVelocity = 7;
  // Where its solids touch: the most torque against rolling, and against spinning about the contact normal, per
  // newton of contact force (metres; Bullet's rolling and spinning friction, times the other side's friction).
  // Balls standing in for limbs need them to lie still. Below 0 counts as 0.
  float rollingFriction = 0;
  float spinningFriction = 0;
  bool useGravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  float mass() const { return mass_; }
  // Writes below 1e-6 (and non-finite ones) are ignored: a weightless body would have no inertia to solve.
  void SetMass(float mass);
  bool isKinematic() const { return kinematic_; }
  // A kinematic body follows its transform and pushes dynamic ones; turning dynamic starts from rest.
  void SetKinematic(bool kinematic);

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(Vec3 w);

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  // The pose of the body's transform as the simulation sees it.
  Vec3 position() const;
  Quat rotation() const;
  // Teleports the body (and its transform) at once.
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  // Kinematic: reaches the pose during the next step, pushing what is in the way. Dynamic: teleports at that step.
  void MovePosition(Vec3 p);
  void MoveRotation(Quat q);

  Vec3 worldCenterOfMass() const;
  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1;
  bool kinematic_ = false;
  bool dormantWish_ = false;  // out of the simulation while kinematic (dormancy.hpp); not a field: not copied
  std::unique_ptr<physics_detail::BodyState> state_;  // present while in the world
};

}  // namespace engine
