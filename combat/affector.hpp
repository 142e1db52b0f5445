#pragma once
// Affector: a status effect (burning, acid, slowing, stun) on its own scene object, attached to a damageable fighter
// for a while. Whoever applies one passes a template to the fighter, which keeps at most one effect per exact class:
// a new class is copied under the fighter, listed and started with Affect; a repeated class calls Stack with the
// template on the running effect. Each effect counts down on game time and removes itself through its fighter,
// which calls OnRemove and destroys the effect's object after destroyDelay.
#include <vector>

#include "combat/interfaces.hpp"
#include "data/neighbour_types.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/serial/context.hpp"

namespace Zolt::FX {
class FXItem;
}

namespace Zolt::RuntimeFlow {

class Affector : public engine::Behaviour {
  ENGINE_TYPE(Affector, engine::Behaviour, "Zolt.RuntimeFlow.Affector")

 public:
  float destroyDelay = 0;

  ENGINE_FIELDS(destroyDelay)

 public:
  // The fighter it acts on, until it has removed itself.
  IDamageable* Target() const { return _target.Get(); }

  // Once, right after the fighter took this effect into its list.
  virtual void Affect(IDamageable& target) { _target = &target; }
  // On the running effect with the template of a repeated application; the fighters ignore the answer.
  virtual bool Stack(const Affector& tmpl) { return true; }
  // When the fighter drops the effect.
  virtual void OnRemove(IDamageable& target) {}

  // Whether the target still lists this effect.
  bool IsListed() const;

 protected:
  // Takes the effect off its target; it gets no more steps from then on.
  void RemoveFromTarget();

  engine::Ref<IDamageable> _target;
};

// An effect to show on a bone of the affected body.
struct FXSpawnInfo {
  Zolt::FX::FXType fX = Zolt::FX::FXType::None;
  BoneType bone = BoneType::Body;
  ENGINE_STRUCT_FIELDS(fX, bone)
};

}  // namespace Zolt::RuntimeFlow
