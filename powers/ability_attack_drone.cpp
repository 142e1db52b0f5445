/*
 * Runs a drone that follows the hero, flies to a nearby enemy, burns the area around it with a ray
 * and then recharges. AbilityAttackDrone takes the drone from the pool and passes hide, show,
 * level end and removal on to it. The drone's Update steps through follow, approach and attack;
 * Fire starts the ray, whose own Update deals the damage. When the ray has died out, its rayEnd
 * event leads through OnRayEnd, a glow fade and a turn back to following. Tween callbacks hold
 * Refs and test them, since their owner may be gone by then.
 */
#include "powers/ability_attack_drone.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/animator.hpp"
#include "engine/log/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "foundation/engine_utilities.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::FX::FXType;
using Zolt::FX::ParticleSystemExtension;
using Zolt::RuntimeFlow::AttackType;
using Color = AbilityAttackDroneDrone::IndicatorColor;

namespace {

constexpr const char* kDissolveValue = "_DissolveValue";
// Height at which a dissolved drone is left, inactive, until it is shown again.
constexpr float kParkedHeight = 20;

// Needs a live Runtime, unlike LevelHero below, which answers null without one.
float Step() { return Runtime::Instance()->DeltaTime(); }

Zolt::RuntimeFlow::Character* LevelHero() {
  Runtime* rt = Runtime::Instance();
  ::Location* loc = rt ? rt->CurrentLocation() : nullptr;
  return loc ? loc->Character() : nullptr;
}

// Every enemy of the hero's lanes, in lane order, walked in place: the walks here only read them.
template <class F>
void EachLaneEnemy(const Zolt::RuntimeFlow::Character* hero, F&& f) {
  // No hero means no visits, so callers need no check of their own. The callback must not change
  // the enemy lists while they are being walked.
  if (!hero) return;
  for (const auto& layer : hero->Layers())
    if (layer)
      for (const auto& e : layer->enemies()) f(e);
}

// Ours while it has not gone back to the pool (or out to someone else) since it was taken.
FXItem* Owned(const engine::Ref<FXItem>& ref, uint64_t activation, const engine::Transform* parent) {
  FXItem* item = ref.Get();
  // The activation must be the one stored when the effect was taken, and the item must still hang
  // under this ray. Either one failing counts as lost, and Shoot then takes a new item.
  if (!item || item->Activation() != activation || item->transform().parent() != parent) return nullptr;
  return item;
}

// The drone's end of a shot may come from a tween; the Euler step wraps at 360, so compare each angle the short way.
float EulerGap(engine::Vec3 a, engine::Vec3 b) {
  // Pitches of 350 and 10 degrees are 20 apart here, where plain subtraction would give 340 and
  // hold back the shot.
  const engine::Vec3 d(engine::math::DeltaAngle(a.x, b.x), engine::math::DeltaAngle(a.y, b.y),
                       engine::math::DeltaAngle(a.z, b.z));
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

// ================================================================ ray

void AbilityAttackDroneRay::Init(float damageValue, float radius, float shot, float attack) {
  damage = damageValue;
  damageRadius = radius;
  shotTime = shot;
  attackTime = attack;
  // A ray kept from an earlier use may still list old targets with half-run timers.
  attacks.clear();
}

void AbilityAttackDroneRay::Shoot(engine::Vec3 targetPoint) {
  // An effect that is still ours is replayed; otherwise a new one is taken and its activation
  // stored with it, as Owned needs both. If the pool has none, the shot still deals damage, just
  // without that visual.
  FXItem* ray = Owned(rayFx, rayFxActivation_, &transform());
  if (ray) {
    ray->Play();
  } else if ((ray = FXPool::Play(FXType::OrbitalStrikeRay, &transform()))) {
    rayFx = ray;
    rayFxActivation_ = ray->Activation();
  }
  targetPosition = targetPoint;
  canAttack = true;
  passedShotTime = 0;
  World* world = nullptr;
  if (Runtime* rt = Runtime::Instance())
    if (::Location* loc = rt->CurrentLocation()) world = loc->World();
  // The height of the world at the target's x is looked up once per shot; without a domain there
  // it is 0.
  const auto domain = world ? world->GetVerticalDomain(targetPoint.x) : nullptr;
  rayHeight = domain ? domain->height : 0;
  FXItem* impact = Owned(rayImpactFx, impactActivation_, &transform());
  if (impact) {
    impact->Play();
  } else if ((impact = FXPool::Play(FXType::AttackDroneRayImpact, &transform()))) {
    rayImpactFx = impact;
    impactActivation_ = impact->Activation();
  }
  if (impact) {
    // Set in world space, because the impact is a child of the ray and would otherwise take on the
    // ray's position and tilt.
    impact->transform().SetPosition(targetPoint);
    impact->transform().SetRotation(engine::math::Identity());
  }
}

void AbilityAttackDroneRay::StopRay() {
  // A second call during the same shot does nothing, so a shot cut short does not start the
  // closing wait twice.
  if (!canAttack) return;
  canAttack = false;
  // This only ends emission. Particles already out live on for waitDelay, after which StopEffects
  // stops the systems and rayEnd is raised.
  if (FXItem* ray = Owned(rayFx, rayFxActivation_, &transform())) ray->EnableEmission(false);
  if (FXItem* impact = Owned(rayImpactFx, impactActivation_, &transform())) impact->EnableEmission(false);
  if (waitTween_) waitTween_->Kill();
  engine::Ref<AbilityAttackDroneRay> self(this);
  // An empty tween used as a timer; the minimum keeps its duration above zero.
  waitTween_ = engine::tw::Float(0, 1, std::max(waitDelay, 0.0001f), [](float) {});
  waitTween_->SetTarget(self).OnComplete([self] {
    AbilityAttackDroneRay* r = self.Get();
    if (!r) return;
    r->waitTween_.reset();
    r->StopEffects();
    r->rayEnd.Invoke();
  });
}

void AbilityAttackDroneRay::StopEffects() {
  if (FXItem* ray = Owned(rayFx, rayFxActivation_, &transform())) ray->Stop();
  if (FXItem* impact = Owned(rayImpactFx, impactActivation_, &transform())) impact->Stop();
}

// The immediate counterpart of StopRay: no wait, effects straight back to the pool, and rayEnd is
// not raised. Park uses it because the drone is leaving and must not start its after-attack steps.
void AbilityAttackDroneRay::Halt() {
  canAttack = false;
  attacks.clear();
  if (waitTween_) waitTween_->Kill();
  waitTween_.reset();
  if (FXItem* ray = Owned(rayFx, rayFxActivation_, &transform())) FXPool::Push(*ray);
  if (FXItem* impact = Owned(rayImpactFx, impactActivation_, &transform())) FXPool::Push(*impact);
  rayFx = nullptr;
  rayImpactFx = nullptr;
}

void AbilityAttackDroneRay::Update() {
  if (!canAttack) return;
  const float step = Step();
  if (FXItem* impact = Owned(rayImpactFx, impactActivation_, &transform())) {
    // The impact moves with its parent, so its height is set again each step while x and z follow
    // the ray.
    engine::Vec3 p = impact->transform().position();
    p.y = rayHeight;
    impact->transform().SetPosition(p);
  }
  // Brings the target list up to date before any damage is dealt. The damage waits for the second
  // loop, so no enemy is hurt while the lanes are being walked.
  EachLaneEnemy(LevelHero(), [this](const engine::Ref<Enemy>& ref) {
    Enemy* e = ref.Get();
    if (!e) return;
    auto it = std::find_if(attacks.begin(), attacks.end(), [e](const RayAttack& a) { return a.target.Get() == e; });
    // Only the distance along x counts; height and depth are ignored. An enemy that leaves the
    // radius loses its entry and its timer.
    if (e->IsDead() || std::fabs(e->Position().x - targetPosition.x) > damageRadius) {
      if (it != attacks.end()) attacks.erase(it);
    } else if (it == attacks.end()) {
      // The timer starts full, so a new target is hit in this same step, and one that leaves and
      // comes back is again hit at once.
      attacks.push_back(RayAttack{e, attackTime});
    }
  });
  // Catches targets that were destroyed or are no longer in the lanes, which the walk above cannot
  // visit.
  std::erase_if(attacks, [](const RayAttack& a) { return !a.target || a.target->IsDead(); });
  for (size_t i = 0; i < attacks.size(); ++i) {
    RayAttack& a = attacks[i];
    Enemy* e = a.target.Get();
    // A step that hits adds no time. With an attackTime of 0.5 and steps of 0.125, four steps
    // refill the timer and the fifth hits, so hits are 0.625 seconds apart.
    if (a.passedAttackTime >= attackTime && e && !e->IsDead()) {
      // Reset before the damage, so the entry is not needed once AddDamage has run its effects on
      // the enemy.
      a.passedAttackTime = 0;
      e->AddDamage(damage, this, AttackType::NORMAL, true, true);
    } else {
      a.passedAttackTime += step;
    }
  }
  if (passedShotTime >= shotTime) {
    passedShotTime = 0;
    // Emptied so that the next shot starts each target with a full timer.
    attacks.clear();
    StopRay();
  } else {
    passedShotTime += step;
  }
}

void AbilityAttackDroneRay::OnDestroy() {
  if (waitTween_) waitTween_->Kill();
}

// ================================================================ drone

float AbilityAttackDroneDrone::TextureOffset(IndicatorColor color) {
  switch (color) {
    case Color::Green:
      return 0;
    case Color::Yellow:
      return 0.33f;
    case Color::Red:
      return 0.66f;
    case Color::Black:
      return 1;
    default:
      return 0;
  }
}

engine::Transform& AbilityAttackDroneDrone::Root() const {
  // Falls back to the drone's own transform, so code that moves the root must ask HasModelRoot
  // first or it would move the whole drone.
  engine::Transform* root = rootTransform.Get();
  return root ? *root : Component::transform();
}

bool AbilityAttackDroneDrone::HasModelRoot() const { return rootTransform.Get() != nullptr; }

// Runs each time the drone is taken from the pool and clears what the last use left, such as the
// level-ended flag set by Park. The level data is copied, so the drone works with the record it
// got here.
void AbilityAttackDroneDrone::Init(Zolt::RuntimeFlow::Character& hero, engine::Vec3 offset,
                                   const AttackDroneLevel& data, engine::Vec3 spawnPosition, float radius,
                                   engine::Vec3 attack) {
  _character = &hero;
  _droneOffset = offset;
  _data = data;
  triggerRadius = radius;
  attackOffset = attack;
  // Makes the next Fire work out the ray's damage again from the new hero's powers.
  rayReady_ = false;
  _recharging = false;
  _timerSinceRecharge = 0;
  _target = nullptr;
  currentVelocity = engine::Vec3(0);
  transform().SetPosition(spawnPosition);
  SwitchToState(State::FollowCharacter);
  StartIdle();
  _currentColor = Color::Green;
  _destroyed = false;
  _levelEnded = false;
}

void AbilityAttackDroneDrone::SwitchToState(State state) {
  _state = state;
  // The timer is also the recharge clock, so entering a state restarts a recharge that is under
  // way.
  _timer = 0;
}

engine::Vec2 AbilityAttackDroneDrone::CharDirectionLook() const {
  const Zolt::RuntimeFlow::Character* hero = _character.Get();
  // A hero without a sideways look counts as looking right.
  if (!hero || hero->DirectionLook().x == 0) return engine::Vec2(1, 0);
  return engine::Vec2(static_cast<float>(hero->DirectionLook().x), static_cast<float>(hero->DirectionLook().y));
}

Enemy* AbilityAttackDroneDrone::FindNearestEnemy() const {
  Enemy* best = nullptr;
  float bestDistance = 0;
  // On equal distances the first enemy in lane order wins. Death is not tested here; MoveToEnemy
  // tests its target.
  EachLaneEnemy(_character.Get(), [&](const engine::Ref<Enemy>& ref) {
    if (Enemy* e = ref.Get()) {
      const float d = e->DistanceTo(&transform());
      if (!best || d < bestDistance) {
        best = e;
        bestDistance = d;
      }
    }
  });
  return best;
}

void AbilityAttackDroneDrone::Update() {
  if (_destroyed) return;
  const float step = Step();
  switch (_state) {
    case State::FollowCharacter:
      FollowCharacter(step);
      break;
    case State::MoveToEnemy:
      MoveToEnemy(step);
      break;
    case State::Attack:
      AttackStep(step);
      break;
    case State::PauseAfterAttack:
      // Nothing steers the drone here: the fade and turn started by OnRayEnd, or a dissolve,
      // decide what comes next.
      break;
  }
}

void AbilityAttackDroneDrone::SmoothTowards(engine::Vec3 destination, float step) {
  // The velocity carries over between calls and states, so changing from following to attacking
  // does not jerk the drone. Init sets it to zero.
  transform().SetPosition(
      engine::math::SmoothDamp(transform().position(), destination, currentVelocity, smoothTime, maxSpeed, step));
}

void AbilityAttackDroneDrone::FollowCharacter(float step) {
  Zolt::RuntimeFlow::Character* hero = _character.Get();
  if (_recharging) {
    // With a reload time of 4 the indicator is red for the first 2 seconds, yellow until 3.96 and
    // then green. A reload time of zero gives progress 1 and ends the recharge at once.
    const float progress = _data._reloadTime > 0 ? _timer / _data._reloadTime : 1.0f;
    if (progress >= 0.99f) {
      _recharging = false;
      _timerSinceRecharge = 0;
      SetIndicatorColor(Color::Green);
    } else if (progress >= 0.5f) {
      SetIndicatorColor(Color::Yellow);
    } else if (progress >= 0) {
      SetIndicatorColor(Color::Red);
    } else {
      SetIndicatorColor(Color::Green);
    }
  }
  // The attack delay starts counting only after the recharge, so the two waits add up. After Init
  // there is no recharge, and the first attack waits for the delay alone.
  if (_timerSinceRecharge > attackDelay && !_recharging)
    if (Enemy* nearest = FindNearestEnemy(); nearest && nearest->DistanceTo(&transform()) <= triggerRadius) {
      StopIdle();
      _target = nearest;
      SwitchToState(State::MoveToEnemy);
      return;
    }
  if (hero) {
    const bool right = CharDirectionLook().x > 0;
    engine::Vec3 offset = _droneOffset;
    // The authored offset is for a hero looking left. Looking right, an offset x of 1 becomes -1,
    // which keeps the drone on the same side relative to his look.
    if (right) offset.x = -offset.x;
    _destination = hero->Position() + offset;
    const engine::Vec3 old = transform().position();
    SmoothTowards(_destination, step);
    const engine::Vec3 now = transform().position();
    // When the drone hardly moved along x it takes the hero's rotation, since the direction to a
    // destination almost reached is too short to give a steady heading.
    engine::Quat heading = std::fabs(old.x - now.x) <= followDistanceDelta
                               ? hero->transform().rotation()
                               : engine::math::LookRotation(_destination - now);
    heading =
        engine::math::AngleAxis(right ? droneAdditionalRotation : -droneAdditionalRotation, engine::Vec3(0, 1, 0)) *
        heading;
    // The turn is limited per update; the speed is not multiplied by the step.
    transform().SetRotation(engine::math::RotateTowards(transform().rotation(), heading, droneRotationSpeed));
  }
  _timer += step;
  if (!_recharging) _timerSinceRecharge += step;
}

engine::Quat AbilityAttackDroneDrone::AimRotation(engine::Vec3 from) const {
  // The pitch comes from the line between drone and target point, but the yaw comes from the
  // enemy's own rotation, mirrored by its facing. Both use the values MoveToEnemy saved last, so
  // the aim does not follow an enemy that walks on during the attack.
  const engine::Vec3 look = from - _targetPoint;
  const float pitch = engine::math::EulerAngles(engine::math::LookRotation(look, engine::Vec3(0, 0, 1))).x;
  const float facing = engine::math::Sign(_targetDirection.x);
  return engine::math::Euler(attackAngleMod.x - pitch, -_targetRotation.y - attackAngleMod.y * facing,
                             attackAngleMod.z);
}

void AbilityAttackDroneDrone::MoveToEnemy(float step) {
  if (!_target) {
    _target = FindNearestEnemy();
    if (!_target) {
      SwitchToState(State::FollowCharacter);
      return;
    }
  }
  Enemy* target = _target.Get();
  // The replacement target is used from the next step on; this step moves nothing.
  if (!target || target->IsDead()) {
    _target = FindNearestEnemy();
    if (!_target) SwitchToState(State::FollowCharacter);
    return;
  }
  const engine::Vec3 facing = target->transform().forward();
  const engine::Vec3 at = target->Position();
  // The offset is measured towards where the enemy faces: an enemy at x 10 facing left with an
  // offset of 2 puts the drone at x 8.
  _destination = at + engine::Vec3(attackOffset.x * engine::math::Sign(facing.x), attackOffset.y, attackOffset.z);
  SmoothTowards(_destination, step);
  _targetPoint = engine::Vec3(at.x, 0, at.z);
  _targetRotation = target->transform().eulerAngles();
  _targetDirection = facing;
  const engine::Vec3 now = transform().position();
  const float gap = std::fabs(_destination.x - now.x);
  // Within one unit along x the drone already turns to its firing angle, so less turning is left
  // when the attack starts. Farther out it faces its flight direction.
  const engine::Quat heading = gap <= 1 ? AimRotation(now) : engine::math::LookRotation(_destination - now);
  transform().SetRotation(engine::math::RotateTowards(transform().rotation(), heading, droneRotationSpeed));
  if (gap <= moveToEnemyDistanceDelta) {
    // Arms one shot for this attack; AttackStep clears the way to Fire just once.
    rayShot = false;
    SwitchToState(State::Attack);
  }
}

void AbilityAttackDroneDrone::AttackStep(float step) {
  const engine::Quat start = transform().rotation();
  // The destination is no longer updated, so the drone settles at the place chosen on arrival.
  SmoothTowards(_destination, step);
  const engine::Quat aim = AimRotation(transform().position());
  transform().SetRotation(engine::math::RotateTowards(start, aim, droneRotationSpeed));
  // Fires when the rotation from before this step's turn is within 5 degrees of the aim. The state
  // does not end here: the drone waits for rayEnd.
  if (!rayShot && EulerGap(engine::math::EulerAngles(start), engine::math::EulerAngles(aim)) < 5) {
    rayShot = true;
    Fire();
  }
  _timer += step;
}

void AbilityAttackDroneDrone::Fire() {
  // The ray is taken on the first shot and kept under the model root for later ones.
  if (!_ray && _rayTemplate) {
    engine::GameObject* go = Pool::Instance()->Get(&_rayTemplate->gameObject(), &Root());
    _ray = go ? go->GetComponent<AbilityAttackDroneRay>() : nullptr;
  }
  AbilityAttackDroneRay* ray = _ray.Get();
  if (!ray) return;
  // Damage is worked out on the first shot after Init and then kept, so powers gained later do not
  // change it. A special damage of 20 with a multiplier of 1.5 gives 30 per hit; without a table
  // or hero it is 0.
  if (!rayReady_) {
    auto* table = Zolt::Data::DB::Instance()->damage();
    Zolt::RuntimeFlow::Character* hero = _character.Get();
    const float special =
        table && hero ? table->GetSpecialDamage(Zolt::Data::DamageItemID::PUNCH_0, hero->Abilities()) : 0.0f;
    ray->Init(special * _data._damageMultiplierPerPeriod, _data._damageRadius, _data._rayDuration, _data._damagePeriod);
    rayReady_ = true;
  }
  ray->gameObject().SetActive(true);
  ray->transform().SetPosition(transform().position());
  ray->transform().SetLocalRotation(engine::math::Euler(-90, 0, 0));
  ray->Shoot(_targetPoint);
  engine::Ref<AbilityAttackDroneDrone> self(this);
  // Each shot adds a listener, and the stored handle lets OnRayEnd or Park remove it.
  rayEndHandle_ = ray->rayEnd.Add(self, [self] {
    if (auto* d = self.Get()) d->OnRayEnd();
  });
  StartAttackIdle();
}

void AbilityAttackDroneDrone::OnRayEnd() {
  // Unsubscribed first, or the next shot would add a second listener and run these steps twice.
  if (AbilityAttackDroneRay* ray = _ray.Get()) ray->rayEnd.Remove(rayEndHandle_);
  rayEndHandle_ = {};
  SetIndicatorColor(Color::Red);
  StopAttackIdle();
  StartIdle();
  SwitchToState(State::PauseAfterAttack);
  FadeGlow(innerShineIdleFX.Get(), false);
  engine::Ref<AbilityAttackDroneDrone> self(this);
  // The rest is a chain: once the cannon glow has faded, the drone turns, and after the turn it
  // follows again and recharges.
  FadeGlow(cannonIdleFX.Get(), false, [self] {
    AbilityAttackDroneDrone* d = self.Get();
    if (!d || d->_destroyed) return;
    const float yaw = d->transform().eulerAngles().y;
    // Turns to the side it already faces, a little past sideways. With an additional rotation of
    // 20, a yaw of 80 goes to 110 and a yaw of 280 goes to -110.
    const float to = yaw > 0 && yaw < 180 ? d->droneAdditionalRotation + 90 : -90 - d->droneAdditionalRotation;
    const engine::Quat from = d->transform().rotation();
    const engine::Quat target = engine::math::Euler(0, to, 0);
    if (d->turnTween_) d->turnTween_->Kill();
    d->turnTween_ = engine::tw::Float(0, 1, std::max(d->rotateAfterAttackTime, 0.0001f), [self, from, target](float t) {
      if (auto* dd = self.Get()) dd->transform().SetRotation(engine::math::Slerp(from, target, t));
    });
    d->turnTween_->SetTarget(self).OnComplete([self] {
      AbilityAttackDroneDrone* dd = self.Get();
      if (!dd) return;
      dd->turnTween_.reset();
      // The state switch zeroes the timer, so the recharge that starts on the next line counts
      // from this moment.
      dd->SwitchToState(State::FollowCharacter);
      dd->_recharging = true;
    });
  });
}

// A glow without a system (or without its material) has nothing to fade: what follows the fade runs at once.
void AbilityAttackDroneDrone::FadeGlow(engine::ParticleSystem* ps, bool in, std::function<void()> onComplete) {
  engine::TweenRef t;
  if (ps)
    t = in ? ParticleSystemExtension::FadeInV2(*ps, idleFXFadeTime)
           : ParticleSystemExtension::FadeOutV2(*ps, idleFXFadeTime);
  if (!onComplete) return;
  // A fade that is already over would not complete again, so the follow-up then runs directly.
  if (t && t->IsActive())
    t->OnComplete(std::move(onComplete));
  else
    onComplete();
}

void AbilityAttackDroneDrone::SetBlinkColor(engine::Color color) {
  for (const auto& ref : reloadIndicators)
    if (engine::MeshRenderer* r = ref.Get())
      if (engine::Material* m = r->material()) m->SetColor("_Color", color);
}

void AbilityAttackDroneDrone::SetIndicatorColor(IndicatorColor color) {
  // FollowCharacter sets the colour on every recharging step; without this return the fades and
  // the blink would restart each time.
  if (color == _currentColor) return;
  _currentColor = color;
  switch (color) {
    case Color::Green:
      StopBlink();
      // Green relights the inner shine and yellow the cannon, the two glows that OnRayEnd faded
      // out.
      FadeGlow(innerShineIdleFX.Get(), true);
      break;
    case Color::Yellow:
      StopBlink();
      FadeGlow(cannonIdleFX.Get(), true);
      break;
    case Color::Red:
      StopBlink();
      StartBlink();
      break;
    case Color::Black:
      StopBlink();
      break;
    default:
      break;
  }
  const float offset = TextureOffset(color);
  for (const auto& ref : reloadIndicators)
    if (engine::MeshRenderer* r = ref.Get())
      if (engine::Material* m = r->material()) m->SetTextureOffset("_MainTex", engine::Vec2(offset, 0));
}

void AbilityAttackDroneDrone::StartBlink() {
  engine::Ref<AbilityAttackDroneDrone> self(this);
  blinkValue_ = 1;
  blinkTween_ = engine::tw::Float(1, 0, std::max(blinkPeriod, 0.0001f), [self](float t) {
    if (auto* d = self.Get()) {
      // Remembered so StopBlink can brighten from the current shade instead of jumping.
      d->blinkValue_ = t;
      d->SetBlinkColor(engine::Color(t, t, t, 1));
    }
  });
  blinkTween_->SetLoops(-1, engine::LoopType::Yoyo).SetTarget(self);
}

void AbilityAttackDroneDrone::StopBlink() {
  // While the return to white is running, further calls leave it alone.
  if (!blinkTween_ || stopBlinking) return;
  stopBlinking = true;
  blinkTween_->Kill();
  const float from = blinkValue_;
  engine::Ref<AbilityAttackDroneDrone> self(this);
  // The time left matches the blink's own pace: from 0.25 with a period of 0.4 the return to white
  // takes 0.3 seconds.
  blinkTween_ = engine::tw::Float(from, 1, std::max((1 - from) * blinkPeriod, 0.0001f), [self](float t) {
    if (auto* d = self.Get()) d->SetBlinkColor(engine::Color(t, t, t, 1));
  });
  blinkTween_->SetTarget(self).OnComplete([self] {
    if (auto* d = self.Get()) {
      d->blinkTween_.reset();
      d->stopBlinking = false;
    }
  });
}

void AbilityAttackDroneDrone::KillBlink() {
  if (blinkTween_) blinkTween_->Kill();
  blinkTween_.reset();
  // Has to be cleared here, because the killed return can no longer do it and StopBlink would then
  // ignore the next blink.
  stopBlinking = false;
}

engine::SequenceRef AbilityAttackDroneDrone::Bob(float d, float delta, engine::Ease ease) {
  // Without a model root there is nothing to bob: the drone's own place belongs to its flight.
  if (!HasModelRoot()) return nullptr;
  engine::Ref<AbilityAttackDroneDrone> self(this);
  // The bob swings around the current height. StartIdle therefore recentres the root first, or
  // each restart in mid-swing would shift the centre.
  const float h = Root().localPosition().y;
  auto setY = [self](float y) {
    if (auto* dr = self.Get()) {
      engine::Vec3 p = dr->Root().localPosition();
      p.y = y;
      dr->Root().SetLocalPosition(p);
    }
  };
  d = std::max(d, 0.0001f);
  engine::SequenceRef seq = engine::tw::NewSequence();
  // Each row is start, target height and length, with times in units of d. For a d of 0.5, a delta
  // of 0.2 and h at 0, the root reaches 0.2 at 0.5 seconds, -0.2 at 1.5 and 0 again at 2, so the
  // loop joins without a jump.
  const float parts[3][3] = {{0, h + delta, 1}, {1, h - delta, 2}, {3, h, 1}};
  float from = h;
  for (const auto& part : parts) {
    engine::TweenRef t = engine::tw::Float(from, part[1], part[2] * d, setY);
    t->SetEase(ease);
    seq->Insert(part[0] * d, t);
    from = part[1];
  }
  seq->SetLoops(-1).SetTarget(self);
  return seq;
}

void AbilityAttackDroneDrone::StartIdle() {
  StopIdle();
  idleMoveSeq_ = Bob(idleMoveDuration, idleMoveYDelta, idleMoveEase);
}

void AbilityAttackDroneDrone::StartAttackIdle() {
  if (idleAttackMoveSeq_) idleAttackMoveSeq_->Kill();
  idleAttackMoveSeq_ = Bob(idleAttackMoveDuration, idleAttackMoveYDelta, idleAttackMoveEase);
}

void AbilityAttackDroneDrone::StopIdle() {
  if (idleMoveSeq_) idleMoveSeq_->Kill();
  idleMoveSeq_.reset();
  // Without a model root this would move the drone itself to its parent's origin.
  if (HasModelRoot()) Root().SetLocalPosition(engine::Vec3(0));
}

void AbilityAttackDroneDrone::StopAttackIdle() {
  if (idleAttackMoveSeq_) idleAttackMoveSeq_->Kill();
  idleAttackMoveSeq_.reset();
  if (HasModelRoot()) Root().SetLocalPosition(engine::Vec3(0));
}

void AbilityAttackDroneDrone::SetDissolveValue(float value) {
  for (const auto& ref : meshes)
    if (engine::MeshRenderer* r = ref.Get())
      if (engine::Material* m = r->material()) m->SetFloat(kDissolveValue, value);
}

float AbilityAttackDroneDrone::DissolveValue() const {
  // The first mesh with a material speaks for all, since SetDissolveValue writes the same value to
  // each.
  for (const auto& ref : meshes)
    if (engine::MeshRenderer* r = ref.Get())
      if (engine::Material* m = r->sharedMaterial()) return m->GetFloat(kDissolveValue);
  return 0;
}

void AbilityAttackDroneDrone::Dissolve() {
  // Stops the steering in Update while the drone fades.
  SwitchToState(State::PauseAfterAttack);
  // Each part runs in its own guard, so an exception in one is logged with its tag and the later
  // parts still run.
  auto guarded = [this](const char* tag, auto&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(e.what()) + tag);
    }
  };
  guarded("_Dissolve", [this] {
    engine::Ref<AbilityAttackDroneDrone> self(this);
    const float d = std::max(dissolveDuration, 0.0001f);
    if (dissolveTween_) dissolveTween_->Kill();
    dissolveTween_ = engine::tw::Float(0, d, d, [self, d](float t) {
      if (auto* dr = self.Get()) dr->SetDissolveValue(t / d);
    });
    dissolveTween_->SetTarget(self).OnComplete([self] {
      AbilityAttackDroneDrone* dr = self.Get();
      if (!dr) return;
      dr->dissolveTween_.reset();
      engine::Vec3 p = dr->transform().position();
      p.y = kParkedHeight;
      dr->transform().SetPosition(p);
      dr->gameObject().SetActive(false);
    });
  });
  guarded("_Ray", [this] {
    // The ray ends softly through StopRay, so rayEnd still comes after the wait if a shot was
    // running.
    if (AbilityAttackDroneRay* ray = _ray.Get()) ray->StopRay();
  });
  guarded("_indicatorFX", [this] {
    SetBlinkColor(engine::Color::White());
    if (engine::GameObject* fx = indicatorFX.Get()) fx->SetActive(false);
  });
  guarded("_End", [this] {
    KillBlink();
    StopIdle();
    if (idleAttackMoveSeq_) idleAttackMoveSeq_->Kill();
    idleAttackMoveSeq_.reset();
  });
}

void AbilityAttackDroneDrone::Show() {
  // Once the level has ended, a drone that was hidden stays hidden.
  if (_levelEnded) return;
  // A dissolve still running would otherwise finish later and switch the shown drone off.
  if (dissolveTween_) dissolveTween_->Kill();
  dissolveTween_.reset();
  gameObject().SetActive(true);
  // A drone already following keeps its timer. One coming back from a dissolve in mid-recharge
  // starts that recharge over.
  if (_state != State::FollowCharacter) SwitchToState(State::FollowCharacter);
  StartIdle();
  if (engine::GameObject* fx = indicatorFX.Get()) fx->SetActive(true);
  SetDissolveValue(0);
}

void AbilityAttackDroneDrone::EndLevel(Zolt::RuntimeFlow::Character&) {
  // Blocks a later Show; the drone itself stays visible and just its running shot is ended.
  _levelEnded = true;
  if (AbilityAttackDroneRay* ray = _ray.Get()) ray->StopRay();
}

void AbilityAttackDroneDrone::Park() {
  _levelEnded = true;
  // Their callbacks would otherwise turn or deactivate the drone after the pool has passed it on.
  for (engine::TweenRef* t : {&dissolveTween_, &turnTween_})
    if (*t) {
      (*t)->Kill();
      t->reset();
    }
  KillBlink();
  StopIdle();
  StopAttackIdle();
  if (AbilityAttackDroneRay* ray = _ray.Get()) {
    // Unhooked before the ray is halted, so no later end of that ray can reach a parked drone. The
    // ray itself is kept for the drone's next use.
    ray->rayEnd.Remove(rayEndHandle_);
    ray->Halt();
  }
  rayEndHandle_ = {};
  _target = nullptr;
  SwitchToState(State::PauseAfterAttack);
  Pool::Instance()->Return(this);
}

void AbilityAttackDroneDrone::OnDestroy() {
  _destroyed = true;
  KillBlink();
  // Killed directly instead of through StopIdle, which would also move the model root during
  // destruction.
  if (idleMoveSeq_) idleMoveSeq_->Kill();
  if (idleAttackMoveSeq_) idleAttackMoveSeq_->Kill();
  for (engine::TweenRef* t : {&dissolveTween_, &turnTween_})
    if (*t) (*t)->Kill();
}

// ================================================================ ability

void AbilityAttackDrone::OnAdd(Character& character, bool playAddFx) {
  // The base call comes first, so other powers are hidden and add effects play even when there is
  // no drone template.
  AbilityStackable<AttackDroneLevel>::OnAdd(character, playAddFx);
  if (!_droneTemplate) return;
  const engine::Vec3 at = character.Position();
  float height = 0;
  if (engine::Camera* camera = engine::Camera::main())
    height = camera->FrustumHeightAtDistance(engine::math::Distance(camera->transform().position(), at));
  // Half the visible height at the hero's distance plus 0.5 places the spawn above the view when
  // the hero is at its centre: with a height of 10 the drone starts 5.5 above him and flies in.
  // Without a camera it starts 0.5 above.
  const engine::Vec3 spawn(at.x, at.y + 0.5f * height + 0.5f, at.z);
  engine::Transform* parent = Runtime::Instance() ? &Runtime::Instance()->transform() : nullptr;
  engine::GameObject* go = Pool::Instance()->Get(&_droneTemplate->gameObject(), parent);
  auto* drone = go ? go->GetComponent<AbilityAttackDroneDrone>() : nullptr;
  if (!drone) return;
  _drone = drone;
  // CurrentLevelData throws when the progression has no record for the level, so at least one
  // record is needed.
  drone->Init(character, _droneOffset, CurrentLevelData(), spawn, triggerRadius, attackOffset);
}

void AbilityAttackDrone::Hide(Character&) {
  if (AbilityAttackDroneDrone* drone = _drone.Get()) drone->Dissolve();
}

void AbilityAttackDrone::Show(Character&) {
  if (AbilityAttackDroneDrone* drone = _drone.Get()) drone->Show();
}

void AbilityAttackDrone::EndLevel(Character& character) {
  if (AbilityAttackDroneDrone* drone = _drone.Get()) drone->EndLevel(character);
}

void AbilityAttackDrone::OnRemove(Character& character) {
  AbilityStackable<AttackDroneLevel>::OnRemove(character);
  // Parked at once, not dissolved, because the drone goes back to the pool. The reference is then
  // dropped, as the pool may give that drone to someone else.
  if (AbilityAttackDroneDrone* drone = _drone.Get()) drone->Park();
  _drone = nullptr;
  CleanUpPreview();
}

void AbilityAttackDrone::PlayPreview(engine::Transform& parent) {
  // Keeps one preview at a time and stops the old timer, which could otherwise remove the new
  // preview early.
  CleanUpPreview();
  if (!_droneMenuTemplate) return;
  engine::GameObject* preview = engine::Object::Instantiate(*_droneMenuTemplate.Get(), &parent, false);
  if (!preview) return;
  preview->transform().SetLocalRotation(engine::math::Euler(_droneMenuRotation));
  _droneAbilityPreview = preview;
  // The animator is looked for on the first child only. Without it or the named clip the time is 0
  // and the preview is removed almost at once.
  engine::Transform* child = preview->transform().childCount() > 0 ? preview->transform().GetChild(0) : nullptr;
  const engine::Animator* animator = child ? child->gameObject().GetComponent<engine::Animator>() : nullptr;
  const engine::AnimationClip* clip =
      Zolt::AnimatorExtention::GetAnimationClipFromAnimatorByName(animator, _previewAnimName);
  _previewTime = clip ? clip->length : 0;
  engine::Ref<AbilityAttackDrone> self(this);
  _cleanUpTween = engine::tw::Float(0, 1, std::max(_previewTime, 0.0001f), [](float) {});
  _cleanUpTween->OnComplete([self] {
    if (auto* a = self.Get()) a->CleanUpPreview();
  });
}

void AbilityAttackDrone::CleanUpPreview() {
  if (!_droneAbilityPreview) return;
  // Called by the timer itself and by earlier interruptions; in the second case the pending timer
  // must not fire any more.
  if (_cleanUpTween) _cleanUpTween->Kill();
  _cleanUpTween.reset();
  engine::Object::Destroy(_droneAbilityPreview.Get());
  _droneAbilityPreview = nullptr;
}
