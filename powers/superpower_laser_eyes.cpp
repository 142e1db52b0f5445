/*
 * Runs a beam attack in three timed phases, rise, fire and landing, with Launch as the coroutine
 * that leads through them. During the fire phase it steps a flare along two authored curves, turns
 * the head towards it and stretches the trace between the two. The flare decides where it stands
 * and answers which flare goes on, so the sweep can continue, pass to a new flare or stop. Damage
 * is not dealt by Launch but by the flare's own Update, from the position and level that
 * SetPosition last stored. Refs are tested after each wait, because the power, hero, head or flare
 * may vanish in between.
 */
#include "powers/superpower_laser_eyes.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/ragdoll.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"

using Zolt::RuntimeFlow::AttackType;

namespace {

// One key for the three phases, so each replaces the speed of the one before and OnRemove clears
// it with a single call.
const char* const kSpeedKey = "LaserEyes";

World* LevelWorld() {
  if (!Runtime::HasInstance()) return nullptr;
  Location* location = Runtime::Instance()->CurrentLocation();
  return location ? location->World() : nullptr;
}

std::shared_ptr<WorldVerticalDomain> DomainAt(float x) {
  World* world = LevelWorld();
  return world ? world->GetVerticalDomain(x) : nullptr;
}

// Parent of the flares and the trace, so they do not move with the hero. Null without a runtime.
engine::Transform* RuntimeRoot() { return Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr; }

// The parent's up, so the head does not roll when it turns.
engine::Vec3 ParentUp(const engine::Transform& t) {
  return t.parent() ? t.parent()->rotation() * engine::Vec3(0, 1, 0) : engine::Vec3(0, 1, 0);
}

engine::Quat LookFrom(const engine::Transform& head, engine::Vec3 target) {
  const engine::Vec3 d = target - head.position();
  // Two points that coincide give no direction to look along, so the head keeps its rotation.
  if (engine::math::Distance(target, head.position()) < 1e-6f) return head.rotation();
  return engine::math::LookRotation(d, ParentUp(head));
}

}  // namespace

// ---------------------------------------------------------------- the superpower

void AbilityLaserEyes::OnAdd(Character& hero, bool playAddFx) {
  Superpower::OnAdd(hero, playAddFx);
  BeginRun(hero);
  // Read before Launch starts, because its first step already needs riseLength.
  riseLength = ClipLength(hero, "LaserEyes_Rise");
  fireLength = ClipLength(hero, "LaserEyes_Fire");
  landingLength = ClipLength(hero, "LaserEyes_Landing");
  hero.StartRoutine(Launch(engine::Ref<AbilityLaserEyes>(this), engine::Ref<Character>(&hero)));
  StartHPBarFollow(hero);
  Busy = true;
}

// May come in the middle of any phase, so it resets the speed key, input and god mode whatever the
// sequence has done. With _character cleared, RunFlare returns nullptr from then on.
void AbilityLaserEyes::OnRemove(Character& hero) {
  Busy = false;
  StopHPBarFollow(hero);
  hero.RemoveAnimatorSpeedKey(kSpeedKey);
  hero.UserInputIgnore = false;
  hero.IsGod = false;
  Superpower::OnRemove(hero);
  _character = nullptr;
}

// The attacker's place is the hero's while the power is on one, otherwise the runtime's root,
// which then has to exist.
engine::Transform& AbilityLaserEyes::transform() const {
  if (_character) return _character->transform();
  return Runtime::Instance()->transform();
}

// onGround is the kind of level the flare may sweep: true for ground, false for a tall object, and
// empty when the first level it meets shall decide. Each flare rolls its own damage, so a handover
// also means a new roll.
AbilityLaserEyes_Flare* AbilityLaserEyes::RunFlare(engine::Transform& head, std::optional<bool> onGround) {
  Character* hero = _character;
  engine::GameObject* tmpl = _laserFlare.Get();
  if (!hero || !tmpl) {
    if (!tmpl) engine::Log::Error("AbilityLaserEyes: the asset has no flare template; the sweep ends");
    return nullptr;
  }
  const float damage = RollBaseDamage(*hero) * damageMultiply;
  engine::GameObject* go = engine::Object::Instantiate(*tmpl, RuntimeRoot(), true);
  auto* flare = go->GetComponent<AbilityLaserEyes_Flare>();
  if (!flare) {
    engine::Log::Error("AbilityLaserEyes: the flare template has no AbilityLaserEyes_Flare; the sweep ends");
    // The copy is already in the scene by now and would stay there if only nullptr were returned.
    engine::Object::Destroy(go);
    return nullptr;
  }
  flare->Init(damage, hero->transform(), head, *this, onGround);
  if (engine::AudioSystem::SoundGroupExists("laser")) engine::AudioSystem::PlaySound("laser");
  return flare;
}

// Blends from the rotation the head has at this moment, so a curve value of 0 leaves the head as
// it is and 1 turns it fully. headBoneRotation is multiplied on the right and so acts in the look
// direction's own axes, to fit bones whose front is not their z axis.
void AbilityLaserEyes::TurnHead(engine::Transform& head, engine::Vec3 target, float t) const {
  const engine::Quat r0 = head.rotation();
  const engine::Quat look = LookFrom(head, target) * engine::math::Euler(headBoneRotation);
  head.SetRotation(engine::math::Slerp(r0, look, HeadRotationForce.Evaluate(t)));
}

// traceOffset is turned with the look direction and stays fixed relative to the beam. Scale grows
// from 1 with distance: a traceScaling of (0, 0, 0.5) over 4 units gives (1, 1, 3).
void AbilityLaserEyes::PlaceTrace(engine::Transform& head, engine::Vec3 target) const {
  engine::GameObject* beam = trace.Get();
  if (!beam) return;
  const engine::Quat q = LookFrom(head, target);
  beam->transform().SetPosition(head.position() + q * traceOffset);
  beam->transform().SetRotation(q * engine::math::Euler(traceRotation));
  beam->transform().SetLocalScale(engine::Vec3(1) + traceScaling * engine::math::Distance(head.position(), target));
}

void AbilityLaserEyes::EndTrace(float destroyDelay) {
  engine::GameObject* beam = trace.Get();
  // Forgotten before the delayed destruction, so that nothing moves the beam while it fades and a
  // second call does nothing.
  trace = nullptr;
  if (!beam) return;
  for (engine::ParticleSystem* ps : beam->GetComponentsInChildren<engine::ParticleSystem>(true)) ps->Stop();
  engine::Object::Destroy(beam, destroyDelay);
}

engine::Routine AbilityLaserEyes::Launch(engine::Ref<AbilityLaserEyes> self, engine::Ref<Character> heroRef) {
  {
    Character* hero = heroRef.Get();
    if (!hero || !self) co_return;
    if (engine::Animator* animator = hero->animator()) animator->Play("LaserEyes_Rise");
    PhaseSpeed(*hero, kSpeedKey, self->riseLength, self->risingTime);
    self->CameraRise();
    self->superpunchFade.FadeAllRuntime();
    self->superpunchSlowmo.StartSlow();
  }
  co_await engine::Wait::Seconds(self ? self->risingTime : 0);
  if (!self || !heroRef) co_return;

  AbilityLaserEyes_Flare* flare = nullptr;
  engine::Ref<AbilityLaserEyes_Flare> flareRef;
  engine::Ref<engine::Transform> headRef;
  {
    Character* hero = heroRef.Get();
    // The trace is optional; without a template PlaceTrace and EndTrace simply return.
    if (self->_laserTrace) self->trace = engine::Object::Instantiate(*self->_laserTrace.Get(), RuntimeRoot(), true);
    engine::Transform* head = &hero->transform();
    if (::Ragdoll* body = hero->Ragdoll())
      if (const auto* bone = body->GetBone(BoneType::Head); bone && bone->Transform()) head = bone->Transform();
    headRef = head;
    // A hero in the air passes no kind, and the flare adopts that of the first level it passes.
    flare = self->RunFlare(*head, hero->OnGround ? std::optional<bool>(true) : std::nullopt);
    flareRef = flare;
    PhaseSpeed(*hero, kSpeedKey, self->fireLength, self->fireTime);
  }
  const double launch = engine::Time::realtimeAsDouble;
  // The fire phase includes the landing delay: with fireTime 1 and landingDelay 0.1 the sweep
  // takes 0.9 s, so t is 0.5 after 0.45 s. The remaining 0.1 s is waited out after the loop.
  const float sweep = self->fireTime - self->landingDelay;
  // Kept as a copy, because the trace still needs the delay after the flare itself has gone.
  float destroyDelay = flare ? flare->DestroyDelay : 0;
  while (flareRef && headRef && self && heroRef) {
    const double elapsed = engine::Time::realtimeAsDouble - launch;
    if (elapsed >= sweep) break;
    const float t = sweep > 0 ? static_cast<float>(elapsed / sweep) : 1.0f;
    engine::Transform& head = *headRef.Get();
    // The head aims at the point's place from before this step and the beam, drawn after the move,
    // at the new one.
    self->TurnHead(head, flare->transform().position(), t);
    AbilityLaserEyes_Flare* next = flare->SetPosition(*self, t);
    self->PlaceTrace(head, flare->transform().position());
    if (next == flare) {
      co_await engine::Wait::NextFrame();
      continue;
    }
    // The old flare is let go whether or not another follows. If none does, flareRef is now empty,
    // so the Release after the loop cannot hit the same flare twice.
    flare->Release();
    flare = next;
    flareRef = next;
    if (!next) break;
    destroyDelay = next->DestroyDelay;
    // Placed at the same t at once, otherwise the new flare would spend a frame where it was
    // created.
    next->SetPosition(*self, t);
    co_await engine::Wait::NextFrame();
  }
  if (!self) co_return;
  self->EndTrace(destroyDelay);
  if (AbilityLaserEyes_Flare* last = flareRef.Get()) last->Release();
  co_await engine::Wait::Seconds(self->landingDelay);
  if (!self || !heroRef) co_return;

  PhaseSpeed(*heroRef.Get(), kSpeedKey, self->landingLength, self->landingTime);
  // The camera's return runs to its end even when the landing is shorter, so the view never stays pulled back.
  self->CameraLand();
  self->superpunchFade.RestoreAllRuntime();
  self->superpunchSlowmo.EndSlow();
  co_await engine::Wait::Seconds(self->landingTime);
  if (!self || !heroRef) co_return;
  if (engine::Animator* animator = heroRef->animator()) animator->CrossFade("Idle", 0.2f);
  // Last step, since the power is not to be used once it has removed itself.
  self->RemoveSelf();
}

// ---------------------------------------------------------------- the flare

void AbilityLaserEyes_Flare::Init(float damage_, engine::Transform& follow_, engine::Transform& head_,
                                  AbilityLaserEyes& data_, std::optional<bool> onGround_) {
  damage = damage_;
  follow = &follow_;
  head = &head_;
  data = &data_;
  onGround = onGround_;
  // Looked up once, so heights are measured from the level the hero was over when this flare
  // started, even if the hero moves on.
  followVerticalDomain = DomainAt(follow_.position().x);
}

AbilityLaserEyes_Flare* AbilityLaserEyes_Flare::SetPosition(AbilityLaserEyes& ability, float t) {
  engine::Transform* hero = follow.Get();
  if (!hero) return nullptr;
  // The curves give shares of the reach: a horizontal value of 0.5 with xOffsetMultiply 6 lies 3
  // units from the hero.
  const float x = ability.HorizontalPath.Evaluate(t) * ability.xOffsetMultiply;
  const float z = ability.VerticalPath.Evaluate(t) * ability.zOffsetMultiply;
  const engine::Vec3 origin = hero->position();
  const float hf = followVerticalDomain ? followVerticalDomain->height : origin.y;
  nhVerticalDomain = DomainAt(origin.x + x);
  if (!nhVerticalDomain) {
    // Off the playfield's levels there is nothing to sweep: the flare stays at the hero's height.
    transform().SetPosition(origin + engine::Vec3(x, 0, z));
    return this;
  }
  // The point has come over a level of the wrong kind. If the hero's own level is ground, or there
  // is none, the sweep ends in front of the hero (x > 0) and otherwise goes on at the hero's
  // height. From a tall object it hands over to a new flare instead.
  if (onGround && *onGround != nhVerticalDomain->IsGround) {
    if (!followVerticalDomain || followVerticalDomain->IsGround) {
      transform().SetPosition(origin + engine::Vec3(x, 0, z));
      return x > 0 ? nullptr : this;
    }
    engine::Transform* headTransform = head.Get();
    if (!headTransform) return nullptr;
    // The kinds differ here, so the negation is the kind of the level now under the point, and the
    // new flare accepts it when placed at the same t.
    return ability.RunFlare(*headTransform, !*onGround);
  }
  if (!onGround) onGround = nhVerticalDomain->IsGround;
  const float h = nhVerticalDomain->height;
  // Lengthens the reach when the point lies below the hero's level: from height 3 down to 0 the
  // factor is 9 / 6 = 1.5, so x 4 becomes 6 and y drops by 3. On an equal or higher level the
  // reach is unchanged.
  const float s = hf > h ? (hf + 6) / (h + 6) : 1;
  transform().SetPosition(origin + engine::Vec3(x * s, h - hf, z));
  return this;
}

void AbilityLaserEyes_Flare::Release() {
  // Walks a copy, because detaching a child changes the list. Detaching has to precede the
  // destruction of the flare, which would take its children along.
  for (engine::Transform* child : std::vector(transform().children())) {
    child->SetParent(nullptr, true);
    // A detached effect nobody listed would stay in the scene for good.
    engine::Object::Destroy(&child->gameObject(), DestroyDelay);
  }
  engine::Object::Destroy(&gameObject());
}

void AbilityLaserEyes_Flare::Update() {
  // testedX_ is left alone here, so the first test back over a level also covers the stretch
  // crossed meanwhile.
  if (!nhVerticalDomain) return;
  const float x = transform().position().x;
  // The first test has no earlier x and covers just the window around the point.
  const float from = testedX_.value_or(x);
  // The stretch since the last test may start over another level; its lanes are passed over too.
  if (testedDomain_ && testedDomain_ != nhVerticalDomain) HitLanes(*testedDomain_, from, x);
  HitLanes(*nhVerticalDomain, from, x);
  testedX_ = x;
  testedDomain_ = nhVerticalDomain;
}

void AbilityLaserEyes_Flare::HitLanes(const WorldVerticalDomain& domain, float fromX, float toX) {
  AbilityLaserEyes* power = data.Get();
  const float window = power ? power->hitOffset : 0.04f;
  // Moving from x 2 to 2.5 with a window of 0.04 tests 1.96 to 2.54, bounds excluded. Only x
  // counts; depth and height are not compared.
  const float lo = std::min(fromX, toX) - window;
  const float hi = std::max(fromX, toX) + window;
  for (const auto& lane : std::vector(domain._layers)) {
    if (!lane) continue;
    // A copy: a killed enemy leaves the lane's list while the pass goes on.
    for (const engine::Ref<Enemy>& ref : std::vector(lane->enemies())) {
      Enemy* e = ref.Get();
      if (!e) continue;
      const float ex = e->Position().x;
      if (!(ex > lo && ex < hi)) continue;
      if (std::any_of(_affectedEnemies.begin(), _affectedEnemies.end(),
                      [&](const engine::Ref<Enemy>& a) { return a.Get() == e; }))
        continue;
      // Noted before the damage, which may destroy the enemy. The list belongs to this flare, so a
      // successor can hit the same enemy again.
      _affectedEnemies.emplace_back(e);
      const bool wasDead = e->IsDead();
      e->AddDamage(damage, this, AttackType::NORMAL, true, true);
      // The push is for the hit that kills; a body that was dead before is not flung again.
      if (!wasDead && e->IsDead() && power) {
        const float f = engine::Random::Range(std::min(power->MinMaxForce.x, power->MinMaxForce.y),
                                              std::max(power->MinMaxForce.x, power->MinMaxForce.y));
        e->AddForce(power->ForceDirection, f, BoneType::Body, this);
      }
    }
  }
}

// Reached through Release, among other ways. Effects are wound down rather than cut: some stop
// looping, some stop now, and the listed objects go after DestroyDelay unless they are being
// destroyed already.
void AbilityLaserEyes_Flare::OnDestroy() {
  for (const auto& ref : DisableLoop)
    if (engine::ParticleSystem* ps = ref.Get()) ps->main().loop = false;
  for (const auto& ref : Stop)
    if (engine::ParticleSystem* ps = ref.Get()) ps->Stop();
  for (const auto& ref : DestroyByDelay)
    if (engine::GameObject* go = ref.Get(); go && !go->IsDestroying()) engine::Object::Destroy(go, DestroyDelay);
}
