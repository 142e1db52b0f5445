/*
 * Runs a rocket from launch to blast. Fire takes one or three rockets from a pool and Init arms
 * them, then starts Lifetime, the routine that follows the hero, locks, warns, lands, explodes and
 * sends the rocket back. An armed rocket holds a warning circle, a no-throw range on the hero and
 * a wave subscription; ReturnToPool gives up all three.
 */
#include "enemies/rocket_thug_ai.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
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

// Null without a runtime, a location or a hero, so callers test the result before use.
Zolt::RuntimeFlow::Character* LevelHero() {
  Runtime* rt = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  ::Location* loc = rt ? rt->CurrentLocation() : nullptr;
  return loc ? loc->Character() : nullptr;
}

void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown) {
  for (const auto& o : objects)
    if (engine::GameObject* go = o.Get()) go->SetActive(shown);
}

}  // namespace

// ================================================================ the rocket

void RocketThugRocket::Init(float damage, float xOffset, ITarget* owner) {
  // A pooled rocket still carries the counters of its last flight, so they start again from zero.
  timeWithoutMoving = timeOfAwaitMovement = timer = _velocityMP = 0;
  _owner = owner;
  _damage = damage;
  _xOffset = xOffset;
  Zolt::RuntimeFlow::Character* hero = LevelHero();
  if (hero) transform().SetPosition(engine::Vec3(hero->Position().x + xOffset, 0, hero->Position().z));
  if (!_tracker) {
    _tracker = GetComponent<WarningCircleTracker>();
    if (!_tracker) _tracker = gameObject().AddComponent<WarningCircleTracker>();
  }
  RedAreaController::Register(*_tracker);
  // Drops a subscription left from an earlier flight, so one cleared wave calls this rocket once.
  Unsubscribe();
  _waveSubscription = Enemy::OnWaveCleared.Add(engine::Ref<engine::Object>(this), [this] { OnWawePassed(); });
  _armed = true;
  SetRange();
  PlaySound("launcher_rocket");
  Runtime* rt = Runtime::HasInstance() ? Runtime::Instance() : nullptr;
  ::Location* loc = rt ? rt->CurrentLocation() : nullptr;
  world = loc ? loc->World() : nullptr;
  StartRoutine(Lifetime());
}

void RocketThugRocket::SetRange() {
  const float x = transform().position().x;
  // With a radius of 2 and the marker at x 5, throws are forbidden from 1 to 9.
  if (Zolt::RuntimeFlow::Character* hero = LevelHero())
    hero->SetTossForbidden(gameObject(), x - 2 * _explosionRadius, x + 2 * _explosionRadius);
}

void RocketThugRocket::RemoveRange() {
  if (Zolt::RuntimeFlow::Character* hero = LevelHero()) hero->RemoveTossForbidden(gameObject());
}

engine::Routine RocketThugRocket::Lifetime() {
  ShowAll(_firstNotification, true);
  ShowAll(_secondNotification, false);
  co_await engine::Wait::NextFrame();
  // Looked up every frame: nothing is held across a wait that could go meanwhile.
  while (LevelHero() && timer < _firstNotificationTime) {
    Zolt::RuntimeFlow::Character* hero = LevelHero();
    Runtime* rt = Runtime::Instance();
    const float dt = rt->DeltaTime();
    timer += dt;
    engine::Transform& t = transform();
    const engine::Vec3 target = hero->Position() + engine::Vec3(_xOffset, 0, 0);
    const engine::Vec3 gap = target - t.position();
    const float m = glm::length(gap);
    const float step = _movingSpeed * dt;
    if (m > step) {
      // A marker that has come to rest pauses before it follows again. The frame that completes
      // the pause just clears both timers; movement resumes on the next one.
      if (timeWithoutMoving > 0) {
        timeOfAwaitMovement += dt;
        if (timeOfAwaitMovement >= _timeToStartFollowing) timeWithoutMoving = timeOfAwaitMovement = 0;
      } else {
        _velocityMP = _accelerationTime > 0 ? std::min(1.0f, _velocityMP + dt / _accelerationTime) : 1.0f;
        // The clamped gap slows the marker close to its goal: at full velocity and a step of 0.1,
        // a gap of 4 moves it 0.1 but a gap of 0.5 moves it 0.05.
        t.SetPosition(t.position() + engine::Vec3(std::clamp(gap.x, -1.0f, 1.0f) * _velocityMP * step, 0, 0));
        SetRange();
      }
    } else if (m > 0.01f) {
      t.SetPosition(target);
      timeWithoutMoving = 0;
    } else {
      timeWithoutMoving += dt;
    }
    if (timeWithoutMoving >= _timeWithoutMovingToStop) break;
    SetRange();
    if (::World* w = world.Get())
      for (const auto& ref : upNotificationRoots)
        if (engine::Transform* up = ref.Get()) {
          // Over a raised level the notification roots are lifted to its height, so the mark shows
          // on the platform rather than beneath it.
          const auto level = w->GetVerticalDomain(up->position().x);
          if (level && !level->IsGround)
            up->SetPosition(engine::Vec3(up->position().x, level->height, up->position().z));
        }
    co_await engine::Wait::NextFrame();
  }
  // Reached when the follow time runs out, the marker locks or the hero is gone; the rocket still
  // lands and goes off in all three cases.
  ShowAll(_secondNotification, true);
  co_await engine::Wait::Seconds(_secondNotificationTime);
  const engine::Vec3 at = transform().position();
  ::World* w = world.Get();
  const auto landing = w ? w->GetVerticalDomain(at.x) : nullptr;
  const engine::Vec3 point(at.x, landing ? landing->height : 0.0f, at.z);
  FXPool::Play(FXType::RocketThugLanding, point, kUnrotated);
  co_await engine::Wait::Seconds(_fxDuration);
  RemoveRange();
  FXPool::Play(FXType::GrenadeThugExplosion, point, kUnrotated);
  PlaySound("launcher_explosion");
  if (Zolt::RuntimeFlow::Character* hero = LevelHero()) {
    const auto heroLevel = w ? w->GetVerticalDomain(hero->Position().x) : nullptr;
    // The hit needs a distance strictly below the radius and the same level: at radius 2, a hero
    // 1.9 away is hit, one exactly 2 away or on another level is not. A cleared wave has set the
    // damage to 0, which also fails here.
    if (_explosionRadius > std::fabs(hero->Position().x - at.x) && _damage > 0 && heroLevel == landing)
      hero->AddDamage(_damage, this, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
  }
  RemoveRange();
  ReturnToPool();
}

// The full timer ends the follow loop at its next test. If the marker has already locked, just the
// zero damage matters.
void RocketThugRocket::OnWawePassed() {
  _damage = 0;
  timer = _firstNotificationTime;
}

void RocketThugRocket::Unsubscribe() {
  if (_waveSubscription) Enemy::OnWaveCleared.Remove(_waveSubscription);
  _waveSubscription = {};
}

void RocketThugRocket::ReturnToPool() {
  if (WarningCircleTracker* tracker = _tracker.Get()) RedAreaController::Unregister(*tracker);
  Unsubscribe();
  StopAllRoutines();
  // A rocket that was never armed, or was already returned, leaves the hero's ranges alone.
  if (_armed) RemoveRange();
  _armed = false;
  Pool::Instance()->Return(this);
}

void RocketThugRocket::OnDestroy() { Unsubscribe(); }

// ================================================================ the thug

void RocketThugAI::Fire() {
  _shootFxPlay = true;
  ArmRocket(0);
  if (!_needAdditionalRockets) return;
  ArmRocket(_xOffset);
  ArmRocket(-_xOffset);
}

// Damage is read at launch, so a later change to the thug's damage does not reach a rocket in
// flight. A copy without a rocket component is not armed.
void RocketThugAI::ArmRocket(float xOffset) {
  engine::GameObject* copy = TakeFromPool(_rocketTemplate.Get());
  if (auto* rocket = copy ? copy->GetComponent<RocketThugRocket>() : nullptr)
    rocket->Init(Enemy()->Damage().Value(), xOffset, Enemy());
}

void RocketThugAI::PlayShotEffects() { PlayShot(FXType::RocketThugShoot, "launcher_rocket"); }
