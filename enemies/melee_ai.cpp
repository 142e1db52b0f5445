/*
 * Steps the melee brains through walking up, winding up, hitting and cooling down, with one loop
 * for all of them. Update sets the animator's speed value and the facing, then runs the step for
 * the current state; StepMove leads to StepCharge, which leads to StepAttack, and each works on
 * the shared _timer. Differences between the brains come from two sources: the flags in _rules,
 * read inside the steps, and the virtual hooks, which ThugAI fills with its aim mark, sounds and
 * hit effect. The no-throw range is registered on the hero around the wind-up and taken back after
 * the hit, on death and, by rule, on ragdoll.
 */
#include "enemies/melee_ai.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "enemies/facing.hpp"
#include "enemies/warnings.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/time.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "fx/fx_pool.hpp"

namespace {

// The values are positional and follow the field order of MeleeAI::Rules, so a field added or
// moved there must be matched in all three tables. The bandit sets only rangeRemovedOnRagdoll; the
// punk sets only rangeWithoutWindUp and attackRunsWhileFrozen.
constexpr MeleeAI::Rules kThug{true, true, true, false, true, true, false, true, true, true};
constexpr MeleeAI::Rules kBandit{false, false, false, false, false, false, false, false, false, true};
constexpr MeleeAI::Rules kPunk{false, false, false, true, false, false, true, false, false, false};

void PlaySound(const char* group) {
  if (engine::AudioSystem::SoundGroupExists(group)) engine::AudioSystem::PlaySound(group);
}

}  // namespace

ThugAI::ThugAI() : MeleeAI(kThug) {}
BanditAI::BanditAI() : MeleeAI(kBandit) {}
PunkAI::PunkAI() : MeleeAI(kPunk) {}

// ---------------------------------------------------------------- authored values

void MeleeAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  // The hit's progress is timer / _durationAttack, and the damage lands once that passes _normalizeDamage.
  if (!(_durationAttack > 0))
    problems.push_back(
        engine::text::Format("_durationAttack is {0}; the hit's progress divides by it", _durationAttack));
  // StepAttack deals the hit only while the fraction is above this value, and the fraction does
  // not pass 1 before the attack ends.
  if (!(_normalizeDamage >= 0 && _normalizeDamage < 1))
    problems.push_back(
        engine::text::Format("_normalizeDamage is {0}; outside [0, 1) the hit never lands", _normalizeDamage));
  // Without a wind-up the brain goes straight to its hit and never clears the hit-made flag, so it hits once in
  // its life.
  if (!(_durationCharger > 0))
    problems.push_back(
        engine::text::Format("_durationCharger is {0}; a brain without a wind-up hits only once", _durationCharger));
  if (!std::isfinite(_distanceAttack) || !std::isfinite(_animateVelocity))
    problems.push_back("_distanceAttack and _animateVelocity must be numbers");
}

// ---------------------------------------------------------------- helpers

Zolt::RuntimeFlow::Character* MeleeAI::Hero() const {
  ::Enemy* self = Enemy();
  ::Location* loc = self ? self->Location() : nullptr;
  return loc ? loc->Character() : nullptr;
}

// With the enemy at 10, a reach of 1 and the hero at 8, the one-sided rule gives 9 to 10 and the
// other gives 9 to 11. A hero at exactly the same x counts as on the right. The range is stored
// under the enemy's object, the key RemoveRange uses.
void MeleeAI::RegisterRange() {
  Zolt::RuntimeFlow::Character* hero = Hero();
  if (!hero) return;
  const float x = transform().position().x;
  if (!_rules.rangeOnHeroSideOnly)
    _tossRange = engine::Vec2(x - _distanceAttack, x + _distanceAttack);
  else if (hero->Position().x < x)
    _tossRange = engine::Vec2(x - _distanceAttack, x);
  else
    _tossRange = engine::Vec2(x, x + _distanceAttack);
  hero->SetTossForbidden(gameObject(), _tossRange->x, _tossRange->y);
}

void MeleeAI::RemoveRange() {
  // Cleared even when there is no hero to tell, so TossForbiddenRange does not go on reporting a
  // range.
  _tossRange.reset();
  if (Zolt::RuntimeFlow::Character* hero = Hero()) hero->RemoveTossForbidden(gameObject());
}

void MeleeAI::ShowState(const char* state, float normalizedTime) {
  ::Enemy* self = Enemy();
  engine::Animator* a = self ? self->Animator() : nullptr;
  if (!a) return;
  if (_rules.showsStateAtTime)
    a->Play(state, 0, normalizedTime);
  else
    a->CrossFade(state, 0.1f, 0, normalizedTime);
}

// ---------------------------------------------------------------- hooks

void MeleeAI::OnDeath() {
  AI::OnDeath();
  // A death during the wind-up or the hit skips the removal in StepAttack, so the range is lifted
  // here.
  RemoveRange();
}

void MeleeAI::OnActiveRagdoll() {
  AI::OnActiveRagdoll();
  if (_rules.rangeRemovedOnRagdoll) RemoveRange();
}

void ThugAI::OnDeath() {
  if (ThugAim* aim = _aim.Get()) aim->EndAim();
  MeleeAI::OnDeath();
}

// The same quotient StepCharge shows, guarded against a wind-up of 0. It means something only in
// Charge, as the other states use _timer for their own ends.
float MeleeAI::NormalizedTime() const { return _durationCharger > 0 ? _timer / _durationCharger : 1.0f; }

void ThugAI::OnWindUpBegin() {
  if (ThugAim* aim = _aim.Get()) aim->BeginAim();
  if (::Enemy* self = Enemy())
    if (engine::Animator* a = self->Animator()) a->SetTrigger("Charge");
  PlaySound("man_hammer_up");
}

// StepCharge asks again on each step once the wind-up is over. While this returns true the state
// and _timer stay as they are, so clearing waitForAttack lets the hit begin on the next step.
// _animatorHeld records that the stop was made here, so the speed is put back only after a hold.
bool MeleeAI::HoldAtWindUpEnd() {
  ::Enemy* self = Enemy();
  engine::Animator* a = self ? self->Animator() : nullptr;
  if (waitForAttack) {
    if (a) a->speed = 0;
    _animatorHeld = true;
    return true;
  }
  if (_animatorHeld && a) a->speed = 1;
  _animatorHeld = false;
  return false;
}

void ThugAI::OnWindUpEnd() {
  if (::Enemy* self = Enemy())
    if (engine::Animator* a = self->Animator()) a->speed = 1;
}

void ThugAI::OnHitMoment() { PlaySound("man_hammer_hit"); }

void ThugAI::OnHitMade() {
  engine::Transform& t = transform();
  // The offset is turned by the enemy's rotation, so the effect stays on the same side of the body
  // whichever way it faces. It plays on a miss too.
  const engine::Vec3 at = t.position() + engine::math::Rotate(t.rotation(), _hitOffset);
  Zolt::FX::FXPool::Play(_hit, at, engine::math::LookRotation(t.forward()));
  if (ThugAim* aim = _aim.Get()) aim->EndAim();
}

// ---------------------------------------------------------------- the step

void MeleeAI::Update() {
  ::Enemy* self = Enemy();
  if (!self || self->IsDead()) return;
  if (engine::Animator* a = self->Animator())
    a->SetFloat("Velocity", glm::length(self->SmoothVelocity()) * _animateVelocity);
  // A zero direction gives nothing to face along, so the last rotation stays.
  if (self->Direction != engine::Vec3(0)) EnemyFacing::Face(transform(), self->Direction);

  switch (_state) {
    case State::FindTarget:
      StepFindTarget();
      break;
    case State::Move:
      if (WaitWithoutTarget()) return;  // no spacing on this step
      StepMove();
      break;
    case State::Charge:
      StepCharge();
      break;
    case State::Attack:
      StepAttack();
      break;
    case State::Cooldown:
      // The brain keeps following its target while it cools down.
      MoveToTarget(0.01f);
      StepCooldown(self->DelayAttack().Value());
      break;
    case State::Wait:
      StepWait();
      break;
    case State::FirstAttack:
      // The brain may still close in while the pause runs, but stands once the time is up. When
      // StepFirstAttack reports the end, the flag makes StepMove go on to the wind-up from then
      // on.
      if (_timer <= self->FirstDelayAttack().Value()) MoveToTarget(0.001f);
      if (StepFirstAttack(self->FirstDelayAttack().Value(),
                          _rules.firstPauseOnEnemyTime ? self->DeltaTime() : engine::Time::deltaTime))
        _isFirstAttackDone = true;
      break;
    default:
      break;
  }
  UpdatePosition(20);
}

void MeleeAI::StepMove() {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  const float d = self->DistanceTo(target);
  if (TargetIsHero()) {
    // MoveToTarget comes first because it does the walking; false from it means there is no more
    // way to go. Under arrivalNeedsFreeMove a frozen enemy does not count as arrived, so it cannot
    // start a wind-up.
    const bool arrived = !MoveToTarget(0.1f) && !(_rules.arrivalNeedsFreeMove && self->FreezeMove);
    if (!arrived) return;
    // The pause comes before the first attack only, and a delay of 0 skips it.
    if (self->FirstDelayAttack().Value() != 0 && !_isFirstAttackDone) {
      ChangeState(State::FirstAttack);
    } else if (_durationCharger == 0) {
      ChangeState(State::Attack);
      if (_rules.rangeWithoutWindUp) RegisterRange();
    } else {
      ChangeState(State::Charge);
      OnWindUpBegin();
      RegisterRange();
    }
    return;
  }
  // Here the target is not the hero. The brain follows it up to its approach distance and then
  // waits; the direct walk tests FreezeMove itself because it does not go through MoveToTarget.
  if (_rules.walksBehindEnemyItself) {
    if (d > target->ApproachDistance()) {
      if (!self->FreezeMove) {
        engine::Transform& t = transform();
        if (self->Direction != engine::Vec3(0)) EnemyFacing::Face(t, self->Direction);
        t.SetPosition(t.position() + self->Direction * self->DeltaTime() * self->Speed().Value());
      }
    } else {
      ChangeState(State::Wait);
    }
  } else if (!MoveToTarget(0)) {
    ChangeState(State::Wait);
  }
}

void MeleeAI::StepCharge() {
  ::Enemy* self = Enemy();
  if (_timer > _durationCharger) {
    if (HoldAtWindUpEnd()) return;
    OnWindUpEnd();
    // Arms the next hit. StepAttack sets the flag once the blow is made, and it must be cleared
    // before the attack state runs again.
    _isAttackDone = false;
    ChangeState(State::Attack);
    return;
  }
  ShowState("Charge", _timer / _durationCharger);
  // Attack speed shortens the wind-up: at 2, a wind-up of 0.2 takes 0.1 s of enemy time.
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
  // Registering again keeps the range in step with the enemy's position and with the side the hero
  // is on now.
  if (_rules.renewRangeInWindUp) RegisterRange();
}

void MeleeAI::StepAttack() {
  ::Enemy* self = Enemy();
  const bool frozen = self->FreezeAttack;
  // Without attackRunsWhileFrozen the whole attack stands still, timer included, and resumes where
  // it was.
  if (frozen && !_rules.attackRunsWhileFrozen) return;
  if (_timer > _durationAttack) {
    // Raised before the state change, so listeners still find the brain in Attack.
    OnAttackEnd.Invoke();
    ChangeState(State::Cooldown);
    return;
  }
  const float fraction = _timer / _durationAttack;
  ShowState("Attack", fraction);
  // With a duration of 0.2 and a threshold of 0.5 the blow falls on the first step whose timer is
  // above 0.1. For a brain that runs on while frozen, the blow stays pending and can still fall if
  // the freeze ends before the attack does.
  if (fraction > _normalizeDamage && !_isAttackDone && !frozen) {
    ITarget* target = Target();
    // A target that is missing or cannot take damage gives null here, and the blow then counts as
    // a miss.
    auto* damageable = dynamic_cast<Zolt::RuntimeFlow::IDamageable*>(target);
    // The enemy's own radius is taken off the reach: with a reach of 1 and a radius of 0.3, the
    // target must be nearer than 0.7.
    const bool inReach = damageable && self->DistanceTo(target) < _distanceAttack - self->Radius();
    OnHitMoment();
    if (inReach) damageable->AddDamage(self->Damage().Value(), self, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
    OnHitMade();
    _isAttackDone = true;
    // A hit lifts the range for every brain; after a miss only those with rangeRemovedOnMiss lift
    // it here.
    if (inReach || _rules.rangeRemovedOnMiss) RemoveRange();
  }
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
}
