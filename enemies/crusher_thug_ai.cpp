/*
 * Runs a heavy enemy's fight as a state machine that Update advances once a frame, one Step method
 * per state. The Attack and Charge states each serve two moves, and _styleAttack picks between the
 * leap (0) and the ground rush (1). _timer measures progress inside a state, and the Step methods
 * turn it into a 0 to 1 fraction that poses the clip and triggers the events on the way. Leaving
 * the lane hides the enemy from lane-based targeting, and LandingBlast puts it back. Knock-downs,
 * flights and death cut in through the callbacks, which must undo the marks, the toss range and
 * the phase flags that a step had set up.
 */
#include "enemies/crusher_thug_ai.hpp"

#include <algorithm>
#include <cmath>

#include "combat/affector_effects.hpp"
#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "enemies/enemy.hpp"
#include "enemies/warnings.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/fx_pool.hpp"

namespace {

constexpr engine::Quat kUnrotated{1, 0, 0, 0};
constexpr const char* kStun = "Zolt.RuntimeFlow.AffectorStun";
constexpr const char* kFinisherWave = "AbilityFinisherWaveWave";

// Compares with activeSelf first, so steps can call it each frame without switching an object that
// is already in the wanted state.
void Show(engine::GameObject* go, bool shown) {
  if (go && go->activeSelf() != shown) go->SetActive(shown);
}

}  // namespace

// Reports bad template values instead of stopping. The tests are written as !(v > 0) rather than v
// <= 0 so that a NaN is reported too. _chargeDuration needs no entry: at 0 StepCharge skips the
// branch that divides by it.
void CrusherThugAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  auto positive = [&](const char* name, float v, const char* why) {
    if (!(v > 0)) problems.push_back(engine::text::Format("{0} is {1}; {2}", name, v, why));
  };
  positive("_landingDuration", _landingDuration, "the landing's progress divides by it");
  positive("_moveAwayDuration", _moveAwayDuration, "the step back's progress divides by it");
  positive("_jumpDuration", _jumpDuration, "the take-off's progress divides by it");
  positive("_attackSpeed", _attackSpeed, "a rush that never reaches its target would never end");
  if (!(_normalizedDamageTime >= 0 && _normalizedDamageTime <= 1))
    problems.push_back(engine::text::Format(
        "_normalizedDamageTime is {0}; outside [0, 1] the landing ends before it joins a lane", _normalizedDamageTime));
  if (!(_normalizedTimeDisable >= 0 && _normalizedTimeDisable <= 1))
    problems.push_back(engine::text::Format(
        "_normalizedTimeDisable is {0}; outside [0, 1] the take-off never leaves its lane", _normalizedTimeDisable));
  for (auto [name, v] : {std::pair{"_followDuration", _followDuration},
                         {"_accelerationTime", _accelerationTime},
                         {"_timeToStopFollow", _timeToStopFollow},
                         {"_damageRadius", _damageRadius},
                         {"_lenghtAttack", _lenghtAttack},
                         {"_followSpeed", _followSpeed}})
    if (!(v >= 0)) problems.push_back(engine::text::Format("{0} is {1}; it cannot be negative", name, v));
}

// Null when there is no enemy or no location, so callers check the result before using it.
Zolt::RuntimeFlow::Character* CrusherThugAI::Hero() const {
  ::Enemy* self = Enemy();
  ::Location* loc = self ? self->Location() : nullptr;
  return loc ? loc->Character() : nullptr;
}

void CrusherThugAI::Awake() { ShowJumpFx(false); }

// Plays the particles only on the change from hidden to shown; the early return keeps the
// per-frame calls in StepCharge from restarting them.
void CrusherThugAI::ShowJumpFx(bool shown) {
  if (engine::ParticleSystem* fx = jumpFX.Get()) {
    if (fx->gameObject().activeSelf() == shown) return;
    fx->gameObject().SetActive(shown);
    if (shown) fx->Play();
  }
}

void CrusherThugAI::Immune(const char* type, bool immune) {
  if (immune)
    invulnerabilityTypes.insert(type);
  else
    invulnerabilityTypes.erase(type);
}

// Forbids tosses within halfWidth on both sides of the current position: at x = 5 with 3 the range
// is 2 to 8. The range is a snapshot, so it has to be set again after the body moves. This object
// is the key, and RemoveRange must pass the same one.
void CrusherThugAI::SetRange(float halfWidth) {
  const float x = transform().position().x;
  _tossRange = engine::Vec2(x - halfWidth, x + halfWidth);
  if (Zolt::RuntimeFlow::Character* hero = Hero()) hero->SetTossForbidden(gameObject(), _tossRange->x, _tossRange->y);
}

void CrusherThugAI::RemoveRange() {
  _tossRange.reset();
  if (Zolt::RuntimeFlow::Character* hero = Hero()) hero->RemoveTossForbidden(gameObject());
}

// Keeps just the x part, so the body turns purely left or right. A direction without x falls back
// to left, which StepLanding relies on when it passes a zero vector for want of a hero.
void CrusherThugAI::Look(engine::Vec3 direction) {
  if (engine::math::Approximately(direction.x, 0)) direction = engine::Vec3(-1, 0, 0);
  transform().SetRotation(engine::math::LookRotation(engine::Vec3(direction.x, 0, 0)));
}

// With duration 0 and a fraction computed from _timer, a call each frame sets the clip's pose
// directly, so the animation keeps step with the state's progress. It uses Enemy() unchecked;
// Update has already returned when there is none.
void CrusherThugAI::Fade(const char* state, float duration, float normalizedTime) {
  if (engine::Animator* a = Enemy()->Animator()) a->CrossFade(state, duration, 0, normalizedTime);
}

// Ending the mark works at any time, while beginning it is refused during FreezeAttack.
void CrusherThugAI::Aim(bool isAim) {
  ThugAim* aim = _groundAim.Get();
  if (!aim) return;
  if (!isAim)
    aim->EndAim();
  else if (!Enemy()->FreezeAttack)
    aim->BeginAim();
}

void CrusherThugAI::OnEnd() { Aim(false); }

void CrusherThugAI::OnEndGroundAttack() { Fade("State", 0.4f, 0); }

// Enemy::Setup joins a lane just before it calls this, so the lane is left again here: the first
// state is the airborne follow, with style 0 so that the Attack after it is a landing.
void CrusherThugAI::OnSetup() {
  AI::OnSetup();
  Enemy()->RemoveFromCharacterLayer();
  ChangeState(State::FindTarget);
  _styleAttack = 0;
}

// Charge with style 0 is the take-off, so an interrupted enemy resumes with a fresh leap whatever
// it was doing before.
void CrusherThugAI::ResetState() {
  ChangeState(State::Charge);
  _styleAttack = 0;
  Aim(false);
}

// Charge counts in both styles, so the wind-up of the rush refuses a stun as well as the take-off.
// The rush itself, Attack with style 1, lets it through, as do the step back and the rest.
bool CrusherThugAI::IgnoreAffector(Affector& affector) {
  if (!dynamic_cast<Zolt::RuntimeFlow::AffectorStun*>(&affector)) return false;
  return _state == State::FindTarget || _state == State::Charge || (_state == State::Attack && _styleAttack == 0);
}

void CrusherThugAI::OnAddAffector(Affector& affector) {
  if (dynamic_cast<Zolt::RuntimeFlow::AffectorStun*>(&affector)) Aim(false);
}

void CrusherThugAI::OnActiveRagdoll() {
  // The base only frees spot slots, which a crusher never takes; it runs so a later change there reaches it too.
  AI::OnActiveRagdoll();
  _isAttackStarted = false;
  _isAttackDone = false;
  ShowJumpFx(false);
  Aim(false);
  RemoveRange();
  // Knocked out of the air, the body must be seen and the next airborne phase set up afresh; left hidden and
  // flagged, it would take off and fall unseen, and its next leap would skip the jump onto the hero.
  _isInitialPositionApplied = false;
  _timeWithoutMoving = 0;
  Show(_landingIndicator.Get(), false);
  Show(_landingWarning.Get(), false);
  if (::Ragdoll* body = Enemy()->Ragdoll()) body->SetVisualActive(true);
}

void CrusherThugAI::OnFly() { OnActiveRagdoll(); }

// Takes back whatever the current step may have put in place, since Update runs no further steps
// once the enemy is dead.
void CrusherThugAI::OnDeath() {
  AI::OnDeath();
  RemoveRange();
  ShowJumpFx(false);
  Immune(kStun, false);
  Immune(kFinisherWave, false);
  Show(_landingIndicator.Get(), false);
  Aim(false);
}

void CrusherThugAI::RetargetAndSpace() {
  SetTarget(FindTarget());
  UpdatePosition(20);
}

void CrusherThugAI::Update() {
  ::Enemy* self = Enemy();
  if (!self) return;
  if (self->IsDead()) {
    Show(_landingIndicator.Get(), false);
    return;
  }
  // Attack clears the follow's speed ramp and pause timer each frame, so the next airborne follow
  // begins with its pause and speeds up from zero again.
  switch (_state) {
    case State::FindTarget:
      StepFollow();
      break;
    case State::Attack:
      _velocityMP = 0;
      timer = 0;
      ShowJumpFx(false);
      if (_styleAttack == 0)
        StepLanding();
      else
        StepRush();
      break;
    case State::Move:
      StepBack();
      break;
    case State::Charge:
      StepCharge();
      break;
    case State::Wait:
      StepRest();
      break;
    default:
      break;
  }
}

// Moves the unseen body, and the shadow with it, toward the hero along x. The follow ends when the
// body has had almost no distance to close for _timeToStopFollow, or when the randomised duration
// is over.
void CrusherThugAI::StepFollow() {
  ::Enemy* self = Enemy();
  Zolt::RuntimeFlow::Character* hero = Hero();
  Immune(kStun, true);
  // The radius is doubled because the scale is a width: a damage radius of 3 gives a shadow scaled
  // to 6, matching the reach tested in LandingBlast.
  if (engine::GameObject* shadow = _landingIndicator.Get()) {
    engine::Transform& t = shadow->transform();
    t.SetLocalScale(engine::Vec3(2 * _damageRadius, 2 * _damageRadius, t.localScale().z));
  }
  // Entry step of one airborne phase. The flag stays set until the landing begins or a knock-down
  // clears it, so the jump onto the hero and the random times happen once. With the default 4
  // seconds the follow lasts between 3.6 and 4.4.
  if (!_isInitialPositionApplied) {
    SetRange(_damageRadius);
    _isInitialPositionApplied = true;
    if (hero) transform().SetPosition(hero->Position());
    Show(_landingIndicator.Get(), true);
    Show(_landingWarning.Get(), false);
    self->RemoveFromCharacterLayer();
    if (::Ragdoll* body = self->Ragdoll()) body->SetVisualActive(false);
    _randomFollowDuration = _followDuration + engine::Random::Range(-0.4f, 0.4f);
    _randomWarningTime = _landingWarningTime + engine::Random::Range(-0.2f, 0.2f);
  }
  const float gameDt = self->DeltaTime();
  _timer += gameDt;
  const float dx = hero ? hero->Position().x - transform().position().x : 0.0f;
  // Capped at the remaining distance so the body cannot overshoot the hero and jitter around him.
  const float step = std::min(std::fabs(dx), _followSpeed * gameDt);
  if (step > 0.01f) {
    const float dt = Runtime::Instance()->DeltaTime();
    // The pause and the ramp count Runtime's delta, while the step length uses the enemy's own
    // scaled delta. An acceleration time of 0 goes straight to full speed and avoids the division.
    if (timer < _timeToStartFollow) {
      timer += dt;
    } else {
      _velocityMP = _accelerationTime > 0 ? std::min(1.0f, _velocityMP + dt / _accelerationTime) : 1.0f;
      engine::Vec3 p = transform().position();
      p.x += std::copysign(step * _velocityMP, dx);
      transform().SetPosition(p);
      SetRange(_damageRadius);
    }
    _timeWithoutMoving = 0;
  } else {
    _timeWithoutMoving += gameDt;
  }
  if (_timeWithoutMoving > _timeToStopFollow || _timer >= _randomFollowDuration) {
    _isInitialPositionApplied = false;
    _timeWithoutMoving = 0;
    ChangeState(State::Attack);
    Show(_landingWarning.Get(), true);
    RemoveRange();
  } else {
    SetRange(_damageRadius);
  }
}

// Holds the body hidden until the random warning time, then drives the landing clip and fires the
// blast once. With the defaults the blast comes at 0.3 + 0.8 * 1 = 1.1 on _timer and the state
// ends at 1.3.
void CrusherThugAI::StepLanding() {
  ::Enemy* self = Enemy();
  Immune(kStun, true);
  _timer += self->DeltaTime();
  if (_timer >= _randomWarningTime && !_isAttackStarted) {
    _isAttackStarted = true;
    if (::Ragdoll* body = self->Ragdoll()) body->SetVisualActive(true);
  }
  if (!_isAttackStarted) return;
  // Counted from the authored warning time, so the clip may start a little before or after its beginning.
  const float n = (_timer - _landingWarningTime) / _landingDuration;
  Fade("Landing", 0, n);
  Zolt::RuntimeFlow::Character* hero = Hero();
  Look(hero ? self->DirectionTo(hero) : engine::Vec3(0));
  // The flag is needed because n stays past the damage time for the rest of the clip; without it
  // the hero would be hit each frame.
  if (n >= _normalizedDamageTime && !_isAttackDone) {
    _isAttackDone = true;
    LandingBlast();
  }
  // Waits for the blast, because the enemy belongs to no lane before it.
  if (_isAttackDone) RetargetAndSpace();
  if (n >= 1) {
    _isAttackStarted = false;
    _isAttackDone = false;
    ChangeState(State::Move);
  }
}

// Hurts the hero by x distance alone, then rejoins a lane on the side given by the facing. A
// missing hero counts as 1000 away, so nothing is hurt and the facing stays left.
void CrusherThugAI::LandingBlast() {
  ::Enemy* self = Enemy();
  Zolt::RuntimeFlow::Character* hero = Hero();
  const float x = transform().position().x;
  const float k = hero ? std::fabs(hero->Position().x - x) : 1000.0f;
  if (hero && k <= _damageRadius)
    hero->AddDamage(self->Damage().Value(), self, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
  engine::Vec3 facing(-1, 0, 0);
  if (hero && k < 0.1f) {
    // Right on the hero: take the side with fewer crushers, the hero's right on a tie.
    int right = 0, left = 0;
    for (const auto& lane : hero->Layers()) {
      if (!lane) continue;
      for (const auto& ref : lane->enemies())
        if (::Enemy* e = ref.Get())
          if (dynamic_cast<CrusherThugAI*>(e->AI())) ++(lane->direction >= 1 ? right : left);
    }
    // Facing is opposite to the side stood on. With two crushers on the right and one on the left
    // it becomes +1, which puts this one on the left.
    facing = engine::Vec3(right > left ? 1.0f : -1.0f, 0, 0);
  } else if (hero) {
    facing = self->DirectionTo(hero);
  }
  // Must come before the Look below, because joining the lane is what sets Direction.
  self->AddToCharacterLayer(engine::Vec3(facing.x, 0, 0), false);
  Show(_landingIndicator.Get(), false);
  Show(_landingWarning.Get(), false);
  RemoveRange();
  if (engine::AudioSystem::SoundGroupExists("big_man_landing")) engine::AudioSystem::PlaySound("big_man_landing");
  Zolt::FX::FXPool::Play(Zolt::FX::FXType::ThugAttack, transform().position(), kUnrotated);
  Look(self->Direction);
  if (engine::GameObject* warning = _landingWarning.Get()) warning->transform().SetLocalRotation(kUnrotated);
}

void CrusherThugAI::StepBack() {
  ::Enemy* self = Enemy();
  Immune(kStun, false);
  Immune(kFinisherWave, false);
  const float gameDt = self->DeltaTime();
  _timer += gameDt;
  RetargetAndSpace();
  const float f = _timer / _moveAwayDuration;
  Fade("Step", 0, f);
  // Direction points at the hero's side, so subtracting it backs away while the body still faces
  // him: 2 units in all with the default speed and duration.
  transform().SetPosition(transform().position() - self->Direction * _moveAwaySpeed * gameDt);
  if (f >= 1) {
    ChangeState(State::Charge);
    // Style 1 turns the coming Charge into the wind-up and the Attack after it into the rush. The
    // range and the strip mark are set here, at the end of the step back, so they start from where
    // the rush will.
    _styleAttack = 1;
    SetRange(_lenghtAttack);
    Aim(true);
    _isAttackDone = false;
    Fade("State", 0.4f, 0);
  }
}

void CrusherThugAI::StepCharge() {
  ::Enemy* self = Enemy();
  if (_styleAttack == 0) {
    _timer += self->DeltaTime();
    const float n = _timer / _jumpDuration;
    Fade("Jump", 0, n);
    // Holds on each frame until the clip ends. Repeating the lane exit does no harm, since
    // RemoveFromCharacterLayer skips the lane when there is none.
    if (n >= _normalizedTimeDisable) {
      Immune(kStun, true);
      self->RemoveFromCharacterLayer();
      ShowJumpFx(true);
    }
    if (n >= 1) ChangeState(State::FindTarget);
    return;
  }
  if (_timer < _chargeDuration) {
    if (engine::Animator* a = self->Animator()) a->Play("Charge", 0, std::clamp(_timer / _chargeDuration, 0.0f, 1.0f));
    _timer += self->DeltaTime();
    return;
  }
  // The rush measures its travelled length from this point, so it is taken at the last moment
  // before the state changes.
  _groundStartAttackPosition = transform().position();
  if (engine::Animator* a = self->Animator()) a->CrossFade("Attack", 0.2f);
  _state = State::Attack;  // the timer runs on from the wind-up
}

// Runs along Direction until the gap to the target closes to _groundRadiusDamage or the full
// length is covered; only the first case deals damage. With length 3, speed 3 and an attack speed
// of 1, a miss takes about one second.
void CrusherThugAI::StepRush() {
  ::Enemy* self = Enemy();
  Immune(kStun, false);
  Immune(kFinisherWave, true);
  ITarget* target = Target();
  // Without a living target the rush runs its length; asking the distance to nothing would log every frame.
  const float h = Lives(target) ? self->DistanceTo(target) : 1000.0f;
  const float g = engine::math::Distance(_groundStartAttackPosition, transform().position());
  if (h <= _groundRadiusDamage || g >= _lenghtAttack) {
    if (engine::Animator* a = self->Animator()) a->CrossFade("AttackStop", 0.2f);
    if (h <= _groundRadiusDamage) {
      // _fxOffset.x is used as the distance ahead of the body, since it goes into local z before
      // the rotation; _fxOffset.z is added unrotated in world space. The default puts the effect 1
      // up and 0.5 ahead.
      const engine::Vec3 offset = transform().rotation() * engine::Vec3(0, _fxOffset.y, _fxOffset.x);
      Zolt::FX::FXPool::Play(Zolt::FX::FXType::PunchCrusher,
                             transform().position() + offset + engine::Vec3(0, 0, _fxOffset.z), kUnrotated);
      if (Zolt::RuntimeFlow::Character* hero = Hero())
        hero->AddDamage(self->Damage().Value(), self, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
    }
    ChangeState(State::Wait);
    Aim(false);
    return;
  }
  transform().SetPosition(transform().position() +
                          self->Direction * _attackSpeed * self->DeltaTime() * self->SpeedAttack().Value());
}

void CrusherThugAI::StepRest() {
  ::Enemy* self = Enemy();
  Immune(kStun, false);
  Immune(kFinisherWave, false);
  _timer += self->DeltaTime();
  RetargetAndSpace();
  // Going back to style 0 makes the next Charge a take-off, which closes the cycle of the two
  // attacks.
  if (_styleAttack == 1 && _timer >= _idleWait) {
    ChangeState(State::Charge);
    _styleAttack = 0;
    _isAttackDone = false;
  }
}
