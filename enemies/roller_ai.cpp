/*
 * Drives the roller through a state switch in Update. Start caches the clip lengths and the dash
 * effect; Update then refreshes the animation factor, facing and roll speed before the current
 * state's step uses them. StepMove leads to Charge in front of the hero or to Wait behind another
 * target, and StepCharge and StepAttack both run on _timer and fit their clips to the authored
 * durations. The no-throw range opens with the wind-up and closes on a hit, at death or at a
 * ragdoll.
 */
#include "enemies/roller_ai.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/controller.hpp"
#include "engine/audio/audio.hpp"
#include "engine/fx/trail_renderer.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "foundation/engine_utilities.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

namespace {

constexpr engine::Quat kUnrotated{1, 0, 0, 0};

float ClipLength(const engine::Animator* animator, const char* name) {
  const engine::AnimationClip* clip =
      animator ? Zolt::AnimatorExtention::GetAnimationClipFromAnimatorByName(animator, name) : nullptr;
  return clip ? clip->length : 0.0f;
}

}  // namespace

void RollerAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  // Written as a negated comparison so that NaN is reported too; a plain <= 0 would let it
  // through.
  if (!(_durationCharge > 0))
    problems.push_back(
        engine::text::Format("_durationCharge is {0}; the wind-up's clip speed divides by it", _durationCharge));
  if (!(_durationAttack > 0))
    problems.push_back(
        engine::text::Format("_durationAttack is {0}; the spin's progress divides by it", _durationAttack));
  // StepAttack hits once progress exceeds this value and leaves the state when progress passes 1,
  // so a value of 1 could never be exceeded in time.
  if (!(_normalizeDamage >= 0 && _normalizeDamage < 1))
    problems.push_back(
        engine::text::Format("_normalizeDamage is {0}; outside [0, 1) the spin never hits", _normalizeDamage));
  if (!(_moveAcceleration > 0))
    problems.push_back(
        engine::text::Format("_moveAcceleration is {0}; the roller would never roll", _moveAcceleration));
  if (!(_moveFade >= 0)) problems.push_back(engine::text::Format("_moveFade is {0}", _moveFade));
  // The wind-up and the spin fit their clips to their durations.
  if (const auto* enemy = GetComponent<::Enemy>())
    if (const engine::Animator* a = enemy->Animator())
      for (const char* clip : {"Combo", "Charge"})
        if (ClipLength(a, clip) <= 0)
          problems.push_back(engine::text::Format("the animator has no clip \"{0}\" with a length", clip));
}

Zolt::RuntimeFlow::Character* RollerAI::Hero() const {
  ::Enemy* self = Enemy();
  ::Location* loc = self ? self->Location() : nullptr;
  return loc ? loc->Character() : nullptr;
}

void RollerAI::RemoveRange() {
  // The local copy is cleared even when there is no hero to tell, so TossForbiddenRange stops
  // reporting it.
  _tossRange.reset();
  if (Zolt::RuntimeFlow::Character* hero = Hero()) hero->RemoveTossForbidden(gameObject());
}

void RollerAI::SetHitEffects(bool on) {
  if (engine::ParticleSystem* hit = hitParticle.Get()) {
    hit->gameObject().SetActive(on);
    if (on) hit->Play();
  }
  for (const auto& trail : hitTrails)
    if (engine::TrailRenderer* t = trail.Get()) t->emitting = on;
}

void RollerAI::ShowWarning(bool shown) {
  engine::ParticleSystem* w = warning.Get();
  if (!w) return;
  w->gameObject().SetActive(shown);
  if (shown) w->Play();
}

void RollerAI::PlayDash() {
  if (Zolt::FX::FXItem* fx = dashFx.Get()) fx->Play();
}

void RollerAI::SetAnimatorSpeed(float speed) {
  if (::Enemy* self = Enemy())
    if (engine::Animator* a = self->Animator()) a->speed = speed;
}

void RollerAI::Start() {
  // Update calls Start itself if it runs first; the flag keeps the setup, and the pooled dash
  // effect it takes, from happening twice.
  if (_started) return;
  _started = true;
  // The mark grows with the reach: a reach of 2 gives a scale of 3.7 in x and z.
  if (engine::ParticleSystem* w = warning.Get())
    w->transform().SetLocalScale(engine::Vec3(_distanceAttack * 1.85f, 1, _distanceAttack * 1.85f));
  if (engine::ParticleSystem* hit = hitParticle.Get()) hit->gameObject().SetActive(false);
  for (const auto& trail : hitTrails)
    if (engine::TrailRenderer* t = trail.Get()) t->emitting = false;
  ::Enemy* self = Enemy();
  if (!self) return;
  hpBarOffsetDefault = self->_offsetHpBar;
  attackAnimRealLength = ClipLength(self->Animator(), "Combo");
  chargeAnimRealLength = ClipLength(self->Animator(), "Charge");
  dashFx = Zolt::FX::FXPool::Play(dashType, dashFXPosition, kUnrotated, &self->transform());
  _skating.assign(movingTrails.size(), false);
}

// The dash effect was taken from the pool in Start and is held until here, where it is stopped
// before it goes back.
void RollerAI::OnDestroy() {
  if (Zolt::FX::FXItem* fx = dashFx.Get()) {
    fx->Stop();
    fx->ReturnToPool();
  }
  dashFx = nullptr;
}

void RollerAI::OnDeath() {
  AI::OnDeath();
  RemoveRange();
}

void RollerAI::OnActiveRagdoll() {
  AI::OnActiveRagdoll();
  RemoveRange();
}

// Expects an enemy and a speed_animationMP already set, both of which Update sees to before it
// runs a step. With an acceleration of 2 the factor climbs from 0 to 1 in half a second. At factor
// 0.5, speed 3 and animation factor 1, a frame of 0.1 s moves the roller 0.15. A zero direction
// keeps the facing.
void RollerAI::Muve(engine::Vec3 direction) {
  ::Enemy* self = Enemy();
  engine::Transform& t = transform();
  if (direction != engine::Vec3(0)) t.SetRotation(engine::math::LookRotation(direction));
  const float dt = self->DeltaTime();
  speed_accelerationMP = std::min(1.0f, speed_accelerationMP + dt * _moveAcceleration);
  t.SetPosition(t.position() + direction * speed_accelerationMP * speed_animationMP * dt * self->Speed().Value());
}

void RollerAI::UpdateSkateTrails() {
  _skating.resize(movingTrails.size(), false);
  for (size_t i = 0; i < movingTrails.size(); ++i) {
    engine::ParticleSystem* trail = movingTrails[i].Get();
    if (!trail) continue;
    const bool skate = _state == State::Move && trail->transform().position().y < movingTrailsPlayHeight;
    // Play and Stop are called just on a change, so a running trail is not restarted frame after
    // frame.
    if (skate == _skating[i]) continue;
    _skating[i] = skate;
    if (skate)
      trail->Play();
    else
      trail->Stop();
  }
}

void RollerAI::Update() {
  ::Enemy* self = Enemy();
  if (!self) return;
  if (!_started) Start();
  // The dead roller's mark and hit effects are put out here, and no state runs any more.
  if (self->IsDead()) {
    if (engine::ParticleSystem* w = warning.Get()) w->gameObject().SetActive(false);
    SetHitEffects(false);
    return;
  }
  engine::Animator* animator = self->Animator();
  const float speedMP = animator ? animator->GetFloat("speedMP") : 0.0f;
  // An animator that is missing or reports 0 counts as factor 1; otherwise the roller could not
  // move.
  speed_animationMP = speedMP == 0 ? 1.0f : speedMP;
  UpdateSkateTrails();
  if (self->Direction != engine::Vec3(0)) transform().SetRotation(engine::math::LookRotation(self->Direction));
  if (_state != State::Move) {
    if (Zolt::FX::FXItem* fx = dashFx.Get()) fx->Stop();
    // With a fade of 2, full roll dies away in half a second. This runs before the switch, so it
    // goes by the state the frame began with.
    speed_accelerationMP = std::max(0.0f, speed_accelerationMP - self->DeltaTime() * _moveFade);
  }
  if (animator) animator->SetFloat("Velocity", _animateVelocity * speed_accelerationMP);

  switch (_state) {
    case State::FindTarget:
      if (StepFindTarget()) PlayDash();
      break;
    case State::Move:
      if (WaitWithoutTarget()) return;
      StepMove();
      break;
    case State::Charge:
      StepCharge();
      break;
    case State::Attack:
      StepAttack();
      break;
    case State::Cooldown:
      StepCooldown(self->DelayAttack().Value());
      break;
    case State::Wait:
      if (StepWait()) PlayDash();
      break;
    default:
      break;
  }
  UpdatePosition(20);
}

void RollerAI::StepMove() {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  const float d = self->DistanceTo(target);
  if (TargetIsHero()) {
    // The margin starts the wind-up slightly early: an approach distance of 1 triggers it at 1.1.
    // The hero's own distance counts here, the roller's own for another target.
    if (d <= target->ApproachDistance() + 0.1f) {
      ChangeState(State::Charge);
      if (engine::Animator* a = self->Animator()) a->SetTrigger("Charge");
      ShowWarning(true);
      if (Zolt::RuntimeFlow::Character* hero = Hero()) {
        const float x = transform().position().x;
        // Fixed where the wind-up begins: at x 5 with a reach of 1 the range is 4 to 6.
        _tossRange = engine::Vec2(x - _distanceAttack, x + _distanceAttack);
        hero->SetTossForbidden(gameObject(), _tossRange->x, _tossRange->y);
      }
    } else if (!self->FreezeMove) {
      Muve(self->Direction);
    }
    return;
  }
  if (d <= self->ApproachDistance()) {
    ChangeState(State::Wait);
    // Behind another enemy the speed drops to zero at once instead of fading, so the next roll
    // builds up from rest.
    speed_accelerationMP = 0;
  } else if (!self->FreezeMove) {
    Muve(self->Direction);
  }
}

void RollerAI::StepCharge() {
  ::Enemy* self = Enemy();
  if (_timer > _durationCharge) {
    ChangeState(State::Attack);
    if (engine::AudioSystem::SoundGroupExists("roller")) engine::AudioSystem::PlaySound("roller");
    SetAnimatorSpeed(1);
    // Both latches are cleared for the new spin; left set, they would suppress its hit and its
    // effects.
    _isAttackDone = false;
    _isHitParticlePlay = false;
    if (engine::Animator* a = self->Animator()) a->SetTrigger("Attack");
    return;
  }
  // Nine tenths of the speed that would fit the clip into the wind-up.
  SetAnimatorSpeed(chargeAnimRealLength > 0 ? chargeAnimRealLength / _durationCharge * 0.9f : 1.0f);
  // Attack speed scales the clock, so a value of 2 halves the wind-up.
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
}

void RollerAI::StepAttack() {
  ::Enemy* self = Enemy();
  // While frozen the timer stands still, so the spin later goes on from the same point.
  if (self->FreezeAttack) return;
  if (_timer > _durationAttack) {
    ShowWarning(false);
    ChangeState(State::Cooldown);
    SetAnimatorSpeed(1);
    return;
  }
  // A clip of 0.6 s in a spin of 0.2 s plays at speed 3.
  SetAnimatorSpeed(attackAnimRealLength > 0 ? attackAnimRealLength / _durationAttack : 1.0f);
  const float n = _timer / _durationAttack;
  // Built from the stored default each time, so the curve's offset does not pile up over frames.
  self->_offsetHpBar = hpBarOffsetDefault + engine::Vec3(0, 1, 0) * HPBarOffset.Evaluate(n);
  self->HPBarTrack();
  if (n > _normalizedHitParticleStart && !_isHitParticlePlay) {
    _isHitParticlePlay = true;
    SetHitEffects(true);
  }
  // Repeated on the frames after the end; the latch above keeps the effects from coming back on in
  // this spin.
  if (n >= _normalizedHitParticleEnd) SetHitEffects(false);
  if (n > _normalizeDamage && !_isAttackDone) {
    ITarget* target = Target();
    auto* damageable = dynamic_cast<Zolt::RuntimeFlow::IDamageable*>(target);
    // The roller's own radius is taken off the reach: with a reach of 1 and a radius of 0.3, the
    // target must be nearer than 0.7. A target that cannot take damage casts to null and is passed
    // over.
    if (damageable && Lives(target) && self->DistanceTo(target) < _distanceAttack - self->Radius()) {
      damageable->AddDamage(self->Damage().Value(), self, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
      RemoveRange();
    }
    // Set on a miss as well, so a spin gets a single try and a hero who steps in later is not hit.
    _isAttackDone = true;
  }
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
}
