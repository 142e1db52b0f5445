/*
 * Runs the suicide biker as a state machine that Update advances by at most one step per frame,
 * each step reading the shared _timer against its own limit. The steps up to the lock write the
 * transform directly; after that StartLeap builds a path tween, which StepLeap drives by hand
 * until its completion flag lets Explode run. The display offset is wrapped around the steps,
 * removed before them and put back after them, so the step code works on the undisplaced position.
 * The detached mark and the no-throw range live outside the biker, so both Explode and OnDestroy
 * clear them up.
 */
#include "enemies/biker_ai.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/time.hpp"
#include "engine/random/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/screen_space.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"

// Read and advanced in OnSetup, so it picks the lane offset of the next biker; nothing here resets
// it.
int BikerAI::offsetValue = 0;

namespace {

void PlaySound(const char* group) {
  if (engine::AudioSystem::SoundGroupExists(group)) engine::AudioSystem::PlaySound(group);
}

// Accepts null, so callers may pass an unassigned reference's pointer.
void Show(engine::Transform* t, bool shown) {
  if (t) t->gameObject().SetActive(shown);
}

}  // namespace

// Only reports problems and changes no value. The negated comparisons, such as !(accelTime > 0),
// also catch NaN, which a plain accelTime <= 0 would let through.
void BikerAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  if (offsetQueue.empty()) problems.push_back("offsetQueue is empty; each new biker indexes it");
  if (!(accelTime > 0))
    problems.push_back(engine::text::Format("accelTime is {0}; the speed-up divides by it", accelTime));
  if (!(lookAtTime >= 0) || !(lookBacktime >= 0) || !(delayBeforeStartAim >= 0))
    problems.push_back(
        engine::text::Format("lookAtTime {0}, lookBacktime {1}, delayBeforeStartAim {2}: none may be "
                             "negative",
                             lookAtTime, lookBacktime, delayBeforeStartAim));
  // A zero direction cannot be normalised for the throw of the rider's body.
  if (explosionNormalY == 0 && explosionVectorX.x * explosionVectorX.y <= 0 &&
      explosionVectorZ.x * explosionVectorZ.y <= 0)
    problems.push_back("explosionNormalY is 0 and the explosion ranges hold 0; the throw can have no direction");
  if (!(distanceAttack >= 0)) problems.push_back(engine::text::Format("distanceAttack is {0}", distanceAttack));
}

void BikerAI::OnSetup() {
  // The lanes would space, push and target it; it keeps out of them for good.
  if (::Enemy* self = Enemy()) self->RemoveFromCharacterLayer();
  // Taken before any display offset is applied; the ride and the waiting point write this depth
  // back, so an offset cannot build up in z.
  ridingDepth = transform().position().z;
  if (!offsetQueue.empty()) {
    const int n = static_cast<int>(offsetQueue.size());
    // The double modulo keeps the index within 0..n-1 even for a negative counter. With the
    // default queue {-1, 0, 1} the first biker has counter 0, index 1 and offset 0; the second
    // gets 1, the third -1, and then it repeats.
    const int i = ((offsetValue + 1) % n + n) % n;
    currentUnitOffset = engine::Vec3(0, 0, offsetQueue[static_cast<size_t>(i)]);
  }
  ++offsetValue;
  if (warning) Show(warning.Get(), false);
  if (warningNotification) Show(warningNotification.Get(), false);
  for (auto* fx : {smokeFx.Get(), trailFx.Get()})
    if (fx) fx->gameObject().SetActive(false);
  // Update does nothing until this is set, so no step runs with an unset riding depth.
  _setUp = true;
}

// Gives the hero's transform whether or not the hero is alive, unlike FindTargetLocal; null
// without an enemy, location or hero.
engine::Transform* BikerAI::Hero() const {
  ::Enemy* self = Enemy();
  ::Location* loc = self ? self->Location() : nullptr;
  Zolt::RuntimeFlow::Character* hero = loc ? loc->Character() : nullptr;
  return hero ? &hero->transform() : nullptr;
}

ITarget* BikerAI::FindTargetLocal() const {
  ::Enemy* self = Enemy();
  ::Location* loc = self ? self->Location() : nullptr;
  Zolt::RuntimeFlow::Character* hero = loc ? loc->Character() : nullptr;
  return Lives(hero) ? hero : nullptr;
}

// Yields exactly 1 or -1, never 0: a zero direction or a missing enemy counts as left. Callers
// multiply by it for yaw and for x offsets.
float BikerAI::Side() const {
  const ::Enemy* self = Enemy();
  return self && self->Direction.x > 0 ? 1.0f : -1.0f;
}

engine::Quat BikerAI::Facing() const { return engine::math::Euler(0, 90 * Side(), 0); }

// Takes the screen edge the biker rides towards and moves further out by appearOffsetX: riding
// right with the edge at x 10 and an offset of 2 gives 12, riding left with the edge at -10 gives
// -12. The steps ask for it again every frame, so the biker keeps to the edge if that moves.
engine::Vec3 BikerAI::WaitingPoint() {
  const float s = Side();
  using Anchor = Zolt::RuntimeFlow::ScreenSpaceAnchor;
  ::Location* loc = Enemy() ? Enemy()->Location() : nullptr;
  engine::Vec3 p = loc ? loc->Space().FromSpace(engine::Vec2(0, appearY), s > 0 ? Anchor::Right : Anchor::Left)
                       : engine::Vec3(transform().position().x, appearY, 0);
  p.x += s * appearOffsetX;
  p.z = ridingDepth;
  return p;
}

// Tests a small box around the transform's position, not the bounds of the model, against the
// camera frustum. The camera of Eye comes first, the main camera is the fallback.
bool BikerAI::OffScreen() const {
  engine::Camera* camera = Eye::HasInstance() ? Eye::Instance()->Camera() : engine::Camera::main();
  // Without a camera nothing is seen.
  if (!camera) return true;
  return !engine::GeometryUtility::TestPlanesAABB(engine::GeometryUtility::CalculateFrustumPlanes(*camera),
                                                  engine::Bounds(transform().position(), engine::Vec3(1)));
}

// The flag makes repeated calls harmless: Explode and OnDestroy both call this, and only the first
// after a leap began reaches the hero. The range is keyed by this game object, so the same object
// must set and remove it.
void BikerAI::RemoveRange() {
  if (!_rangeSet) return;
  _rangeSet = false;
  ::Enemy* self = Enemy();
  ::Location* loc = self ? self->Location() : nullptr;
  if (Zolt::RuntimeFlow::Character* hero = loc ? loc->Character() : nullptr) hero->RemoveTossForbidden(gameObject());
}

void BikerAI::Update() {
  ::Enemy* self = Enemy();
  if (!self) return;
  if (!_setUp) return;
  engine::Transform& t = transform();
  // Takes off what the end of the previous frame added. It comes before the death check so that a
  // biker that died while displaced also returns to its true position, and doOffset ensures each
  // addition is undone once.
  if (doOffset) {
    t.SetPosition(t.position() - currentUnitOffset);
    doOffset = false;
  }
  if (self->IsDead()) return;
  const float dt = self->DeltaTime();
  const float x = t.position().x;
  switch (_state) {
    // Keeps the biker on its spawn depth and riding height while it looks for a living hero; x
    // stays where it was.
    case State::FindTarget:
      if (!Lives(Target())) SetTarget(FindTargetLocal());
      if (Target()) ChangeState(State::Move);
      t.SetRotation(Facing());
      t.SetPosition(engine::Vec3(x, yOffset, ridingDepth));
      break;
    case State::Move:
      // The engine loops while riding; a new voice every frame would pile up.
      if (!engine::AudioSystem::IsSoundGroupPlaying("biker")) PlaySound("biker");
      if (!Lives(Target())) {
        ChangeState(State::FindTarget);
        break;
      }
      StepMove(dt);
      break;
    case State::Wait:
      StepWait(dt);
      break;
    case State::Charge:
      StepCharge(dt);
      break;
    case State::Attack:
      StepAttack(dt);
      break;
    case State::Landing:
      StepLeap(dt);
      break;
    default:
      break;
  }
  // Tested after the step has run, so the very frame that enters Attack already leaves the offset
  // off. With ridingDepth 5 and an offset of 1, the biker shows at z 6 while its steps compute
  // with 5.
  if (_state != State::Attack && _state != State::Landing && !self->IsDead()) {
    t.SetPosition(t.position() + currentUnitOffset);
    doOffset = true;
  }
}

// Rides on while the head passes through three branches: follow the hero until lookAtTime, start
// the turn ahead once, then test for having left the screen. A biker that leaves the view early
// therefore still rides on until the look is over.
void BikerAI::StepMove(float dt) {
  ::Enemy* self = Enemy();
  engine::Transform& t = transform();
  if (engine::ParticleSystem* dust = dustFx.Get(); dust && !dust->isPlaying()) dust->Play();
  const engine::Vec3 p = t.position();
  t.SetPosition(engine::Vec3(p.x + self->Direction.x * self->Speed().Value() * dt, yOffset, ridingDepth));
  // Capped at lookAtTime, so the speed-up below starts only if accelStartTime is less than
  // lookAtTime, as with the defaults 0.7 and 1.
  _timer = std::min(lookAtTime, _timer + dt);
  const float s = Side();
  if (_timer < lookAtTime) {
    if (engine::Transform* h = head.Get()) h->LookAt(Target()->Position());
  } else if (!lookBackTween) {
    if (engine::Transform* h = head.Get()) {
      const engine::Quat from = h->rotation();
      const engine::Vec3 ahead = h->position() + engine::Vec3(10 * s, 0, 0);
      const engine::Quat to = engine::math::LookRotation(ahead - h->position());
      engine::Ref<engine::Transform> held(h);
      lookBackTween = engine::tw::Float(0, 1, lookBacktime, [held, from, to](float v) {
        if (held) held->SetRotation(engine::math::SlerpUnclamped(from, to, v));
      });
      lookBackTween->SetEase(lookBackEase);
    } else {
      // An empty delay stands in when there is no head: lookBackTween must become non-null, or the
      // off-screen branch would never be reached.
      lookBackTween = engine::tw::Delay(lookBacktime, [] {});
    }
  } else if (OffScreen()) {
    // Drops the wheelie pitch; the return below keeps the speed-up code from tilting and moving
    // the biker again in this frame.
    t.SetRotation(Facing());
    ChangeState(State::Wait);
    if (engine::ParticleSystem* dust = dustFx.Get()) dust->Stop();
    for (const auto& m : shadowCasters)
      if (engine::SkinnedMeshRenderer* r = m.Get()) r->shadowCastingMode = engine::ShadowCastingMode::Off;
    return;
  }
  if (_timer > accelStartTime) {
    // The x gain adds up over frames, but the lift does not, because y was reset to yOffset above:
    // at full factor the defaults give 0.5 + 0.2 = 0.7. The factor grows after use, so the first
    // frame changes nothing and the wheelie eases in.
    t.SetPosition(t.position() + engine::Vec3(s * accelSpeedAdd * accelValue * dt, accelYOffset * accelValue, 0));
    t.SetRotation(engine::math::Euler(-accelXRot * accelValue, s * 90, 0));
    accelValue = std::min(1.0f, accelValue + engine::Time::deltaTime / accelTime);
  }
}

void BikerAI::StepWait(float dt) {
  _timer += dt;
  if (_timer <= delayBeforeStartAim) {
    transform().SetPosition(WaitingPoint());
    return;
  }
  ChangeState(State::Charge);
  if (engine::Transform* w = warning.Get()) {
    // Detached so that it can stay on the hero instead of moving with the biker. From here on the
    // biker's destruction no longer takes it along, which is why Explode and OnDestroy destroy it
    // themselves.
    w->SetParent(nullptr);
    if (Lives(Target())) w->SetPosition(Target()->Position());
    Show(w, true);
  }
  for (const auto& p : warnings)
    if (engine::ParticleSystem* ps = p.Get()) ps->Stop();
  const float s = Side();
  // Yaw is the reverse of Facing: a biker that left on the right now looks left, back into the
  // screen.
  transform().SetRotation(engine::math::Euler(engine::Random::Range(fromToTiltAngle.x, fromToTiltAngle.y), -s * 90, 0));
  if (engine::Animator* a = bodyAnimator.Get()) a->Play("Wheelie", 0);
}

// Moves the mark to the target each frame until FirstDelayAttack has passed. Later states never
// move it again, which is what locks it.
void BikerAI::StepCharge(float dt) {
  ::Enemy* self = Enemy();
  _timer += dt;
  if (_timer <= self->FirstDelayAttack().Value()) {
    transform().SetPosition(WaitingPoint());
    if (engine::Transform* w = warning.Get(); w && Target()) w->SetPosition(Target()->Position());
    return;
  }
  ChangeState(State::Attack);
  if (engine::ParticleSystem* dust = dustFx.Get()) dust->gameObject().SetActive(false);
  for (engine::ParticleSystem* fx : {smokeFx.Get(), trailFx.Get()})
    if (fx) {
      fx->gameObject().SetActive(true);
      fx->Play();
    }
  Show(warningNotification.Get(), true);
  for (const auto& p : warnings)
    if (engine::ParticleSystem* ps = p.Get()) ps->Play();
}

void BikerAI::StepAttack(float dt) {
  _timer += dt;
  if (_timer <= Enemy()->DelayAttack().Value()) {
    transform().SetPosition(WaitingPoint());
    return;
  }
  // The path must exist before Landing begins, since StepLeap returns at once without one.
  StartLeap();
  ChangeState(State::Landing);
}

// Builds the curve from the current position, with points at one and two thirds of the way raised
// by 1 and 1.5. From (12, 0.7, 0) to a mark at the origin with explosionYOffset 1, they are (8,
// 1.8, 0), (4, 2.4, 0) and the end (0, 1, 0). Without a mark it aims at the target, and without
// either at its own place.
void BikerAI::StartLeap() {
  ::Enemy* self = Enemy();
  engine::Transform& t = transform();
  const engine::Vec3 p0 = t.position();
  const engine::Vec3 mark = warning ? warning->position() : (Target() ? Target()->Position() : p0);
  const engine::Vec3 p3 = mark + engine::Vec3(0, explosionYOffset, 0);
  const engine::Vec3 p1 = p0 + (p3 - p0) / 3.0f + engine::Vec3(0, 1, 0);
  const engine::Vec3 p2 = p0 + (p3 - p0) * (2.0f / 3.0f) + engine::Vec3(0, 1.5f, 0);
  ::Location* loc = self->Location();
  if (Zolt::RuntimeFlow::Character* hero = loc ? loc->Character() : nullptr; hero && Target()) {
    const float tx = Target()->Position().x;
    // Centred on the target's x at take-off and not moved afterwards: a target at 3 with
    // distanceAttack 1 bans 2 to 4.
    hero->SetTossForbidden(gameObject(), tx - distanceAttack, tx + distanceAttack);
    _rangeSet = true;
  }
  tweenkerDoPath = engine::tw::Path(t, {p1, p2, p3}, self->SpeedAttack().Value(), engine::PathType::CatmullRom,
                                    engine::PathMode::Full3D, 10);
  tweenkerDoPath->SetEase(suicideEase);
  // Manual update leaves StepLeap as the one that advances the path, and without auto-kill the
  // finished tween stays valid until Explode kills it.
  tweenkerDoPath->SetUpdate(engine::UpdateType::Manual);
  tweenkerDoPath->SetAutoKill(false);
  // Only raises a flag; StepLeap calls Explode after ManualUpdate has returned, so the tween is
  // not killed from inside its own callback.
  tweenkerDoPath->OnComplete([this] { _leapDone = true; });
  leapTime = 0;
  deathSoundPlayed = false;
  _leapDone = false;
}

void BikerAI::StepLeap(float dt) {
  ::Enemy* self = Enemy();
  if (!tweenkerDoPath) return;
  // The leap is this biker's own: slowed by the game step and again by its own time scale.
  tweenkerDoPath->SetTimeScale(self->SuperTimeScale());
  tweenkerDoPath->ManualUpdate(dt, dt);
  leapTime += dt;
  if (engine::Transform* h = head.Get(); h && Target()) h->LookAt(Target()->Position() + engine::Vec3(0, 3, 0));
  // SpeedAttack serves as the leap's duration here. With a duration of 1 and a time scale of 1,
  // the sound starts once leapTime passes 1 - 0.08 = 0.92.
  if (!deathSoundPlayed && leapTime > self->SpeedAttack().Value() - deathSoundOffset * self->SuperTimeScale()) {
    deathSoundPlayed = true;
    PlaySound("biker_suicide");
  }
  if (_leapDone) Explode();
}

void BikerAI::Explode() {
  ::Enemy* self = Enemy();
  if (tweenkerDoPath) tweenkerDoPath->Kill();
  tweenkerDoPath = nullptr;
  for (engine::ParticleSystem* fx : {smokeFx.Get(), trailFx.Get()})
    if (fx) fx->Stop(true);
  // The leap ends explosionYOffset above its goal, so subtracting it puts the blast at ground
  // level of the goal when no mark is left to read.
  engine::Vec3 at = transform().position() - engine::Vec3(0, explosionYOffset, 0);
  if (engine::Transform* w = warning.Get()) {
    at = w->position();
    engine::Object::Destroy(&w->gameObject());
  }
  // Cleared so that OnDestroy does not handle the mark a second time.
  warning = nullptr;
  Zolt::FX::FXPool::Play(Zolt::FX::FXType::BikeExplosion, at, engine::Quat(1, 0, 0, 0));
  ITarget* target = Target();
  // Measured before the biker damages itself, so nothing its death does can change the outcome.
  // The comparison is strict: a target exactly at distanceAttack is spared.
  const bool inReach = target && self->DistanceTo(target) < distanceAttack;
  self->AddDamage(9999, nullptr, AttackType::NORMAL, false, true);
  if (::Ragdoll* body = self->Ragdoll())
    if (::Ragdoll::Bone* bone = body->GetBone(BoneType::Body)) {
      const engine::Vec3 dir(engine::Random::Range(explosionVectorX.x, explosionVectorX.y), explosionNormalY,
                             engine::Random::Range(explosionVectorZ.x, explosionVectorZ.y));
      // Normalising makes the throw equally strong in every random direction; the length check
      // avoids dividing by zero.
      if (glm::length(dir) > 0) bone->AddForce(glm::normalize(dir) * explosionForce);
    }
  for (const auto& m : bikeParts)
    if (engine::SkinnedMeshRenderer* r = m.Get()) r->SetEnabled(false);
  if (inReach)
    if (auto* victim = dynamic_cast<Zolt::RuntimeFlow::IDamageable*>(target))
      victim->AddDamage(self->Damage().Value(), self, AttackType::NORMAL, true, true);
  RemoveRange();
}

void BikerAI::OnDestroy() {
  // Removed some other way before its blast: its mark and no-throw zone go with it.
  RemoveRange();
  // A mark that is still a child goes with the biker, so only a detached one needs destroying
  // here.
  if (engine::Transform* w = warning.Get(); w && !w->IsChildOf(&transform())) engine::Object::Destroy(&w->gameObject());
  if (lookBackTween) lookBackTween->Kill();
  // The path's completion callback holds a raw this, so it must not outlive the biker.
  if (tweenkerDoPath) tweenkerDoPath->Kill();
}
