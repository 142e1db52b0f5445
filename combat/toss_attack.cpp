/*
 * Runs the kick as a timed attack. Do turns the hero and resets the clock, then repeated Process
 * calls advance it, launch the prop once and report the end. Launch shields the hero, starts the
 * camera focus and hands the prop over to its own flight code.
 */
#include "combat/toss_attack.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "powers/ability_shield_stealthy.hpp"

void TossAttack::Do(engine::Vec2Int direction, Character& character, Location*) {
  if (!character.CanTossObject(direction)) return;
  character.Look(direction);
  time = 0;
  _state = AttackState::Attack;
  tossed = false;
}

AttackResult TossAttack::Process(engine::Vec2Int, Character& character, Location*) {
  if (_state != AttackState::Attack) return AttackResult::AttackProcess;
  // Tested before the launch, so an offset equal to duration is never reached in time.
  if (time >= duration) {
    _state = AttackState::Unidentified;
    return AttackResult::AttackDone;
  }
  time = engine::math::Clamp(time, 0.0f, duration);
  if (time >= tossAnimationTimeOffset && !tossed) Launch(character);
  const float normalized = duration > 0 ? time / duration : 1;
  // The animation is placed by this attack's own clock. playbackSpeed bends that clock: a value of
  // 2 with a step of 0.02 advances time by 0.04.
  if (auto* anim = character.animator()) anim->CrossFade("Toss", crossFadeTime, 0, normalized);
  time += playbackSpeed.Evaluate(normalized) * character.DeltaTime();
  return AttackResult::AttackProcess;
}

void TossAttack::Launch(Character& character) {
  tossed = true;
  Runtime* runtime = Runtime::Instance();
  if (Ability* shield = runtime->shieldStealthy.Get())
    character.AddAbility(*shield, Zolt::Data::AbilityItemID::SHIELD_STEALTHY, false, -1);
  const float shieldTail = invulnerabilityTime;
  // The hero is looked up again when the delay ends, because the runtime or the location may be
  // gone by then.
  auto endShield = [shieldTail] {
    engine::tw::Delay(shieldTail, [] {
      if (!Runtime::HasInstance()) return;
      ::Location* loc = Runtime::Instance()->CurrentLocation();
      if (Character* hero = loc ? loc->Character() : nullptr) hero->RemoveAbility<AbilityShieldStealthy>();
    });
  };
  TossableObject* prop = character.CurrentTossable();
  // Without a prop there is no focus to wait for, so the shield's end is scheduled at once.
  Eye::FocusTweener* focus = nullptr;
  if (prop)
    focus = Eye::Instance()->TossFocus(&prop->transform(), endShield);
  else
    endShield();
  if (focus) focus->Play(1);
  if (prop) {
    prop->Toss(character, focus);
    character.RemoveTossable(prop);
  }
}
