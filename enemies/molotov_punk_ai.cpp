/*
 * Flies a thrown fire bottle to a fixed point and runs the enemy brain that throws it. Each frame
 * the brain's Update turns the enemy and hands over to the step for the current state; the steps
 * share _timer, _isAttackDone and countProjectile, which decides whether an attack is a throw or a
 * blow. Release clones the bottle, fills in its public fields and calls Launch last. From then on
 * the bottle moves by its own Update until Burst. The no-toss range that Launch gives the hero is
 * withdrawn by Burst or, failing that, by OnDestroy.
 */
#include "enemies/molotov_punk_ai.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/time.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/fx_pool.hpp"

namespace {

constexpr engine::Quat kUnrotated{1, 0, 0, 0};
constexpr float kPi = 3.14159265358979f;

Zolt::RuntimeFlow::Character* LevelHero() {
  Runtime* rt = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  ::Location* loc = rt ? rt->CurrentLocation() : nullptr;
  return loc ? loc->Character() : nullptr;
}

}  // namespace

// ================================================================ the bottle

void MolotovPunkMolotov::Launch() {
  engine::Transform& t = transform();
  startPosition = t.position();
  // Progress is measured against the aimed point even when the path below ends a radius to the
  // side, so the flight time does not depend on the random pick.
  distance = glm::length(targetPosition - startPosition);
  const engine::Vec3 heading = targetPosition - startPosition;
  if (glm::length(heading) > 1e-5f) t.SetRotation(engine::math::LookRotation(glm::normalize(heading)));
  isLaunch = true;
  if (engine::GameObject* v = visualRoot.Get()) v->SetActive(true);
  // The path may end a radius to either side of the aimed point, or on it.
  const int k = engine::Random::Range(-1, 2);
  randomTargetPosition = targetPosition + engine::Vec3(static_cast<float>(k) * radiusDamage, 0, 0);
  if (const RadiusAim* mark = waring.Get()) {
    auto* copy = engine::Object::Instantiate(mark->gameObject(), targetPosition, kUnrotated, t.parent());
    currentWarning = copy->GetComponent<RadiusAim>();
    if (RadiusAim* w = currentWarning.Get()) w->SetRadius(radiusDamage);
  }
  // The range is stored under this bottle's game object, the same key RemoveRange uses. Aimed at x
  // = 5 with a radius of 1, it covers 4 to 6.
  if (Zolt::RuntimeFlow::Character* hero = LevelHero())
    hero->SetTossForbidden(gameObject(), targetPosition.x - radiusDamage, targetPosition.x + radiusDamage);
}

void MolotovPunkMolotov::Update() {
  if (!isLaunch || isDamaged) return;
  Runtime* rt = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  const float dt = rt ? rt->DeltaTime() : engine::Time::deltaTime;
  // A zero distance counts as arrived, which avoids 0 / 0. The step is added after the position is
  // set, so the first frame draws the bottle at its start.
  normalizeFly = distance > 0 ? std::clamp(currentDistance / distance, 0.0f, 1.0f) : 1.0f;
  const engine::Vec3 along = startPosition + (randomTargetPosition - startPosition) * normalizeFly;
  // The sine bends the straight path into an arc with no lift at either end: with maxHeightFly 2
  // the lift is about 1.41 a quarter of the way along and 2 in the middle.
  transform().SetPosition(along + engine::Vec3(0, maxHeightFly * std::sin(kPi * normalizeFly), 0));
  currentDistance += std::max(speedFly, kSlowestFlight) * dt;
  if (engine::Transform* spin = root.Get()) {
    const engine::Vec3 degrees = axisRotate * speedRotate * dt;
    spin->SetLocalRotation(spin->localRotation() * engine::Quat(glm::radians(degrees)));
  }
  if (currentDistance > distance) Burst();
}

void MolotovPunkMolotov::Burst() {
  Zolt::FX::FXPool::Play(fxExplosion, targetPosition, kUnrotated);
  if (RadiusAim* w = currentWarning.Get()) engine::Object::Destroy(&w->gameObject());
  currentWarning = nullptr;
  Zolt::RuntimeFlow::Character* hero = LevelHero();
  // The hero's body counts, not just its centre: with radiusDamage 1 and a hero radius of 0.4, a
  // centre 1.3 away is hit, since 1.3 - 0.4 = 0.9. The distance is taken from the marked point,
  // not from the end of the arc.
  if (hero && radiusDamage > glm::length(hero->Position() - targetPosition) - hero->Radius())
    if (const Zolt::RuntimeFlow::AffectorFire* tmpl = affector.Get())
      if (auto* fire = hero->AddAffector(*tmpl)) {
        fire->SetDamage(damageAffector);
        fire->SetDuration(durationAffector);
        fire->SetDelay(delayAffector);
      }
  RemoveRange();
  // Stops Update from bursting the bottle again before the delayed destroy, and tells OnDestroy
  // that the range is already gone.
  isDamaged = true;
  if (engine::AudioSystem::SoundGroupExists("molotov")) engine::AudioSystem::PlaySound("molotov");
  if (engine::GameObject* v = visualRoot.Get()) v->SetActive(false);
  engine::Object::Destroy(&gameObject(), 1);
}

void MolotovPunkMolotov::RemoveRange() {
  if (Zolt::RuntimeFlow::Character* hero = LevelHero()) hero->RemoveTossForbidden(gameObject());
}

void MolotovPunkMolotov::OnDestroy() {
  // Covers a bottle destroyed in flight, whose range would otherwise stay on the hero. One that
  // was never launched has set no range.
  if (isLaunch && !isDamaged) RemoveRange();
  if (RadiusAim* w = currentWarning.Get()) engine::Object::Destroy(&w->gameObject());
}

// ================================================================ the punk

void MolotovPunkAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  auto positive = [&](const char* name, float v) {
    if (!(v > 0)) problems.push_back(engine::text::Format("{0} is {1}; the progress divides by it", name, v));
  };
  // Progress reaches at most 1, because the step leaves once _timer passes the duration, and it
  // must exceed the moment strictly. A moment of exactly 1 would therefore never trigger.
  auto moment = [&](const char* name, float v) {
    if (!(v >= 0 && v < 1))
      problems.push_back(engine::text::Format("{0} is {1}; outside [0, 1) it never comes", name, v));
  };
  positive("_durationAttack", _durationAttack);
  positive("_durationThrow", _durationThrow);
  positive("_distanceThrow", _distanceThrow);
  moment("_normalizeDamage", _normalizeDamage);
  moment("_normalizeThrow", _normalizeThrow);
  if (!(_durationCharger >= 0))
    problems.push_back(engine::text::Format("_durationCharger is {0}; the wind-up would never end", _durationCharger));
  if (_durationCharger > 0 && !(_durationChargeThrow > 0))
    problems.push_back(
        engine::text::Format("_durationChargeThrow is {0}; the throw's wind-up divides by it", _durationChargeThrow));
  if (countProjectile > 0 && !_projectileTemplate)
    problems.push_back("_projectileTemplate is missing; the punk would throw nothing");
  if (countProjectile > 0 && _speedFlyProjectileByDistance.keys.empty())
    problems.push_back("_speedFlyProjectileByDistance has no keys; a bottle would crawl");
}

Zolt::RuntimeFlow::Character* MolotovPunkAI::Hero() const {
  ::Enemy* self = Enemy();
  ::Location* loc = self ? self->Location() : nullptr;
  return loc ? loc->Character() : nullptr;
}

// Clears _isAttackDone here because the direct way into Attack bypasses StepCharge, which also
// clears it. A flag left from the previous attack would suppress this throw or blow.
void MolotovPunkAI::WindUpOrStrike() {
  _isAttackDone = false;
  ChangeState(_durationCharger != 0 ? State::Charge : State::Attack);
}

void MolotovPunkAI::Update() {
  ::Enemy* self = Enemy();
  if (!self || self->IsDead()) return;
  if (engine::Animator* a = self->Animator())
    a->SetFloat("Velocity", glm::length(self->SmoothVelocity()) * _animateVelocity);
  if (self->Direction != engine::Vec3(0)) transform().SetRotation(engine::math::LookRotation(self->Direction));

  switch (_state) {
    case State::FindTarget:
      StepFindTarget();
      break;
    case State::Move:
      if (WaitWithoutTarget()) return;
      // Tested before StepMove, so a hero within range draws a throw even when the current target
      // is something else.
      if (Zolt::RuntimeFlow::Character* hero = Hero();
          hero && self->DistanceTo(hero) < _distanceThrow && countProjectile > 0) {
        WindUpOrStrike();
        return;
      }
      StepMove();
      break;
    case State::FirstAttack:
      if (_timer <= self->FirstDelayAttack().Value()) MoveToTarget(0.001f);
      if (StepFirstAttack(self->FirstDelayAttack().Value(), engine::Time::deltaTime)) _isFirstAttackDone = true;
      break;
    case State::Charge:
      StepCharge();
      break;
    case State::Attack:
      if (countProjectile > 0)
        StepThrow();
      else
        StepBlow();
      break;
    case State::Cooldown:
      // With bottles left the punk does not walk here, and the bottle in its hand, hidden by
      // Release, is shown again once StepCooldown reports the end. Out of bottles it keeps closing
      // in.
      if (countProjectile <= 0) MoveToTarget(0.01f);
      if (StepCooldown(self->DelayAttack().Value()) && countProjectile > 0)
        if (engine::GameObject* v = _visualProjectile.Get()) v->SetActive(true);
      break;
    case State::Wait:
      if (_awaitLandingProjectile && currentProjectile) return;
      StepWait();
      break;
    default:
      break;
  }
  UpdatePosition(20);
}

void MolotovPunkAI::StepMove() {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  if (TargetIsHero()) {
    // A true result means the punk is still on its way; the attack is chosen only after it has
    // arrived.
    if (MoveToTarget(target->ApproachDistance() + 0.1f)) return;
    if (self->FirstDelayAttack().Value() != 0 && !_isFirstAttackDone)
      ChangeState(State::FirstAttack);
    else
      WindUpOrStrike();
    return;
  }
  if (!MoveToTarget(target->ApproachDistance())) ChangeState(State::Wait);
}

void MolotovPunkAI::StepCharge() {
  ::Enemy* self = Enemy();
  const bool throwing = countProjectile > 0;
  const float length = throwing ? _durationChargeThrow : _durationCharger;
  if (_timer > length) {
    _isAttackDone = false;
    ChangeState(State::Attack);
    return;
  }
  if (engine::Animator* a = self->Animator())
    a->CrossFade(throwing ? "ThrowCharge" : "Charge", 0.1f, 0, length > 0 ? _timer / length : 1.0f);
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
}

void MolotovPunkAI::StepThrow() {
  ::Enemy* self = Enemy();
  engine::Animator* a = self->Animator();
  if (_timer > _durationThrow) {
    // The bottle is counted off when the throw ends, not in Release. Update picks StepThrow or
    // StepBlow by countProjectile, so counting the last bottle at release would turn the rest of
    // its throw into a blow.
    --countProjectile;
    ChangeState(countProjectile > 0 ? State::Cooldown : State::Wait);
    if (a) a->CrossFade("State", 0.1f);
    return;
  }
  const float n = _timer / _durationThrow;
  if (a) a->CrossFade("Throw", 0.1f, 0, n);
  // With _durationThrow 4 and _normalizeThrow 0.5 the bottle leaves once _timer has passed 2.
  // _isAttackDone keeps it to one release per throw.
  if (!self->FreezeAttack && n > _normalizeThrow && !_isAttackDone) {
    Release();
    _isAttackDone = true;
  }
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
}

void MolotovPunkAI::StepBlow() {
  ::Enemy* self = Enemy();
  if (_timer > _durationAttack) {
    ChangeState(State::Cooldown);
    return;
  }
  const float n = _timer / _durationAttack;
  if (engine::Animator* a = self->Animator()) a->CrossFade("Attack", 0.1f, 0, n);
  if (!self->FreezeAttack && n > _normalizeDamage && !_isAttackDone) {
    ITarget* target = Target();
    auto* damageable = dynamic_cast<Zolt::RuntimeFlow::IDamageable*>(target);
    // With _distanceAttack 1 and a radius of 0.3, the target must be nearer than 0.7. The flag
    // below is set on a miss too, so a swing gets one chance to hit.
    if (damageable && Lives(target) && self->DistanceTo(target) < _distanceAttack - self->Radius())
      damageable->AddDamage(self->Damage().Value(), self, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
    _isAttackDone = true;
  }
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
}

void MolotovPunkAI::StepWait() {
  if (!_awaitLandingProjectile && _timer < _waitAfterLaunchProjectile) {
    _timer += Enemy()->DeltaTime();
    return;
  }
  AI::StepWait();  // the base step; this brain's own StepWait hides it
}

void MolotovPunkAI::Release() {
  ::Enemy* self = Enemy();
  Zolt::RuntimeFlow::Character* hero = Hero();
  const MolotovPunkMolotov* tmpl = _projectileTemplate.Get();
  if (!hero || !tmpl) return;
  engine::GameObject* hand = _visualProjectile.Get();
  if (hand) hand->SetActive(false);
  const engine::Transform& from = hand ? hand->transform() : transform();
  engine::Transform* parent = transform().parent();
  auto* copy = engine::Object::Instantiate(tmpl->gameObject(), from.position(), from.rotation(), parent);
  auto* bottle = copy->GetComponent<MolotovPunkMolotov>();
  currentProjectile = bottle;
  if (!bottle) return;
  // The hero may have left throwing range during the wind-up, so the curve's input is clamped: 6
  // away with _distanceThrow 4 reads the curve at 1, not 1.5.
  bottle->speedFly =
      _speedFlyProjectileByDistance.Evaluate(std::clamp(self->DistanceTo(hero) / _distanceThrow, 0.0f, 1.0f));
  bottle->targetPosition = hero->Position();
  bottle->damageAffector = self->Damage().Value() * _damageProjectileMultiplier;
  // Comes last, because Launch derives the path, the ground mark and the no-toss range from the
  // targetPosition set above.
  bottle->Launch();
}
