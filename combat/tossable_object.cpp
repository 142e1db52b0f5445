/*
 * Drives a kickable prop through its states. On the ground it offers itself to a hero in range;
 * Toss starts a flight that Update places along the curves; a contact with a living enemy deals
 * the hit and leaves the prop to physics until it touches the ground. passedFlyTime serves both
 * the flight and the time on the ground, so it is reset between them. In the tornado a routine
 * moves the prop instead, until DropBody stops it and gives the body its last velocity.
 */
#include "combat/tossable_object.hpp"

#include <cmath>
#include <stdexcept>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/ragdoll.hpp"
#include "combat/super_punch_meter.hpp"
#include "combat/toss_attack.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/random/random.hpp"
#include "flow/location.hpp"
#include "flow/prop_group.hpp"
#include "flow/runtime.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/flying_body_trajectory.hpp"

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {
// Null while there is no runtime or no current location; callers treat that as nothing in range.
Location* RunningLocation() { return Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr; }
Character* Hero() {
  Location* loc = RunningLocation();
  return loc ? loc->Character() : nullptr;
}
// Needs a live Runtime. Only the timed steps of Update use it.
float GameStep() { return Runtime::Instance()->DeltaTime(); }
bool Muted() { return Runtime::HasInstance() && Runtime::Instance()->IsMuteRuntimeSound; }
void PlaySoundIfAny(const std::string& group) {
  if (!group.empty() && engine::AudioSystem::SoundGroupExists(group) && !Muted()) engine::AudioSystem::PlaySound(group);
}
// Null when there is no hero or his toss attack is of another type. Callers then report no range
// or fall back to a reach or force of 0.
const TossAttack* HeroToss(const Character* hero) {
  return hero ? dynamic_cast<const TossAttack*>(hero->tossAttack.Get()) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- creation and range

void TossableObject::Awake() {
  state = State::OnGround;
  const float x = transform().position().x;
  if (auto* r = visual.Get()) {
    // The edges are measured once, here. A prop at x = 4 with a half-width of 0.5 gets margins of
    // 3.5 and 4.5; without a visual both edges fall on its position.
    const engine::Bounds b = r->bounds();
    addedPosY = b.extents.y;
    margins = {x - b.extents.x, x + b.extents.x};
  } else {
    margins = {x, x};
  }
  if (auto* c = collid.Get()) c->SetEnabled(false);
  engine::Transform* parent = transform().parent();
  // Stays null for a prop outside a group, and Toss then has no group to leave.
  owner = parent ? parent->gameObject().GetComponent<Zolt::RuntimeFlow::InteractiveGroup>() : nullptr;
}

bool TossableObject::IsCharacterInRange() {
  // Reset first, so a hero out of range, or no hero at all, leaves 0 and not the direction of an
  // earlier check.
  attackDirectionPossible = 0;
  Character* hero = Hero();
  const TossAttack* toss = HeroToss(hero);
  if (!hero || !toss) return false;
  const float h = hero->Position().x;
  bool inRange = false;
  // With a left edge of 3.5 and an offset of (1, 0.5) the zone runs from 2.5 to 4, both ends
  // included.
  if (margins.x - toss->leftPickOffset.x <= h && h <= margins.x + toss->leftPickOffset.y) {
    attackDirectionPossible = 1;
    inRange = true;
  }
  if (margins.y - toss->rightPickOffset.x <= h && h <= margins.y + toss->rightPickOffset.y) {
    attackDirectionPossible = -1;
    inRange = true;
  }
  return inRange;
}

bool TossableObject::HasEnemiesInTossRange(const std::vector<std::shared_ptr<Zolt::RuntimeFlow::CharacterLayer>>& lanes,
                                           const Attack& tossAttack) const {
  const auto* toss = dynamic_cast<const TossAttack*>(&tossAttack);
  if (!toss) return false;
  const float x = transform().position().x;
  for (const auto& lane : lanes) {
    if (!lane) continue;
    for (const auto& ref : lane->enemies()) {
      const Enemy* e = ref.Get();
      if (!e || e->IsDead()) continue;
      const float d = std::fabs(e->Position().x - x);
      // The distance ignores the side, so an enemy behind the hero counts as well. Both ends are
      // included: with (1, 5) an enemy at exactly 1 is in range, yet also in the blind spot by the
      // test below.
      if (d >= toss->tossDistance.x && d <= toss->tossDistance.y) return true;
    }
  }
  return false;
}

bool TossableObject::HasEnemiesInBlindSpot(const Attack& tossAttack) const {
  const auto* toss = dynamic_cast<const TossAttack*>(&tossAttack);
  Location* loc = RunningLocation();
  if (!toss || !loc) return false;
  const float x = transform().position().x;
  // Looks through the whole location's enemies, not a given set of lanes as the range check does.
  for (const auto& ref : loc->Enemies()) {
    const Enemy* e = ref.Get();
    if (e && !e->IsDead() && std::fabs(e->Position().x - x) <= toss->tossDistance.x) return true;
  }
  return false;
}

// ---------------------------------------------------------------- kick and flight

void TossableObject::Toss(Character& hero, Eye::FocusTweener* focus) {
  if (auto* group = owner.Get()) group->RemoveTossable(*this);
  character = &hero;
  focusTweener = focus;
  const engine::Vec3 h = hero.Position();
  // The flight keeps the prop's x but takes the hero's depth and a height 0.5 above his position,
  // so the prop travels in his lane.
  startTossPos = {transform().position().x, h.y + 0.5f, h.z};
  tossDirection = hero.DirectionLook().x < 0 ? -1.0f : 1.0f;
  // Only the first key moves to the kick's height; the later keys keep their authored values. An
  // empty curve is left alone.
  if (!yCurve.keys.empty()) yCurve.keys.front().value = startTossPos.y;
  PlaySoundIfAny(kickSoundName);
  passedFlyTime = 0;
  SetCurrentState(State::Tossed);
}

// Without a destroyFX this does nothing: the visual stays and dissolves during the ground phase
// instead.
void TossableObject::Break() {
  engine::ParticleSystem* fx = destroyFX.Get();
  if (!fx) return;
  if (auto* r = visual.Get()) engine::Object::Destroy(&r->gameObject());
  fx->Play(true);
}

void TossableObject::Land() {
  SetCurrentState(State::FallOnGround);
  // The ground phase counts from its own start, so a prop that hit an enemy late in its flight still lies a while.
  passedFlyTime = 0;
}

void TossableObject::Update() {
  switch (state) {
    case State::OnGround:
      // Checked on every update while the prop lies there, so attackDirectionPossible follows the
      // hero and returns to 0 once he steps away.
      if (IsCharacterInRange())
        if (Character* hero = Hero()) {
          character = hero;
          hero->AddTossable(this);
        }
      break;
    case State::Tossed: {
      // The flight time ran out without a hit. The counter restarts because the ground phase
      // measures its own time with it.
      if (passedFlyTime >= flyTime) {
        passedFlyTime = 0;
        SetCurrentState(State::FallOnGround);
        Break();
        break;
      }
      // The turn is a fixed angle per update, not scaled by the time step, and its sign follows
      // the flight direction.
      transform().Rotate(tossDirection > 0 ? rotateDirVec : -rotateDirVec, engine::Space::World);
      const float s = xCurve.Evaluate(flyTime > 0 ? passedFlyTime / flyTime : 1);
      // The curves read time differently: xCurve takes the share of the flight, yCurve takes
      // seconds. One second into a 2 second flight they are read at 0.5 and 1. A start x of 2, an
      // xDistance of 6, direction -1 and a share of 0.5 give x = -1.
      transform().SetPosition(
          {startTossPos.x + s * xDistance * tossDirection, yCurve.Evaluate(passedFlyTime) + addedPosY, startTossPos.z});
      passedFlyTime += GameStep();
      break;
    }
    case State::FallOnGround:
      if (passedFlyTime >= timeToDestroyOnGround) {
        engine::Object::Destroy(&gameObject());
        break;
      }
      // A prop with a destroyFX has already lost its visual in Break. The others fade by the share
      // of time passed, for example 0.25 after a quarter of the wait.
      if (!destroyFX)
        if (auto* r = visual.Get())
          if (auto* m = r->material())
            m->SetFloat("_DissolveValue", timeToDestroyOnGround > 0 ? passedFlyTime / timeToDestroyOnGround : 1);
      passedFlyTime += GameStep();
      break;
    // Falling is left to physics and contacts, InTornado to FlyRoutine, so neither is moved here.
    default:
      break;
  }
}

// ---------------------------------------------------------------- hits

float TossableObject::BaseDamage() const {
  // A prop that has met no hero, or a missing damage table, deals 0.
  const Character* hero = character.Get();
  auto* table = Zolt::Data::DB::Instance()->damage();
  if (!hero || !table) return 0;
  const auto& combo = hero->CurrentCombo();
  // A wrong index throws instead of dealing some other attack's damage: a combo of three allows 0
  // to 2, so the default of 3 needs at least four attacks.
  if (comboAttackIndex < 0 || comboAttackIndex >= static_cast<int>(combo.size()))
    throw std::runtime_error(engine::text::Format("prop {0}: comboAttackIndex {1} is outside the current combo of {2}",
                                                  Name(), comboAttackIndex, static_cast<int>(combo.size())));
  return table->GetBaseDamage(combo[static_cast<size_t>(comboAttackIndex)]->attackID, hero->Abilities()) *
         damageModifier;
}

// Call this after the damage is dealt, since the branch depends on whether that hit killed. A dead
// enemy is thrown with the force and bone of its table row, or not at all when it has no row; a
// living one is pushed back and plays its hurt animation.
void TossableObject::ForceOrPush(Enemy& enemy) {
  const engine::Vec2Int dir(tossDirection < 0 ? -1 : 1, 0);
  if (enemy.IsDead()) {
    auto* table = Zolt::Data::DB::Instance()->enemies();
    if (table && table->HasItem(enemy.Key)) {
      const auto& row = table->GetItem(enemy.Key);
      enemy.AddForce(dir, row.force, row.bone, this);
    }
    return;
  }
  enemy.AddPushTween(dir, 0.5f, this, 0.2f, 0);
  if (auto* anim = enemy.animator()) anim->Play("Damage");
}

void TossableObject::Damage(Enemy& enemy) {
  enemy.AddDamage(BaseDamage(), this, AttackType::NORMAL, true, true);
  ForceOrPush(enemy);
}

// The touched enemy gets no special treatment: whoever stands within reach of the prop is hit,
// across the hero's lanes. Without toss settings the reach is 0 and nobody is.
void TossableObject::DamageExp(Enemy& enemy) {
  Character* hero = character.Get();
  if (!hero) return;
  const float x = transform().position().x;
  const TossAttack* toss = HeroToss(hero);
  const float reach = toss ? toss->tossableUpgradeSettings._explosiveEffectDistance : 0.0f;
  const float damage = BaseDamage();
  // The references are gathered before any damage, so a death that changes a lane's list cannot
  // disturb the loop. Entries that are gone by their turn are skipped.
  std::vector<engine::Ref<Enemy>> caught;
  for (const auto& lane : hero->Layers())
    if (lane)
      for (const auto& ref : lane->enemies()) caught.push_back(ref);
  for (const auto& ref : caught) {
    Enemy* e = ref.Get();
    if (!e) continue;
    const float ex = e->Position().x;
    // The bounds themselves are outside: a prop at 10 with a reach of 3 hits between 7 and 13, but
    // not at 7.
    if (ex <= x - reach || ex >= x + reach) continue;
    // The hero is passed as the attacker here, where the other two kinds pass the prop.
    e->AddDamage(damage, hero, AttackType::NORMAL, true, true);
    ForceOrPush(*e);
  }
}

void TossableObject::DamageBig(Enemy& enemy) {
  enemy.AddDamage(BaseDamage(), this, AttackType::NORMAL, true, true);
  // Only a survivor becomes a timed ragdoll; a killed enemy gets the throw from its table row.
  if (enemy.IsDead()) {
    ForceOrPush(enemy);
    return;
  }
  // Only the focus this kick started, and only while the camera still runs it.
  if (focusTweener && Eye::HasInstance() && Eye::Instance()->currentFocusTweener.get() == focusTweener)
    focusTweener->_useSlowmotionPhysics = false;
  const TossAttack* toss = HeroToss(character.Get());
  const float force = toss ? toss->tossableUpgradeSettings._bigPhysicForce : 0.0f;
  const float wait = toss ? toss->tossableUpgradeSettings._bigTimeWait : 0.0f;
  // The throw points away from the prop's position, not along its flight: an enemy to the right
  // with a force of 3 gets (3, 0, 0). Equal positions count as left.
  const float side = transform().position().x < enemy.Position().x ? 1.0f : -1.0f;
  enemy.TransitionToRagdoll(engine::Vec3(1, 0, 0) * side * force);
  enemy.TransitionToAnimation(wait);
}

void TossableObject::HitByKind(Enemy& enemy) {
  switch (typeToss) {
    case TypeToss::Standard:
      Damage(enemy);
      break;
    case TypeToss::Explosive:
      DamageExp(enemy);
      break;
    case TypeToss::Big:
      DamageBig(enemy);
      break;
  }
}

void TossableObject::PlayPunchFX(engine::Vec3 position, engine::Vec3 direction) {
  // An empty list means the hit shows no effect.
  if (fxes.empty()) return;
  const auto type = fxes[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(fxes.size())))];
  Zolt::FX::FXPool::Play(type, position, engine::math::LookRotation(direction));
}

void TossableObject::OnTriggerEnter(engine::Collider& other) { OnContact(other); }

void TossableObject::OnContact(engine::Collider& other) {
  if (state == State::Tossed) {
    Enemy* enemy = other.GetComponentInParent<Enemy>();
    // Scenery and dead enemies do not stop the flight; the prop passes on to the next contact.
    if (!enemy || enemy->IsDead()) return;
    Break();
    HitByKind(*enemy);
    // From here physics moves the prop: the body stops being kinematic and the solid collider is
    // switched on, so it can fall and meet the ground.
    if (auto* body = rb.Get()) body->SetKinematic(false);
    if (auto* c = collid.Get()) c->SetEnabled(true);
    PlayPunchFX(other.transform().position(), {tossDirection, 0, 0});
    if (Character* hero = character.Get()) {
      if (AbilityComboCounter* combo = hero->ComboCounter()) combo->SetCurrentHitsCount(combo->CurrentHitsCount() + 1);
      // Read after the hit, so the meter learns whether this blow killed. The two false flags make
      // a prop count as a plain punch.
      if (SuperPunchMeter* meter = hero->_superPunchMeter) meter->UpdateMeter(false, false, enemy->IsDead());
    }
    PlaySoundIfAny(hitSoundName);
    // Leaving Tossed limits the kick to one contact that deals damage.
    SetCurrentState(State::Falling);
  }
  if (state == State::Falling && other.gameObject().layer() == engine::LayerMask::NameToLayer("Ground")) Land();
}

// ---------------------------------------------------------------- tornado

void TossableObject::Fly(AbilityTornado&, engine::Vec3 center, float risingTime, const FlyingBodyTrajectory& data) {
  engine::Log::Debug("I am " + gameObject().Name() + ", and i am flying!");
  // Takes the prop out of the states that Update moves, so the routine alone sets its position.
  SetCurrentState(State::InTornado);
  // The trajectory is copied because the routine goes on after this call returns, when the
  // caller's data may no longer exist.
  _flyRoutine = StartRoutine(FlyRoutine(center, risingTime, std::make_shared<FlyingBodyTrajectory>(data)));
  // A prop in the air must not stay on offer for a kick.
  if (Character* hero = character.Get()) hero->RemoveTossable(this);
}

// Loops without an end of its own; DropBody stops it. The spin is drawn once, so the prop keeps
// turning about the same axis.
engine::Routine TossableObject::FlyRoutine(engine::Vec3 center, float risingTime,
                                           std::shared_ptr<FlyingBodyTrajectory> data) {
  const float s = data->selfRotationSpeed;
  const engine::Vec3 spin(engine::Random::Range(-s, s), engine::Random::Range(-s, s), engine::Random::Range(-s, s));
  rotationVelocity = spin;
  float timer = 0;
  while (true) {
    const float dt = engine::Time::deltaTime;
    const bool rising = timer < risingTime;
    if (rising) timer += dt;
    // The spin builds up during the rise: half a second into a rise of 2 seconds it runs at a
    // quarter of its speed, afterwards in full.
    const float share = rising && risingTime > 0 ? std::min(timer / risingTime, 1.0f) : 1.0f;
    // While rising, the step is this frame's part of the whole rise, 0.01 for a frame of 0.02 in 2
    // seconds; later it is the plain frame time.
    const float risingStep = rising && risingTime > 0 ? dt / risingTime : dt;
    const engine::Vec3 now = transform().position();
    const engine::Vec3 next = data->GetTrajectory(now, center, dt, risingStep);
    // Kept for DropBody, so the prop leaves the tornado at the speed it had. A frame of zero
    // length keeps the last value and avoids a division by zero.
    if (dt > 0) flyVelocity = (next - now) / dt;
    transform().SetPosition(next);
    transform().Rotate(spin * share * dt);
    co_await engine::Wait::NextFrame();
  }
}

engine::Routine TossableObject::DestroyAfter(float seconds) {
  co_await engine::Wait::Seconds(seconds);
  engine::Object::Destroy(&gameObject());
}

void TossableObject::DropBody() {
  // Stopped first, or the routine would go on setting the position against the physics body.
  if (_flyRoutine) _flyRoutine.Stop();
  if (auto* body = rb.Get()) {
    body->SetKinematic(false);
    body->SetVelocity(flyVelocity);
    body->SetAngularVelocity(rotationVelocity);
  }
  if (auto* c = collid.Get()) {
    c->SetEnabled(true);
    // A trigger reports no collisions, and the removal below waits for one.
    c->SetTrigger(false);
  }
  // The callback checks a reference rather than using this directly, since the prop may be gone
  // before it runs.
  engine::Ref<TossableObject> self(this);
  _onNextCollision.push_back([self] {
    TossableObject* prop = self.Get();
    if (!prop) return;
    // The effect is given the runtime as parent, not the prop, which is destroyed right after.
    engine::Transform* parent = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;
    Zolt::FX::FXPool::Play(prop->crushFX, prop->transform().position(), parent);
    engine::Object::Destroy(&prop->gameObject());
  });
  engine::Object::Destroy(&gameObject(), 3);
}

void TossableObject::OnCollisionEnter(const engine::Collision&) {
  // The list is taken out before it runs, so each callback fires once and one added meanwhile
  // waits for the next collision. Before a drop the list is empty and collisions do nothing.
  auto pending = std::move(_onNextCollision);
  _onNextCollision.clear();
  for (auto& fn : pending) fn();
}
