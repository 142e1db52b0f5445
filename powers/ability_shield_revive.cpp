/*
 * Keeps a power on the hero for a fixed time and then has it remove itself. OnAdd starts the
 * countdown and the effect, and UpdateAbility ends both.
 */
#include "powers/ability_shield_revive.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/fx/particle_system.hpp"
#include "foundation/gameplay_clock.hpp"

void AbilityShieldRevive::OnAdd(Character& character, bool playAddFx) {
  Ability::OnAdd(character, playAddFx);
  _time = duration;
  active = true;
  // Without an effect template the countdown still runs.
  if (!_shield) return;
  ::Ragdoll* body = character.Ragdoll();
  engine::Transform* parent = body ? &body->transform() : &character.transform();
  engine::GameObject* fx = engine::Object::Instantiate(*_shield.Get(), parent, false);
  shieldFx_ = fx;
  for (engine::ParticleSystem* ps : fx->GetComponentsInChildren<engine::ParticleSystem>()) {
    // Looping is turned off and the length matched to the power, with a floor of 0.05 for very
    // short durations.
    ps->main().loop = false;
    ps->main().duration = std::max(duration, 0.05f);
    ps->Play();
  }
}

void AbilityShieldRevive::UpdateAbility(Character& character) {
  if (!active) return;
  _time = std::max(0.0f, _time - GameplayClock::DeltaTime());
  if (_time > 0) return;
  active = false;
  if (engine::GameObject* fx = shieldFx_.Get()) {
    for (engine::ParticleSystem* ps : fx->GetComponentsInChildren<engine::ParticleSystem>()) ps->Stop();
    // The one-second delay lets particles already emitted die out after Stop.
    engine::Object::Destroy(fx, 1);
  }
  // Kept last, since it takes this very copy off the hero.
  character.RemoveAbility<AbilityShieldRevive>();
}
