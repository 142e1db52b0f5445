/*
 * Runs the firing loop of the launcher enemies and the short life of each grenade they arm.
 * LauncherAI::Update steps through the states, and at the shot moment calls Fire, where
 * GrenadeThugAI picks the landing points and arms a pooled grenade at each. From there a grenade
 * is on its own: Init registers it and starts Lifetime, which warns, lands, deals the blast and
 * ends in ReturnToPool, where the registrations are undone. The shot's effects go by another path:
 * Fire only raises _shootFxPlay, and LateUpdate plays them. The helpers look the hero and the
 * level up afresh on each call and return null when a link in the chain is absent.
 */
#include "enemies/grenade_thug_ai.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "enemies/red_area_controller.hpp"
#include "engine/audio/audio.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/fx_pool.hpp"

namespace {

using Zolt::FX::FXPool;
using Zolt::FX::FXType;

constexpr engine::Quat kUnrotated{1, 0, 0, 0};

void PlaySound(const char* group) {
  if (engine::AudioSystem::SoundGroupExists(group)) engine::AudioSystem::PlaySound(group);
}

Zolt::RuntimeFlow::Character* LevelHero() {
  Runtime* rt = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  ::Location* loc = rt ? rt->CurrentLocation() : nullptr;
  return loc ? loc->Character() : nullptr;
}

std::shared_ptr<WorldVerticalDomain> LevelUnder(float x) {
  Runtime* rt = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  ::Location* loc = rt ? rt->CurrentLocation() : nullptr;
  ::World* world = loc ? loc->World() : nullptr;
  return world ? world->GetVerticalDomain(x) : nullptr;
}

void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown) {
  for (const auto& o : objects)
    if (engine::GameObject* go = o.Get()) go->SetActive(shown);
}

}  // namespace

// ================================================================ the grenade

void GrenadeThugGrenade::Init(float damage, ITarget* owner, engine::Vec3 toPosition, float explosionRadius) {
  // Grenades are reused, so the tracker is found or added on the first Init and kept for later
  // ones.
  if (!_tracker) {
    _tracker = GetComponent<WarningCircleTracker>();
    if (!_tracker) _tracker = gameObject().AddComponent<WarningCircleTracker>();
  }
  RedAreaController::Register(*_tracker);
  _owner = owner;
  _damage = damage;
  _explosionRadius = explosionRadius;
  transform().SetPosition(toPosition);
  // A subscription left from an earlier Init goes first, so the grenade never holds two handlers
  // at once.
  Unsubscribe();
  _waveSubscription = Enemy::OnWaveCleared.Add(engine::Ref<engine::Object>(this), [this] { OnWawePassed(); });
  // The range is keyed by the grenade's object, which is how RemoveRange finds it again. A grenade
  // at x = 10 with a radius of 2 forbids throws from 8 to 12.
  if (Zolt::RuntimeFlow::Character* hero = LevelHero())
    hero->SetTossForbidden(gameObject(), toPosition.x - explosionRadius, toPosition.x + explosionRadius);
  PlaySound("grenade_launcher");
  if (engine::Transform* up = upNotificationRoot.Get()) {
    const auto level = LevelUnder(toPosition.x);
    up->SetPosition(level && !level->IsGround ? toPosition + engine::Vec3(0, level->height, 0) : toPosition);
  }
  // ReturnToPool lifts the no-throw range only while this is set, so it goes up once the range is
  // in place.
  _armed = true;
  StartRoutine(Lifetime());
}

// With the default times the second warning shows after 1 s, the landing effect plays at 1.2 s and
// the blast comes at 1.5 s.
engine::Routine GrenadeThugGrenade::Lifetime() {
  ShowAll(_firstNotification, true);
  // A reused grenade may still show its second warning from its last run, so that one is hidden
  // explicitly.
  ShowAll(_secondNotification, false);
  co_await engine::Wait::Seconds(_firstNotificationTime);
  ShowAll(_secondNotification, true);
  co_await engine::Wait::Seconds(_secondNotificationTime);
  const engine::Vec3 at = transform().position();
  // The level is taken once, at the landing. It gives the height of both effects (0 without a
  // level) and is what the hero's level is compared with at the blast.
  const auto landing = LevelUnder(at.x);
  const engine::Vec3 point(at.x, landing ? landing->height : 0.0f, at.z);
  FXPool::Play(FXType::GrenadeThugLanding, point, kUnrotated);
  co_await engine::Wait::Seconds(_fxDuration);
  FXPool::Play(FXType::GrenadeThugExplosion, point, kUnrotated);
  RemoveRange();
  PlaySound("launcher_explosion");
  if (Zolt::RuntimeFlow::Character* hero = LevelHero()) {
    // Levels are compared by identity, so a hero above or below on another level is spared even at
    // the same x. The distance counts in x only and the edge is outside: with a radius of 2 and
    // the grenade at 10, a hero at 11.9 is hit and one at 12 is not.
    const auto heroLevel = LevelUnder(hero->Position().x);
    // A blast made harmless by the end of its wave does not touch the hero at all: a zero hit would still flinch.
    if (_damage > 0 && _explosionRadius > std::fabs(hero->Position().x - at.x) && heroLevel == landing)
      hero->AddDamage(_damage, this, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
  }
  ReturnToPool();
}

// Only the damage goes. Lifetime runs on with its warnings and effects, and its damage test then
// skips the hero.
void GrenadeThugGrenade::OnWawePassed() { _damage = 0; }

void GrenadeThugGrenade::RemoveRange() {
  if (Zolt::RuntimeFlow::Character* hero = LevelHero()) hero->RemoveTossForbidden(gameObject());
}

void GrenadeThugGrenade::Unsubscribe() {
  if (_waveSubscription) Enemy::OnWaveCleared.Remove(_waveSubscription);
  _waveSubscription = {};
}

// Lifetime calls this as its last step, but it also works midway: the routine is stopped and the
// registrations are dropped before the grenade is handed back, so nothing of this run reaches the
// next user.
void GrenadeThugGrenade::ReturnToPool() {
  if (WarningCircleTracker* tracker = _tracker.Get()) RedAreaController::Unregister(*tracker);
  StopAllRoutines();
  Unsubscribe();
  if (_armed) RemoveRange();
  _armed = false;
  Pool::Instance()->Return(this);
}

// The wave handler captures this grenade, so it must not outlive it.
void GrenadeThugGrenade::OnDestroy() { Unsubscribe(); }

// ================================================================ the launcher loop

void LauncherAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  // The tests are written as negated comparisons so that a NaN, which fails every comparison, is
  // reported too.
  if (!(_durationAttack > 0))
    problems.push_back(
        engine::text::Format("_durationAttack is {0}; the shot's progress divides by it", _durationAttack));
  if (!(_normalizeDamage >= 0 && _normalizeDamage < 1))
    problems.push_back(
        engine::text::Format("_normalizeDamage is {0}; outside [0, 1) the thug never fires", _normalizeDamage));
  if (!std::isfinite(_durationCooldown) || !std::isfinite(_durationCooldownFirstAttack))
    problems.push_back("_durationCooldown and _durationCooldownFirstAttack must be numbers");
  if (!HasProjectile()) problems.push_back("the projectile template is missing; the thug would fire nothing");
}

// Update calls this as well, in case it runs first. The guard keeps a second call from putting the
// first-attack cooldown back over the current one.
void LauncherAI::Start() {
  if (_started) return;
  _started = true;
  currentCooldown = _durationCooldownFirstAttack;
}

void LauncherAI::Update() {
  ::Enemy* self = Enemy();
  if (!self || self->IsDead()) return;
  if (!_started) Start();
  // Once the hero is dead the brain stops here, before the state step and UpdatePosition.
  if (TargetIsHero() && Target()->IsDead()) return;
  engine::Animator* animator = self->Animator();
  if (animator) animator->SetFloat("Velocity", glm::length(self->SmoothVelocity()) * _animateVelocity);
  if (self->Direction != engine::Vec3(0)) transform().SetRotation(engine::math::LookRotation(self->Direction));

  switch (_state) {
    case State::FindTarget: {
      if (!Lives(Target())) {
        ::Location* loc = self->Location();
        SetTarget(loc ? loc->Character() : nullptr);
      }
      if (Target()) {
        ChangeState(State::Move);
        // Set after the state change, so Move starts from this value. With a cooldown of 2 and a
        // head start of 0.7, the shot comes after 1.3 s of enemy time.
        _timer = engine::Random::Range(0.0f, 1.0f);
      }
      break;
    }
    case State::Move: {
      if (WaitWithoutTarget()) return;
      // MoveToTarget stands first because it does the walking and must run on each step; the other
      // tests matter only when it returns false.
      if (!MoveToTarget(_distanceAttack) && StillOnArrival() && animator) animator->SetFloat("Velocity", 0);
      // The cooldown runs during the walk and does not ask for arrival, so the thug may fire
      // before it has reached its distance.
      _timer += self->DeltaTime();
      if (_timer > currentCooldown) {
        _isAttackDone = false;
        ChangeState(State::Attack);
      }
      break;
    }
    case State::Attack:
      if (_timer > _durationAttack) {
        ChangeState(State::FindTarget);
        // The first-attack cooldown holds until the first attack has ended; from then on the
        // regular one applies.
        currentCooldown = _durationCooldown;
      } else {
        const float n = _timer / _durationAttack;
        if (animator) animator->CrossFade("Attack", 0, 0, n);
        // With a duration of 0.2 and a threshold of 0.5, the shot goes off on the first attack
        // step whose timer is above 0.1. The flag keeps later steps of the same attack from firing
        // again.
        if (n > _normalizeDamage && !_isAttackDone) {
          ::Location* loc = self->Location();
          // Fire uses the location and its hero unchecked, so both are tested here. Without a hero
          // the shot still counts as made.
          if (loc && loc->Character()) Fire();
          _isAttackDone = true;
        }
        // Attack speed scales the timer: at 2, an attack of 0.2 takes 0.1 s of enemy time.
        _timer += self->DeltaTime() * self->SpeedAttack().Value();
      }
      break;
    case State::Wait:
      StepWait();
      break;
    default:
      break;
  }
  UpdatePosition(20);
}

engine::GameObject* LauncherAI::TakeFromPool(engine::GameObject* tmpl) const {
  if (!tmpl) return nullptr;
  Runtime* rt = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  return Pool::Instance()->Get(tmpl, rt ? &rt->transform() : nullptr);
}

void LauncherAI::PlayShot(FXType shot, const char* sound) {
  // Without an effect root the shot plays at the enemy's own position and rotation.
  engine::Transform* root = _shootFxRoot.Get();
  const engine::Vec3 at = root ? root->position() : transform().position();
  const engine::Quat rot = root ? root->rotation() : transform().rotation();
  FXPool::Play(shot, at, rot);
  FXPool::Play(FXType::GrenadeThugShootExplosion, at, rot);
  PlaySound(sound);
}

void LauncherAI::LateUpdate() {
  if (!_shootFxPlay) return;
  // Lowered before playing, so one shot gives one set of effects however many grenades Fire armed.
  _shootFxPlay = false;
  PlayShotEffects();
}

// ================================================================ the grenade thug

void GrenadeThugAI::Fire() {
  ::Enemy* self = Enemy();
  Zolt::RuntimeFlow::Character* hero = self->Location()->Character();
  const engine::Vec3 h = hero->Position();
  const float xt = transform().position().x;
  // The nearest landing point that keeps the blast off the thug's own body. With a blast of 2 and
  // a body radius of 0.5, reach is 2.5: a thug at 0 facing a hero at 1 aims at 2.5, and the blast
  // covers 0.5 to 4.5. A hero at exactly the same x counts as on the left.
  const float reach = _explosionRadius + self->Radius();
  const float d = h.x - xt;
  const float s = d > 0 ? 1.0f : -1.0f;
  const bool tooClose = std::fabs(d) < reach;
  const float x0 = tooClose ? xt + s * reach : h.x;
  _shootFxPlay = true;
  ArmGrenade(engine::Vec3(x0, 0, h.z));
  if (!_needAdditionalGrenades) return;
  // Too close, the extra grenades go outward only, since one on the inner side would come back
  // within reach: after 2.5 come 3.5 and 4.5 for an offset of 1. Otherwise they flank the hero: 7
  // and 5 for a hero at 6.
  if (tooClose) {
    ArmGrenade(engine::Vec3(x0 + s * _xOffset, 0, h.z));
    ArmGrenade(engine::Vec3(x0 + 2 * s * _xOffset, 0, h.z));
  } else {
    ArmGrenade(engine::Vec3(x0 + _xOffset, 0, h.z));
    ArmGrenade(engine::Vec3(x0 - _xOffset, 0, h.z));
  }
}

void GrenadeThugAI::ArmGrenade(engine::Vec3 at) {
  // The damage is read as the grenade is armed, so a later change of the enemy's damage does not
  // alter grenades already placed.
  engine::GameObject* copy = TakeFromPool(_grenadeTemplate.Get());
  if (auto* grenade = copy ? copy->GetComponent<GrenadeThugGrenade>() : nullptr)
    grenade->Init(Enemy()->Damage().Value(), Enemy(), at, _explosionRadius);
}

void GrenadeThugAI::PlayShotEffects() { LauncherAI::PlayShot(FXType::GrenadeThugShoot, "launcher_grenade"); }
