#pragma once
// Acid on every enemy a punch hits: each tick deals the first punch's base roll times the level's factor, every
// `delay` seconds of game time, for `duration` seconds from the latest hit. The status effect reads both times.
#include "combat/affector_effects.hpp"
#include "powers/ability.hpp"
#include "powers/ability_roles.hpp"

class AbilityDotAcid : public AbilityStackable<float>, public IAbilityInfluenceAttack {
  ENGINE_TYPE(AbilityDotAcid, AbilityStackable<float>, "AbilityDotAcid")

 public:
  engine::Ref<Zolt::RuntimeFlow::AffectorAcid> _affector;
  float duration = 3;  // seconds
  float delay = 0.3f;  // seconds between ticks

  ENGINE_FIELDS(_affector, duration, delay)

 public:
  void Influnce(Character& character, Enemy& enemy, float damage) override;
};
