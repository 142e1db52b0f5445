/*
 * Runs two armed melee enemies as frame-by-frame state machines that find a target, walk up, wind
 * up, strike and cool down, or wait in line when the target is another enemy. The armed bandit
 * strikes once per attack and can dash at its target along a curve. The gangster works through a
 * list of blows in one attack and registers a toss-forbidden range on the hero beforehand. Both
 * drive the attack animation from the base timer, so pose, trail and blow share one clock. Death,
 * ragdoll and flight release what an interrupted attack still holds.
 */
#include "enemies/armed_melee_ai.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "enemies/warnings.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

namespace {

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::IDamageable;

// An empty name or an unknown group is skipped silently, so callers can pass the empty result of
// GetRandomSoundName straight in.
void PlaySound(const std::string& group) {
  if (!group.empty() && engine::AudioSystem::SoundGroupExists(group)) engine::AudioSystem::PlaySound(group);
}

Zolt::RuntimeFlow::Character* HeroOf(const Enemy* self) {
  ::Location* loc = self ? self->Location() : nullptr;
  return loc ? loc->Character() : nullptr;
}

// The blow: only a damageable target within reach takes it.
bool Strike(Enemy& self, ITarget* target, float reach, float damage) {
  // The cast gives null for a null target as well as for one that takes no damage, so callers need
  // no check of their own.
  auto* damageable = dynamic_cast<IDamageable*>(target);
  // The striker's own radius shortens the reach: with reach 2 and radius 0.4 the target must be
  // nearer than 1.6. The distance is measured now, so movement made earlier in the same step
  // counts.
  if (!damageable || !AI::Lives(target) || !(self.DistanceTo(target) < reach - self.Radius())) return false;
  damageable->AddDamage(damage, &self, AttackType::NORMAL, true, true);
  return true;
}

void Face(engine::Transform& t, const Enemy& self) {
  // A zero direction gives no rotation to look along, so the body keeps the one it has.
  if (self.Direction != engine::Vec3(0)) t.SetRotation(engine::math::LookRotation(self.Direction));
}

void NeedPositive(std::vector<std::string>& problems, const char* name, float v, const char* why) {
  // Written as a negated comparison so that NaN, which fails every comparison, is reported too.
  if (!(v > 0)) problems.push_back(engine::text::Format("{0} is {1}; {2}", name, v, why));
}

void NeedMoment(std::vector<std::string>& problems, const std::string& name, float v) {
  // Progress starts at 0 and a blow needs progress above its moment, hence the half-open range.
  // NaN is reported as well.
  if (!(v >= 0 && v < 1))
    problems.push_back(engine::text::Format("{0} is {1}; outside [0, 1) the blow never lands", name, v));
}

}  // namespace

// ================================================================ armed bandit

void ArmedBanditAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  NeedPositive(problems, "_durationAttack", _durationAttack, "the attack's progress divides by it");
  NeedPositive(problems, "_dashSpeed", _dashSpeed, "a dash's time divides by it");
  NeedMoment(problems, "_normalizeDamage", _normalizeDamage);
  // Zero is allowed: StepMove then goes straight to the attack and the wind-up's division is never
  // reached.
  if (!(_durationCharger >= 0))
    problems.push_back(engine::text::Format("_durationCharger is {0}; the wind-up never ends", _durationCharger));
  // Zero is allowed and means the bandit never dashes, because the dash length is capped by this
  // value.
  if (!(_maxDashDistance >= 0) || !std::isfinite(_maxDashDistance))
    problems.push_back(engine::text::Format("_maxDashDistance is {0}", _maxDashDistance));
}

std::string ArmedBanditAI::GetRandomSoundName() const {
  const std::vector<std::string>* names = _weapon == Weapon::Bat       ? &_batSoundNames
                                          : _weapon == Weapon::Crowbar ? &_crowbarSoundNames
                                                                       : nullptr;
  // The list must be known to hold something before an index is drawn from it; other weapons have
  // no list and stay silent.
  if (!names || names->empty()) return {};
  return (*names)[engine::Random::Range(0, static_cast<int>(names->size()))];
}

void ArmedBanditAI::DestroySwing() {
  // Back to the pool once its particles die out; a trail left stopped outside the pool would be lost to it.
  if (_swingFX)
    if (Zolt::FX::FXItem* item = _swingFX->Live()) item->ReturnToPool();
  // Leaves the holder empty, so calling this again, as UpdateSwing does on each step past the end
  // time, does nothing.
  _swingFX.reset();
}

void ArmedBanditAI::PlayState(const char* state) {
  if (engine::Animator* a = Enemy()->Animator()) a->Play(state, 0, 0);
}

void ArmedBanditAI::OnSetup() {
  ChangeState(State::FindTarget);
  // Its own set-up replaces the base one, but the shared spacing can still ask it to jump down from a tall object.
  enemySpotJumpSettings = Zolt::Data::DB::Instance()->enemySpotJumpSettings();
  invulnerabilityTypes.insert("Zolt.RuntimeFlow.AffectorStun");
  if (engine::Animator* a = Enemy()->Animator()) a->speed = 0;
  // The authored pose of the weapon joint is kept here so that OnDeactiveRagdoll can put it back.
  if (engine::Transform* joint = _weaponJoint.Get()) {
    _weaponJointPos = joint->localPosition();
    _weaponJointRot = joint->localRotation();
  }
}

void ArmedBanditAI::RefindTarget() {
  AI::RefindTarget();
  // Replaces whatever the base kept, even the hero, so an enemy now ahead in the lane becomes the
  // target. The result can be null, which the walk and the attack both handle.
  SetTarget(FindTarget());
}

void ArmedBanditAI::OnDeath() {
  // Update returns at once for a dead enemy, so UpdateSwing would never end a trail still playing.
  AI::OnDeath();
  DestroySwing();
}

void ArmedBanditAI::OnActiveRagdoll() {
  AI::OnActiveRagdoll();
  DestroySwing();
  // With the timer at 0, an attack entered or resumed afterwards captures a fresh start position
  // and dash length instead of using those from before the fall.
  _timer = 0;
  _isAttackDone = false;
  _dashInProgress = false;
  _gettingCloser = false;
}

void ArmedBanditAI::OnFly() { OnActiveRagdoll(); }

void ArmedBanditAI::OnDeactiveRagdoll() {
  if (engine::Transform* joint = _weaponJoint.Get()) {
    joint->SetLocalPosition(_weaponJointPos);
    joint->SetLocalRotation(_weaponJointRot);
  }
}

void ArmedBanditAI::WalkStep() {
  ::Enemy* self = Enemy();
  if (self->FreezeMove) return;
  engine::Transform& t = transform();
  Face(t, *self);
  t.SetPosition(t.position() + self->Direction * self->DeltaTime() * self->Speed().Value());
}

void ArmedBanditAI::UpdateSwing(float t) {
  // The time runs on from wind-up into attack, as StepAttack adds the wind-up's length. With a
  // wind-up of 0.4, a start of 0.3 and an end of 0.7, the trail appears during the wind-up and
  // goes once the attack's timer passes 0.3. The played flag stops it from starting again until
  // the next walk clears it.
  if (t > _swingStartTime && !_swingFXPlayed) {
    DestroySwing();
    _swingFX.emplace(Zolt::FX::FXPool::Play(Zolt::FX::FXType::GangsterSwing, _swingRoot.Get()));
    _swingFXPlayed = true;
  }
  if (t > _swingEndTime && _swingFXPlayed) DestroySwing();
}

void ArmedBanditAI::Update() {
  ::Enemy* self = Enemy();
  if (!self || self->IsDead()) return;
  if (engine::Animator* a = self->Animator())
    a->SetFloat("Velocity", glm::length(self->SmoothVelocity()) * _animateVelocity);
  Face(transform(), *self);

  switch (_state) {
    case State::FindTarget:
      if (StepFindTarget()) PlayState("State");
      break;
    case State::Move:
      _swingFXPlayed = false;
      if (WaitWithoutTarget()) return;
      StepMove();
      break;
    case State::FirstAttack:
      // Engine frame time: the enemy's own slow-down does not stretch this pause.
      if (StepFirstAttack(self->FirstDelayAttack().Value(), engine::Time::deltaTime)) {
        _isFirstAttackDone = true;
        PlayState("State");
      }
      break;
    case State::Charge:
      StepCharge();
      break;
    case State::Attack:
      StepAttack();
      return;  // the attack places the body itself
    case State::Cooldown:
      // The timer is 0 on entry and StepCooldown advances it afterwards, so the resting animation
      // is started on entry rather than restarted throughout the cooldown.
      if (_timer == 0) {
        PlayState("State");
        if (engine::Animator* a = self->Animator()) a->speed = 1;
      }
      StepCooldown(self->DelayAttack().Value());
      break;
    case State::Wait:
      StepWait();
      break;
    default:
      break;
  }
  UpdatePosition(20);
}

void ArmedBanditAI::StepMove() {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  const float d = self->DistanceTo(target);
  if (TargetIsHero()) {
    // The ground a dash could cover, which StepAttack works out in the same way when the attack
    // begins.
    const float g = std::min(d - target->ApproachDistance(), _maxDashDistance);
    // Attacks from where the dash will have brought the target into reach by the moment of the
    // blow. With reach 2, radius 0.3, approach distance 1, dash limit 2 and a curve value of 0.5
    // at that moment, a distance of 2 passes (1.6 + 0.5 = 2.1), while 3 does not (1.6 + 1 = 2.6).
    // The 0.1 keeps a margin inside the limit Strike tests.
    if (d < _distanceAttack - self->Radius() - 0.1f + g * _dashCurve.Evaluate(_normalizeDamage)) {
      // The opening pause is taken once: Update sets the flag when it ends, and a ragdoll does not
      // clear it.
      if (self->FirstDelayAttack().Value() != 0 && !_isFirstAttackDone)
        ChangeState(State::FirstAttack);
      else
        ChangeState(_durationCharger == 0 ? State::Attack : State::Charge);
    } else {
      WalkStep();
    }
    return;
  }
  const float a = self->ApproachDistance();
  const float s = self->StartApproachDistance();
  // Two thresholds keep the bandit from stopping and starting behind another enemy. With approach
  // 1 and start distance 0.5, it sets off beyond 1.6 and keeps closing in until it is under 1.1;
  // between the two, the flag remembers which way it was going.
  if (d > a + s + 0.1f)
    _gettingCloser = true;
  else if (!_gettingCloser)
    ChangeState(State::Wait);
  if (d < a + 0.1f)
    _gettingCloser = false;
  else
    WalkStep();
}

void ArmedBanditAI::StepCharge() {
  ::Enemy* self = Enemy();
  _dashInProgress = false;
  UpdateSwing(_timer);
  // The timer is tested before the division, so the wind-up's progress never exceeds 1.
  if (_timer > _durationCharger) {
    _isAttackDone = false;
    ChangeState(State::Attack);
  } else {
    if (engine::Animator* a = self->Animator()) a->Play("Charge", 0, _timer / _durationCharger);
    _timer += self->DeltaTime() * self->SpeedAttack().Value();
  }
}

void ArmedBanditAI::StepAttack() {
  ::Enemy* self = Enemy();
  // Leaves before the timer moves, so a frozen attack holds its pose and continues from the same
  // point. A freeze on the first step also delays the dash set-up.
  if (self->FreezeAttack) return;
  UpdateSwing(_timer + _durationCharger);
  ITarget* target = Target();
  // The target can go while the bandit attacks (a lane change finds none after the hero's death): the swing then
  // runs out without a dash or a blow.
  const bool alive = Lives(target);
  const float d = alive ? self->DistanceTo(target) : 1000;
  if (_timer == 0) {
    // Also for an attack without a wind-up, which never passes the wind-up's reset.
    _isAttackDone = false;
    // Start point and length are fixed for the whole attack, so the dash does not follow a target
    // that moves meanwhile.
    _beginPositionDash = transform().position();
    _distanceToCharacterDash = alive ? std::min(d - target->ApproachDistance(), _maxDashDistance) : 0;
    _dashInProgress = _distanceToCharacterDash > 0;
    PlaySound(GetRandomSoundName());
  }
  const float length = std::max(_distanceToCharacterDash, 0.0f);
  // A long dash stretches the attack to keep to the dash speed: 3 units at speed 5 take 0.6, even
  // if the authored attack lasts 0.5. The blow's moment is a fraction of this stretched time.
  const float duration = std::max(_durationAttack, length / _dashSpeed);
  const float n = _timer / duration;
  if (engine::Animator* a = self->Animator()) a->Play("Attack", 0, n);
  // The dash sets the position from its start point instead of adding to it, so the spacing step
  // must stay out until the dash ends; otherwise the next frame would overwrite its correction.
  if (_dashInProgress)
    transform().SetPosition(_beginPositionDash + self->Direction * length * _dashCurve.Evaluate(n));
  else
    UpdatePosition(20);
  if (alive && d < target->ApproachDistance()) _dashInProgress = false;
  // Marked as done even when Strike misses, so an attack has one chance to hit.
  if (n > _normalizeDamage && !_isAttackDone) {
    Strike(*self, target, _distanceAttack, self->Damage().Value());
    _isAttackDone = true;
  }
  // Tested after the blow, so a long frame cannot skip it: if progress jumps from 0.85 to 1.05, a
  // blow set at 0.9 still falls on this last step.
  if (_timer > duration)
    ChangeState(State::Cooldown);
  else
    _timer += self->DeltaTime() * self->SpeedAttack().Value();
}

// ================================================================ gangster

void GangsterAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  // StepAttack indexes the list without checking its size and relies on this.
  if (attacks.empty()) problems.push_back("attacks is empty; an attack needs at least one blow");
  NeedPositive(problems, "chargeDuration", chargeDuration, "the wind-up's progress divides by it");
  NeedPositive(problems, "attackDuration", attackDuration, "the attack's progress divides by it");
  for (size_t i = 0; i < attacks.size(); ++i)
    NeedMoment(problems, engine::text::Format("attacks[{0}].normalizeDamage", i), attacks[i].normalizeDamage);
  if (!(cooldownTime >= 0) || !std::isfinite(cooldownTime))
    problems.push_back(engine::text::Format("cooldownTime is {0}", cooldownTime));
}

void GangsterAI::SetSwingRoot(bool isBat) { swingRoot = isBat ? batSwingRoot : clubSwingRoot; }

void GangsterAI::ResetAttacks() {
  // Index and flags must be reset together; a flag left set would make the next attack pass over
  // that blow.
  currentAttackIndex = 0;
  for (Attack& a : attacks) a.isAttackDone = false;
}

void GangsterAI::DestroySwing() {
  if (swingFX)
    if (Zolt::FX::FXItem* item = swingFX->second.Live()) Zolt::FX::FXPool::Push(*item);
  swingFX.reset();
}

void GangsterAI::RemoveToss() {
  // The ban is registered under this game object, so the same object is used to lift it.
  // Interruptions call this whether or not a ban was set.
  _tossRange.reset();
  if (Zolt::RuntimeFlow::Character* hero = HeroOf(Enemy())) hero->RemoveTossForbidden(gameObject());
}

void GangsterAI::OnSetup() {
  if (ThugAim* mark = aim.Get())
    if (engine::ParticleSystem* ps = mark->Particle()) {
      engine::Vec3 s = ps->transform().localScale();
      // Stretches the aim mark to match the reach: an attack distance of 6 with a divider of 3
      // gives a length scale of 2.
      s.z = attackDistance / ZScaleDivider;
      ps->transform().SetLocalScale(s);
    }
  if (engine::Transform* joint = weaponJoint.Get()) {
    weaponJointPos = joint->localPosition();
    weaponJointRot = joint->localRotation();
  }
  // Keeps a root already chosen through SetSwingRoot.
  if (!swingRoot) swingRoot = batSwingRoot;
  AI::OnSetup();
}

void GangsterAI::OnDeath() {
  AI::OnDeath();
  if (ThugAim* mark = aim.Get()) mark->EndAim();
  DestroySwing();
  RemoveToss();
}

void GangsterAI::OnActiveRagdoll() {
  AI::OnActiveRagdoll();
  // The aim mark, the trail and the toss ban all exist outside the state machine and would outlast
  // the interrupted attack. Clearing the blows makes the next attack open with the first one.
  if (ThugAim* mark = aim.Get()) mark->EndAim();
  DestroySwing();
  ResetAttacks();
  RemoveToss();
}

void GangsterAI::OnFly() { OnActiveRagdoll(); }

void GangsterAI::OnDeactiveRagdoll() {
  if (engine::Transform* joint = weaponJoint.Get()) {
    joint->SetLocalPosition(weaponJointPos);
    joint->SetLocalRotation(weaponJointRot);
  }
}

void GangsterAI::Update() {
  ::Enemy* self = Enemy();
  if (!self || self->IsDead()) return;
  Face(transform(), *self);
  engine::Animator* animator = self->Animator();

  switch (_state) {
    case State::FindTarget:
      StepFindTarget();
      break;
    case State::Move:
      if (WaitWithoutTarget()) return;
      StepMove();
      if (_state == State::Charge) return;
      break;
    case State::Charge:
      if (_timer > chargeDuration) {
        ChangeState(State::Attack);
        return;
      }
      if (animator) animator->Play("Charge", 0, _timer / chargeDuration);
      _timer += self->DeltaTime() * self->SpeedAttack().Value();
      break;
    case State::Attack:
      // Only the attack itself is frozen; its timer stands still while the spacing below goes on.
      if (!self->FreezeAttack) {
        StepAttack();
        if (_state == State::Cooldown) return;
      }
      break;
    case State::Cooldown:
      // On leaving the cooldown both animator parameters set at the attack's end are cleared, so
      // neither pulls the animation back into it.
      if (StepCooldown(cooldownTime) && animator) {
        animator->ResetTrigger("Cooldown");
        animator->SetBool("IsCooldown", false);
      }
      break;
    case State::Wait:
      if (animator) animator->SetTrigger("Idle");
      StepWaitInLine();
      break;
    default:
      break;
  }
  UpdatePosition(20);
}

void GangsterAI::StepMove() {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  if (TargetIsHero()) {
    // False means the gangster has arrived, because Update has already turned a walk without a
    // target into a wait.
    if (!MoveToTarget(0.1f)) {
      if (ThugAim* mark = aim.Get()) mark->BeginAim();
      if (Zolt::RuntimeFlow::Character* hero = HeroOf(self)) {
        // The range reaches from the gangster over its attack distance towards the hero, lower
        // bound first. At x 10 with distance 4, a hero at 8 gives 6 to 10 and a hero at 12 gives
        // 10 to 14. It is fixed here and does not follow later movement.
        const float x = transform().position().x;
        _tossRange =
            hero->Position().x - x < 0 ? engine::Vec2(x - attackDistance, x) : engine::Vec2(x, x + attackDistance);
        hero->SetTossForbidden(gameObject(), _tossRange->x, _tossRange->y);
      }
      ChangeState(State::Charge);
    } else if (engine::Animator* a = self->Animator()) {
      a->Play("Walk");
    }
    return;
  }
  if (!(self->DistanceTo(target) > target->ApproachDistance())) {
    ChangeState(State::Wait);
  } else if (!self->FreezeMove) {
    engine::Transform& t = transform();
    Face(t, *self);
    t.SetPosition(t.position() + self->Direction * self->DeltaTime() * self->Speed().Value());
  }
}

void GangsterAI::StepAttack() {
  ::Enemy* self = Enemy();
  engine::Animator* animator = self->Animator();
  // Tested before anything plays, so progress below stays under 1 and the blows are reset before
  // the next attack.
  if (_timer >= attackDuration) {
    ChangeState(State::Cooldown);
    if (animator) {
      animator->SetTrigger("Cooldown");
      animator->SetBool("IsCooldown", true);
    }
    if (ThugAim* mark = aim.Get()) mark->EndAim();
    ResetAttacks();
    return;
  }
  const float n = _timer / attackDuration;
  if (animator) animator->Play("Attack", 0, n);
  // A copy, because currentAttackIndex moves on below while this step still deals with the same
  // blow. At most one blow falls per step, in list order.
  const int index = currentAttackIndex;
  Attack& e = attacks[index];
  // A blow already struck starts no trail: the index rests on the last blow until the rest, and the trail would
  // otherwise flicker on and off every frame.
  if (n > e.swingOffset && !swingFX && !e.isAttackDone)
    swingFX.emplace(e.swingDestroyOffset,
                    HeldFx(Zolt::FX::FXPool::Play(Zolt::FX::FXType::GangsterSwing, swingRoot.Get())));
  if (n > e.normalizeDamage && !e.isAttackDone) {
    Strike(*self, Target(), attackDistance, self->Damage().Value());
    // Sound and effect depend on the blow's place in the list, not on whether Strike hit; a blow
    // after the third has neither.
    if (index == 0 || index == 1) {
      PlaySound(HitSounds[engine::Random::Range(0, static_cast<int>(HitSounds.size()))]);
    } else if (index == 2) {
      engine::Transform& t = transform();
      // The offset is given in the body's own axes, so it is rotated to stay in front of whichever
      // way the gangster faces.
      Zolt::FX::FXPool::Play(hit, t.position() + engine::math::Rotate(t.rotation(), hitOffset),
                             engine::math::LookRotation(t.forward()));
      PlaySound("man_hammer_hit");
    }
    e.isAttackDone = true;
    // Stops at the last blow: with three blows the index goes 0, 1, 2 and stays at 2, where the
    // done flag prevents a second strike.
    currentAttackIndex = std::min(index + 1, static_cast<int>(attacks.size()) - 1);
    // The first blow already lifts the toss ban, even if it misses.
    RemoveToss();
  }
  // The end time was stored when the trail began, as the index may have moved on since. If the
  // first blow falls at 0.3 and its trail ends at 0.4, the trail still ends by its own value while
  // the second blow is current.
  if (swingFX && n > swingFX->first) DestroySwing();
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
}
