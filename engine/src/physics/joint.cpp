/*
 * Enters the joint in the physics world on enable and withdraws it on disable or destruction; the
 * world's sync creates the constraint itself.
 */
#include "engine/physics/joint.hpp"

#include "physics_world.hpp"

namespace engine {

PointJoint::PointJoint() = default;

PointJoint::~PointJoint() {
  if (state_)
    if (auto* w = PhysicsWorld::Find()) w->RemoveJoint(*this);
}

void PointJoint::OnEnable() { PhysicsWorld::Get().AddJoint(*this); }

void PointJoint::OnDisable() {
  if (auto* w = PhysicsWorld::Find()) w->RemoveJoint(*this);
}

bool PointJoint::IsLinked() const { return state_ && state_->constraint; }

}  // namespace engine
