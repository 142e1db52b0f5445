#pragma once
// The roles through which hero, enemies, projectiles, props, status effects and powers hit and target each other
// without knowing each other's classes. None of them carries code; implementers answer for their own object.
//
//   ITarget      where a fighter stands, how close one may come, whether it may be attacked now
//   IAttacker    whatever dealt a hit; receivers take the hit direction from its transform
//   IDamageable  takes hits and status effects
//   IFlyingBody  can be lifted and dropped by the tornado power
//
// Hold implementers through engine::Ref<ITarget> and the like: a target whose scene object is gone then tests
// absent, which is what every caller treats as "missing".
#include <cstdint>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"
#include "engine/text/enum.hpp"

class Ragdoll;
class AbilityTornado;
class FlyingBodyTrajectory;

namespace Zolt::RuntimeFlow {
class Affector;
}

class ITarget {
 public:
  virtual ~ITarget() = default;
  virtual engine::Vec3 Position() const = 0;
  // Gap an attacker keeps in front of this target before it strikes.
  virtual float ApproachDistance() const = 0;
  virtual float Radius() const = 0;
  virtual bool IsDead() const = 0;
  virtual bool IsAllowAttack() const = 0;
  virtual engine::GameObject& sceneObject() const = 0;
  virtual engine::Transform& transform() const = 0;
};

namespace Zolt::RuntimeFlow {

enum class AttackType : int32_t { NORMAL = 0, CRITICAL = 1 };

class IAttacker {
 public:
  virtual ~IAttacker() = default;
  virtual engine::Transform& transform() const = 0;
};

class IDamageable {
 public:
  virtual ~IDamageable() = default;
  // Attached status effects, in order of attachment.
  virtual const std::vector<engine::Ref<Affector>>& Affectors() const = 0;
  virtual bool IsDead() const = 0;
  virtual ::Ragdoll* Ragdoll() const = 0;
  // Attaches a copy of tmpl, or stacks tmpl into an attached affector of exactly its class. Returns the attached
  // affector, or nullptr when the receiver refuses it.
  virtual Affector* AddAffector(const Affector& tmpl) = 0;
  template <class T>
  T* AddAffector(const T& tmpl) {
    return dynamic_cast<T*>(AddAffector(static_cast<const Affector&>(tmpl)));
  }
  virtual void RemoveAffector(Affector& affector) = 0;
  // damage is the amount before the receiver's own modifiers; attacker may be null. needDig asks for a damage
  // number, autodestroy lets an enemy killed by this hit dissolve and destroy itself.
  virtual void AddDamage(float damage, IAttacker* attacker, AttackType type, bool needDig, bool autodestroy) = 0;
};

class IFlyingBody {
 public:
  virtual ~IFlyingBody() = default;
  // Leaves the ground and its lane, rises for risingTime and then circles center along the trajectory.
  virtual void Fly(AbilityTornado& tornado, engine::Vec3 center, float risingTime,
                   const FlyingBodyTrajectory& data) = 0;
  virtual void DropBody() = 0;
};

// Centre distance minus both radii. A missing target (null or its object gone) logs an error and answers 1000, far
// enough that nobody strikes at it.
float DistanceToTarget(engine::Vec3 from, float ownRadius, ITarget* target);

}  // namespace Zolt::RuntimeFlow

ENGINE_ENUM(Zolt::RuntimeFlow::AttackType, (NORMAL, 0), (CRITICAL, 1));
