#pragma once
// The weapon model follows the hero's animation states: hooks on the states that use the weapon show it, hooks on
// the others dissolve it, and an animation event can hide a stick that must not show.
#include "engine/anim/animator.hpp"
#include "engine/core/gameobject.hpp"

namespace Zolt::RuntimeFlow {
class Character;
}

// Shows the weapon on entering its state; leaving it dissolves the weapon unless the state the animator is in then
// carries the tag "Weapon".
class WeaponAnimAppear : public engine::StateMachineBehaviour {
  ENGINE_TYPE(WeaponAnimAppear, engine::StateMachineBehaviour, "WeaponAnimAppear")

 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;

 private:
  Zolt::RuntimeFlow::Character* Hero(engine::Animator& animator);
  engine::Ref<Zolt::RuntimeFlow::Character> _character;
};

// Dissolves the weapon on entering its state.
class WeaponAnimDissolver : public engine::StateMachineBehaviour {
  ENGINE_TYPE(WeaponAnimDissolver, engine::StateMachineBehaviour, "WeaponAnimDissolver")

 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};

// Called from authored animation events.
class WeaponStickHider : public engine::Behaviour {
  ENGINE_TYPE(WeaponStickHider, engine::Behaviour, "WeaponStickHider")

 public:
  engine::Ref<engine::GameObject> wantToHideWeapon;
  ENGINE_FIELDS(wantToHideWeapon)

  void SetActiveWeapon(bool active) {
    if (auto* go = wantToHideWeapon.Get()) go->SetActive(active);
  }

  ENGINE_MESSAGES(WeaponStickHider, SetActiveWeapon)
};
