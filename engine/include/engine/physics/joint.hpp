#pragma once
// PointJoint: a ball-and-socket link between the Rigidbody on its own object and connectedBody (or a fixed point
// in the world when connectedBody is empty), as ragdoll bones need. The joint holds the anchor, in its own
// transform's local space, on the connected anchor, in the connected body's local space (world space without one).
// With autoConfigureConnectedAnchor the connected anchor is taken from the pose when the link is made.
// friction (N m) is the most torque the ball passes on between the bodies' spins (the connected body or the world):
// a bone whose centre sits on its pivot then turns with the body it hangs from rather than spinning on alone. At 0
// the ball turns freely.
// Linked bodies do not collide with each other unless enableCollision. A connected body that is destroyed ends the
// link (the bone falls free) rather than pinning it to the world; assigning a body again links anew.
#include <memory>

#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace physics_detail {
struct JointState;
}

class PointJoint : public Component {
  ENGINE_TYPE(PointJoint, Component, "engine.PointJoint")
 public:
  PointJoint();
  ~PointJoint() override;

  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0};
  Vec3 connectedAnchor{0};
  bool autoConfigureConnectedAnchor = true;
  bool enableCollision = false;
  float friction = 0;  // below 0 or not finite: an error, and the ball turns freely
  ENGINE_FIELDS(connectedBody, anchor, connectedAnchor, autoConfigureConnectedAnchor, enableCollision, friction)

 public:
  // Whether the link is in the simulation (both bodies in the world).
  bool IsLinked() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  std::unique_ptr<physics_detail::JointState> state_;  // present while in the world
};

}  // namespace engine
