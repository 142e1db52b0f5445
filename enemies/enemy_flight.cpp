// Enemy: flight in the tornado.
#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/random/random.hpp"
#include "engine/tween/tween.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "powers/ability_tornado.hpp"
#include "powers/flying_body_trajectory.hpp"

namespace {

constexpr float kOrbitRadiusFactor = 0.7f;
constexpr float kLandingHeight = 0.6f;
constexpr float kThrowOutFactorX = 1.2f;
constexpr float kSurvivorUpSpeed = 0.5f;
constexpr float kFarthestLanding = 30;
constexpr float kMinDepthShare = 0.1f;
constexpr float kWaitAfterLanding = 3;
// A survivor waits for its orbit to turn along depth; an orbit that never does (no radius) lets it go anyway.
constexpr float kLongestDropWait = 2;
// A body held up by something higher than the level under it (a tall object's edge, another body) counts as landed
// once it has been this slow for this many fixed steps, or once it has fallen this long.
constexpr float kRestSpeed = 0.05f;
constexpr int kRestSteps = 10;
constexpr float kLongestFall = 5;

float FixedStep() { return engine::Time::fixedDeltaTime > 0 ? engine::Time::fixedDeltaTime : 0.02f; }

// The carried items fade out after a second and back in; kept out of the coroutine, whose lambdas gcc 12 can
// miscompile.
void DissolveItemsOutAndBack(Ragdoll& body) {
  engine::TweenRef t = body.Dissolve(1, 1, "Item");
  if (!t) return;
  t->SetDelay(1);
  engine::Ref<Ragdoll> ragdoll(&body);
  t->OnComplete([ragdoll] {
    if (Ragdoll* r = ragdoll.Get()) r->Dissolve(0, 1, "Item");
  });
}

}  // namespace

void Enemy::Fly(AbilityTornado& tornado, engine::Vec3 center, float risingTime, const FlyingBodyTrajectory& data) {
  Fly(&tornado, AbilityTornado::damage, center, risingTime, data);
}

void Enemy::Fly(IAttacker* attacker, float damage, engine::Vec3 center, float risingTime,
                const FlyingBodyTrajectory& data) {
  engine::Log::Debug("I am " + gameObject().Name() + ", and i am flying!");
  ::Ragdoll* body = _ragdoll.Get();
  ::Ragdoll::Bone* pelvis = body ? body->GetBone(BoneType::Pelvis) : nullptr;
  if (!pelvis || !pelvis->Rigidbody() || _inFlight) return;
  tornadoAttacker = attacker;
  _tornadoDamage = damage;
  if (::AI* brain = AI()) {
    brain->OnFly();
    brain->SetEnabled(false);
  }
  body->SetActiveRagdoll(true);
  rootBone = pelvis;
  rootBone->Rigidbody()->useGravity = false;
  lastPosition = rootBone->Position();
  RemoveFromCharacterLayer();
  _inFlight = true;
  _falling = false;
  FlyingRoutine = StartRoutine(Flying(center, risingTime, std::make_shared<FlyingBodyTrajectory>(data)));
}

engine::Routine Enemy::Flying(engine::Vec3 center, float risingTime, std::shared_ptr<FlyingBodyTrajectory> data) {
  float timer = 0;
  data->radius *= kOrbitRadiusFactor;
  const float s = data->selfRotationSpeed;
  rotationVelocity =
      engine::Vec3(engine::Random::Range(-s, s), engine::Random::Range(-s, s), engine::Random::Range(-s, s));
  while (timer < risingTime) {
    const float dt = FixedStep();
    timer += dt;
    ApplyTrajectory(*data, center, rotationVelocity * std::min(timer / risingTime, 1.0f), dt, dt / risingTime);
    co_await engine::Wait::FixedStep();
  }
  while (true) {
    const float dt = FixedStep();
    ApplyTrajectory(*data, center, rotationVelocity, dt, dt);
    if (rootBone && rootBone->Rigidbody()) rootBone->Rigidbody()->SetVelocity(flyVelocity);
    co_await engine::Wait::FixedStep();
  }
}

void Enemy::ApplyTrajectory(const FlyingBodyTrajectory& data, engine::Vec3 center, engine::Vec3 rotate, float delta,
                            float risingDelta) {
  if (!rootBone || !rootBone->Rigidbody()) return;
  const float dt = FixedStep();
  const engine::Vec3 p = data.GetTrajectory(lastPosition, center, delta, risingDelta);
  lastPosition = p;
  engine::Rigidbody* rb = rootBone->Rigidbody();
  flyVelocity = (p - rootBone->Position()) / dt;
  rb->SetVelocity(flyVelocity);
  rb->SetRotation(rb->rotation() * engine::math::Euler(rotate * dt));
}

void Enemy::DropBody() {
  if (!_inFlight || _falling) return;
  ::AI* brain = AI();
  const float after =
      _health.CurrentValue() -
      (brain ? brain->DamageModifier(_tornadoDamage, tornadoAttacker.Get(), AttackType::NORMAL) : _tornadoDamage);
  _falling = true;
  StartRoutine(FallAndDamage(after > 0));
}

bool Enemy::Landed(int& stillSteps) const {
  const engine::Vec3 p = rootBone->Position();
  float floor = 0;
  if (::Location* loc = _location ? _location : Runtime::Instance()->CurrentLocation())
    if (::World* world = loc->World())
      if (auto domain = world->GetVerticalDomain(p.x)) floor = domain->height;
  if (p.y <= std::max(floor, 0.0f) + kLandingHeight) return true;
  const engine::Rigidbody* rb = rootBone->Rigidbody();
  stillSteps = rb && glm::length(rb->velocity()) < kRestSpeed ? stillSteps + 1 : 0;
  return stillSteps >= kRestSteps;
}

engine::Routine Enemy::FallAndDamage(bool dropOnX) {
  const float dt = FixedStep();
  if (dropOnX) {
    for (float waited = 0; waited < kLongestDropWait; waited += dt) {
      const float len = glm::length(flyVelocity);
      if (len > 0 && std::fabs(flyVelocity.z / len) >= kMinDepthShare) break;
      co_await engine::Wait::FixedStep();
    }
    flyVelocity.z = 0;
  }
  FlyingRoutine.Stop();
  if (dropOnX) flyVelocity.y = kSurvivorUpSpeed;
  flyVelocity.x *= kThrowOutFactorX;
  if (rootBone && rootBone->Transform()) {
    for (auto* rb : rootBone->Transform()->gameObject().GetComponentsInChildren<engine::Rigidbody>())
      rb->SetVelocity(flyVelocity);
    if (auto* rb = rootBone->Rigidbody()) {
      rb->useGravity = true;
      rb->SetAngularVelocity(glm::radians(rotationVelocity));
    }
    int still = 0;
    for (float fell = 0; fell < kLongestFall && !Landed(still); fell += dt) {
      if (auto* rb = rootBone->Rigidbody()) {
        const float d = std::clamp(rb->position().z + rb->velocity().z, -dt, dt);
        rb->SetPosition(rb->position() - engine::Vec3(0, 0, d));
      }
      co_await engine::Wait::FixedStep();
    }
  }

  AddDamage(_tornadoDamage, tornadoAttacker.Get(), AttackType::NORMAL, true, true);
  co_await engine::Wait::Seconds(kWaitAfterLanding);

  ::AI* brain = AI();
  if (!isDead) {
    // Where the body lies, read before the animation takes the bones back.
    float x = rootBone && rootBone->Transform() ? rootBone->Position().x : Position().x;
    // A body can be flung far (a lifted safe knocks it about in the whirl); enemies come in from about 25 units, and
    // one landing hundreds away would hold the level up while it walks back.
    if (ITarget* hero = Hero())
      x = std::clamp(x, hero->Position().x - kFarthestLanding, hero->Position().x + kFarthestLanding);
    if (auto* bar = _healthBar.Get()) bar->gameObject().SetActive(true);
    ::Ragdoll* body = _ragdoll.Get();
    if (body) body->SetActiveRagdoll(false);
    if (brain) brain->OnDeactiveRagdoll();
    if (body) DissolveItemsOutAndBack(*body);
    engine::Vec3 p = Position();
    p.x = x;
    transform().SetPosition(p);
    engine::Vec3 facing = Direction;
    if (ITarget* hero = Hero(); hero && !engine::math::Approximately(hero->Position().x, x)) facing = DirectionTo(hero);
    _inFlight = false;
    _falling = false;
    AddToCharacterLayer(facing, false);
    if (brain) brain->ResetState();
  }
  _inFlight = false;
  _falling = false;
  if (brain) brain->SetEnabled(true);
}
