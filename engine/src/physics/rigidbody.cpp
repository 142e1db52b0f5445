/*
 * Wraps a Bullet rigid body, reached through state_, as a component. Enabling hands the component
 * to PhysicsWorld, and disabling or destroying it takes it out again. While state_ is null,
 * velocities read as zero, forces are dropped and pose calls go to the transform. Velocity and
 * force calls also do nothing on a kinematic body, and otherwise wake it, since a sleeping body
 * would not move.
 */
#include "engine/physics/rigidbody.hpp"

#include <cmath>

#include "engine/physics/dormancy.hpp"
#include "engine/serial/serial.hpp"
#include "physics_world.hpp"

namespace engine {

using namespace physics_detail;

Rigidbody::Rigidbody() = default;

// Find can return null, so a component that outlives the world is destroyed without touching it.
Rigidbody::~Rigidbody() {
  if (auto* w = PhysicsWorld::Find(); w && state_) w->RemoveBody(*this);
}

void SetDormantWhileKinematic(Rigidbody& body, bool dormant) {
  PhysicsWorld::Get().SetDormantWhileKinematic(body, dormant);
}

bool IsDormantWhileKinematic(const Rigidbody& body) {
  const PhysicsWorld* w = PhysicsWorld::Find();
  return w && w->DormantWhileKinematic(body);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (auto* w = PhysicsWorld::Find()) w->RemoveBody(*this);
}

// A mass below 1e-6, NaN or infinity is ignored and the old mass stays. Zero in particular must
// not get through, because Bullet treats a body of mass 0 as static.
void Rigidbody::SetMass(float mass) {
  if (!(mass >= 1e-6f) || !std::isfinite(mass)) return;
  mass_ = mass;
  if (state_) PhysicsWorld::Get().ApplyMassAndType(*this, false);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  if (state_) PhysicsWorld::Get().ApplyMassAndType(*this, true);
}

Vec3 Rigidbody::velocity() const { return state_ ? ToVec(state_->body->getLinearVelocity()) : Vec3(0); }

void Rigidbody::SetVelocity(Vec3 v) {
  if (!state_ || kinematic_) return;
  btRigidBody& b = *state_->body;
  // Bullet does not apply the linear factor when a velocity is set directly, so it is done here.
  // With factor (1, 0, 1) a velocity of (3, 4, 5) becomes (3, 0, 5).
  b.setLinearVelocity(ToBt(v) * b.getLinearFactor());
  b.activate(true);
}

Vec3 Rigidbody::angularVelocity() const { return state_ ? ToVec(state_->body->getAngularVelocity()) : Vec3(0); }

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (!state_ || kinematic_) return;
  btRigidBody& b = *state_->body;
  b.setAngularVelocity(ToBt(w) * b.getAngularFactor());
  b.activate(true);
}

// Force and Acceleration add to the force Bullet applies at the step, while Impulse and
// VelocityChange alter the velocity at once. Acceleration is scaled by mass because Bullet divides
// by it: mass 2 and acceleration 3 give force 6, hence 3 again.
void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (!state_ || kinematic_) return;
  btRigidBody& b = *state_->body;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      b.applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
      break;
  }
  b.activate(true);
}

void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) { AddForce(math::Rotate(rotation(), force), mode); }

// Bullet expects the offset from the centre of mass, not a world point, and derives the torque
// from it. VelocityChange becomes an impulse scaled by mass: with mass 4, a change of 1 is an
// impulse of 4 and moves the centre of mass 1 faster.
void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  if (!state_ || kinematic_) return;
  btRigidBody& b = *state_->body;
  const btVector3 f = ToBt(force);
  const btVector3 arm = ToBt(worldPoint) - b.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      b.applyForce(f, arm);
      break;
    case ForceMode::Acceleration:
      b.applyForce(f * mass_, arm);
      break;
    case ForceMode::Impulse:
      b.applyImpulse(f, arm);
      break;
    case ForceMode::VelocityChange:
      b.applyImpulse(f * mass_, arm);
      break;
  }
  b.activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!state_ || kinematic_) return;
  btRigidBody& b = *state_->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // This adds up over calls instead of going to Bullet, whose applyTorque would divide by the
      // inertia.
      state_->angularAcceleration += torque;
      break;  // inertia-free, at the step
    case ForceMode::Impulse:
      b.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
      break;
  }
  b.activate(true);
}

void Rigidbody::AddRelativeTorque(Vec3 torque, ForceMode mode) { AddTorque(math::Rotate(rotation(), torque), mode); }

// Until the next sync the transform is newer than the body when game code has moved it.
Vec3 Rigidbody::position() const {
  if (!state_ || transform().poseVersion() != state_->seenVersion) return transform().position();
  // Bullet's body frame has its origin at the centre of mass, and principalInv leads back to the
  // transform's frame. Unrotated, with the centre of mass 1 above the transform, a body at y = 5
  // gives position y = 4.
  return ToVec((state_->body->getWorldTransform() * state_->principalInv).getOrigin());
}

Quat Rigidbody::rotation() const {
  if (!state_ || transform().poseVersion() != state_->seenVersion) return transform().rotation();
  return ToQuat((state_->body->getWorldTransform() * state_->principalInv).getRotation());
}

// The transform is written first, because the teleport then brings the body to it. MovePosition
// instead only stores a target.
void Rigidbody::SetPosition(Vec3 p) {
  transform().SetPosition(p);
  if (state_) PhysicsWorld::Get().TeleportToTransform(*this);
}

void Rigidbody::SetRotation(Quat q) {
  transform().SetRotation(q);
  if (state_) PhysicsWorld::Get().TeleportToTransform(*this);
}

void Rigidbody::MovePosition(Vec3 p) {
  if (!state_) {
    transform().SetPosition(p);
    return;
  }
  // Position and rotation targets have separate flags, so either can be requested alone. A second
  // call before the target is used replaces the first.
  state_->hasMovePosition = true;
  state_->movePosition = p;
  PhysicsWorld::Get().MarkBodyEdited();
}

void Rigidbody::MoveRotation(Quat q) {
  if (!state_) {
    transform().SetRotation(q);
    return;
  }
  state_->hasMoveRotation = true;
  state_->moveRotation = glm::normalize(q);
  PhysicsWorld::Get().MarkBodyEdited();
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (!state_) return transform().position();
  PhysicsWorld::Get().Freshen(const_cast<Rigidbody&>(*this));
  return ToVec(state_->body->getCenterOfMassPosition());
}

bool Rigidbody::IsSleeping() const { return state_ && state_->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp() {
  if (state_ && !kinematic_) state_->body->activate(true);
}

void Rigidbody::Sleep() {
  if (!state_ || kinematic_) return;
  btRigidBody& b = *state_->body;
  // Clearing both velocities keeps the body from resuming its old motion when something wakes it.
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WriteFields(json& out, WriteContext& ctx) const {
  Super::WriteFields(out, ctx);
  WriteField(out, "mass", mass_, ctx);
  WriteField(out, "drag", drag, ctx);
  WriteField(out, "angularDrag", angularDrag, ctx);
  WriteField(out, "rollingFriction", rollingFriction, ctx);
  WriteField(out, "spinningFriction", spinningFriction, ctx);
  WriteField(out, "useGravity", useGravity, ctx);
  WriteField(out, "isKinematic", kinematic_, ctx);
  WriteField(out, "constraints", constraints, ctx);
}

void Rigidbody::ReadFields(const json& in, ReadContext& ctx) {
  Super::ReadFields(in, ctx);
  // Mass and the kinematic flag are read into locals and go through the setters, which validate
  // them and update a live body. Read straight into kinematic_, the new value would look unchanged
  // to SetKinematic and never reach Bullet.
  float mass = mass_;
  ReadField(in, "mass", mass, ctx);
  ReadField(in, "drag", drag, ctx);
  ReadField(in, "angularDrag", angularDrag, ctx);
  ReadField(in, "rollingFriction", rollingFriction, ctx);
  ReadField(in, "spinningFriction", spinningFriction, ctx);
  ReadField(in, "useGravity", useGravity, ctx);
  bool kinematic = kinematic_;
  ReadField(in, "isKinematic", kinematic, ctx);
  ReadField(in, "constraints", constraints, ctx);
  SetMass(mass);
  SetKinematic(kinematic);
}

}  // namespace engine
