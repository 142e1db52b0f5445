/*
 * Runs two melee brains: one closes in with a series of dashing kicks, the other works through a
 * list of blows, each with its own wind-up, reach and aim mark. Both Updates face the enemy along
 * its Direction, then run the step for the current state, with _timer as the progress of a wind-up
 * or attack and _isAttackDone limiting each attack to one try at damage. Both also lodge a no-toss
 * range with the hero under their own game object. It outlives the state that set it, so the death
 * and ragdoll handlers withdraw it.
 */
#include "enemies/ninja_ai.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "enemies/warnings.hpp"
#include "engine/core/time.hpp"
#include "engine/render/renderer.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "fx/fx_pool.hpp"

namespace {

using Zolt::FX::FXPool;
using Zolt::FX::FXType;

constexpr engine::Quat kUnrotated{1, 0, 0, 0};

// Gives 0 for 0, so an enemy facing neither left nor right gets no sideways shift of its punch
// effect.
float Sign(float v) { return static_cast<float>((v > 0) - (v < 0)); }

Zolt::RuntimeFlow::Character* HeroOf(const Enemy* self) {
  ::Location* loc = self ? self->Location() : nullptr;
  return loc ? loc->Character() : nullptr;
}

// Attack progress runs from 0 to 1 and must strictly exceed this moment, so 1 is already too late.
// The negated test also reports NaN, which fails both comparisons.
void CheckMoment(std::vector<std::string>& problems, const std::string& name, float v) {
  if (!(v >= 0 && v < 1))
    problems.push_back(engine::text::Format("{0} is {1}; outside [0, 1) the blow never lands", name, v));
}

// Speed and facing sit in front of every state of both brains.
void Face(AI& brain, Enemy& self, float animateVelocity) {
  if (engine::Animator* a = self.Animator())
    a->SetFloat("Velocity", glm::length(self.SmoothVelocity()) * animateVelocity);
  // A zero Direction has no heading to look along, so the last rotation is kept.
  if (self.Direction != engine::Vec3(0)) brain.transform().SetRotation(engine::math::LookRotation(self.Direction));
}

// Moves straight along Direction without normalising it, so its length scales the step: at length
// 1, speed 3 and a frame of 0.02 seconds the enemy moves 0.06.
void WalkAlongFacing(AI& brain, Enemy& self) {
  if (self.FreezeMove) return;
  engine::Transform& t = brain.transform();
  if (self.Direction != engine::Vec3(0)) t.SetRotation(engine::math::LookRotation(self.Direction));
  t.SetPosition(t.position() + self.Direction * self.DeltaTime() * self.Speed().Value());
}

}  // namespace

// ================================================================ NinjaAI

void NinjaAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  if (_countAttack < 1)
    problems.push_back(engine::text::Format("_countAttack is {0}; an attack needs at least one kick", _countAttack));
  // A kick lasts max(_durationAttack, dash / _dashSpeed) and its progress divides by that.
  if (!(_durationAttack > 0))
    problems.push_back(
        engine::text::Format("_durationAttack is {0}; a kick without a dash would last 0", _durationAttack));
  if (!(_dashSpeed > 0))
    problems.push_back(engine::text::Format("_dashSpeed is {0}; a dash's time divides by it", _dashSpeed));
  if (!(_durationCharger >= 0))
    problems.push_back(engine::text::Format("_durationCharger is {0}; the wind-up would never end", _durationCharger));
  CheckMoment(problems, "_normalizeDamage", _normalizeDamage);
  // NaN makes comparisons false without any error. A NaN _distanceAttack, for one, would let the
  // kicks play but never hit.
  if (!std::isfinite(_dashDistance) || !std::isfinite(_distanceAttack) || !std::isfinite(_animateVelocity))
    problems.push_back("_dashDistance, _distanceAttack and _animateVelocity must be numbers");
}

Zolt::RuntimeFlow::Character* NinjaAI::Hero() const { return HeroOf(Enemy()); }

void NinjaAI::RemoveRange() {
  _tossRange.reset();
  if (Zolt::RuntimeFlow::Character* hero = Hero()) hero->RemoveTossForbidden(gameObject());
}

void NinjaAI::RefindTarget() {
  AI::RefindTarget();
  SetTarget(FindTarget());
}

void NinjaAI::OnSetup() {
  ChangeState(State::FindTarget);
  // Wind-up and kick poses are set by passing a normalised time to Play each frame, so they do not
  // need the animator's own clock.
  if (::Enemy* self = Enemy())
    if (engine::Animator* a = self->Animator()) a->speed = 0;
  // The ninja never jumps by itself, but the spacing step may still send it down from a tall object, and that jump
  // needs the settings' duration.
  enemySpotJumpSettings = Zolt::Data::DB::Instance()->enemySpotJumpSettings();
}

// Update returns early for a dead ninja, so no later step would withdraw the range; it has to go
// here.
void NinjaAI::OnDeath() {
  AI::OnDeath();
  RemoveRange();
}

void NinjaAI::OnActiveRagdoll() {
  AI::OnActiveRagdoll();
  RemoveRange();
}

void NinjaAI::WalkStep() { WalkAlongFacing(*this, *Enemy()); }

// Every way into the kicks sets the count, also the one without a wind-up.
void NinjaAI::EnterAttack() {
  _isAttackDone = false;
  _swingActive = false;
  // Zero means that no dash is under way. A leftover value would keep StepAttack from recording a
  // new starting point, and the kick would set off from the old one.
  _distanceToCharacterDash = 0;
  // At least one kick is needed to leave the state again: StepAttack returns at once when none are
  // left, without changing state.
  _leftAttacks = std::max(1, _countAttack);
  ChangeState(State::Attack);
}

void NinjaAI::Update() {
  ::Enemy* self = Enemy();
  if (!self || self->IsDead()) return;
  Face(*this, *self, _animateVelocity);
  engine::Animator* animator = self->Animator();

  switch (_state) {
    case State::FindTarget:
      if (StepFindTarget() && animator) animator->Play("State", 0, 0);
      break;
    case State::Move:
      if (WaitWithoutTarget()) return;
      StepMove();
      break;
    case State::FirstAttack:
      if (StepFirstAttack(self->FirstDelayAttack().Value(), engine::Time::deltaTime)) {
        _isFirstAttackDone = true;
        if (animator) animator->Play("State", 0, 0);
      }
      break;
    case State::Charge:
      // The target can die during the wind-up; the ninja then looks for another instead of
      // starting a series against nothing.
      if (!Lives(Target())) {
        ChangeState(State::FindTarget);
      } else if (_timer > _durationCharger) {
        EnterAttack();
      } else {
        if (animator) animator->Play("Charge", 0, _timer / _durationCharger);
        _timer += self->DeltaTime() * self->SpeedAttack().Value();
      }
      break;
    case State::Attack:
      StepAttack();
      return;  // the kicks place the ninja themselves
    case State::Cooldown:
      StepCooldown(self->DelayAttack().Value());
      break;
    case State::Wait:
      StepWait();
      break;
    default:
      break;
  }
  UpdatePosition(20);
}

void NinjaAI::StepMove() {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  // Used without a null check, since Update calls this step only after WaitWithoutTarget has let
  // the frame through.
  const float d = self->DistanceTo(target);
  if (TargetIsHero()) {
    if (d > target->ApproachDistance() + 0.1f) {
      WalkStep();
      return;
    }
    if (self->FirstDelayAttack().Value() != 0 && !_isFirstAttackDone)
      ChangeState(State::FirstAttack);
    else if (_durationCharger == 0)
      EnterAttack();
    else
      ChangeState(State::Charge);
    return;
  }
  if (d > self->ApproachDistance())
    WalkStep();
  else
    ChangeState(State::Wait);
}

void NinjaAI::StepAttack() {
  ::Enemy* self = Enemy();
  // FreezeAttack halts the whole kick here, timer and dash included, and it resumes where it
  // stopped.
  if (self->FreezeAttack || _leftAttacks <= 0) return;
  ITarget* target = Target();
  // The target can go while the ninja kicks (the hero died and nothing else is left): the series ends.
  if (!Lives(target)) {
    RemoveRange();
    _distanceToCharacterDash = 0;
    ChangeState(State::Cooldown);
    return;
  }
  engine::Transform& t = transform();
  const float d = self->DistanceTo(target);
  // The dash stops at the target's approach distance. With _dashDistance 3, a target 2.5 away and
  // an approach distance of 0.5, dash is 2; at _dashSpeed 10 that takes 0.2 seconds, which wins
  // over a _durationAttack of 0.15. Inside the approach distance dash is negative and length is
  // simply _durationAttack. Both are worked out anew each frame, so length falls as the ninja
  // closes in.
  const float dash = std::min(_dashDistance, d - target->ApproachDistance());
  const float length = std::max(_durationAttack, dash / _dashSpeed);

  // Runs once per dash: start and distance are stored on the first frame, because dash itself
  // shrinks while the ninja moves.
  if (dash > 0 && _distanceToCharacterDash == 0) {
    _distanceToCharacterDash = dash;
    _beingPositionDash = t.position();
    // A shorter dash still moves the ninja, but without range or effects. The range reaches both
    // ways from the start: x = 5 and a dash of 2 give 3 to 7.
    if (dash > 0.2f) {
      const float x = t.position().x;
      _tossRange = engine::Vec2(x - dash, x + dash);
      if (Zolt::RuntimeFlow::Character* hero = Hero()) hero->SetTossForbidden(gameObject(), x - dash, x + dash);
      if (engine::ParticleSystem* fx = _dashFX0.Get()) fx->Play();
      if (engine::ParticleSystem* fx = _dashFX1.Get()) fx->Play();
    }
  }

  if (_timer > length) {
    _isAttackDone = false;
    // Lets the next kick of the series measure its own dash from where this one ended.
    _distanceToCharacterDash = 0;
    --_leftAttacks;
    if (_leftAttacks <= 0)
      ChangeState(State::Cooldown);
    else
      _timer = 0;
    return;
  }

  const float n = _timer / length;
  if (engine::Animator* a = self->Animator()) a->Play("Attack", 0, n);
  // Shown once per kick, and only if progress passes _swingOffset no later than the frame that
  // deals the damage, since _isAttackDone blocks it afterwards.
  if (!_swingActive && n > _swingOffset && !_isAttackDone) {
    _swingActive = true;
    FXPool::Play(FXType::SwingNinja, engine::Vec3(0), kUnrotated, &t);
  }
  // Placed from the stored start rather than from the last position, so frame length adds no
  // drift. With a distance of 2 and a curve value of 0.5, the ninja stands 1 along its Direction.
  if (_distanceToCharacterDash != 0)
    t.SetPosition(_beingPositionDash + self->Direction * _distanceToCharacterDash * _dashCurve.Evaluate(n));

  if (n > _normalizeDamage && !_isAttackDone) {
    auto* damageable = dynamic_cast<Zolt::RuntimeFlow::IDamageable*>(target);
    // Measured after the dash has moved the ninja this frame. A miss also ends the try, because
    // the flags below are set either way.
    if (damageable && self->DistanceTo(target) < _distanceAttack - self->Radius()) {
      // The effect appears at the left leg when the ragdoll has that bone, otherwise at the
      // ninja's own position.
      engine::Vec3 at = t.position();
      if (const Ragdoll* body = self->Ragdoll())
        if (const Ragdoll::Bone* leg = body->GetBone(BoneType::LeftLeg))
          if (leg->_transform) at = leg->_transform->position();
      at += engine::Vec3(0, 0, -1) + engine::Vec3(1, 0, 0) * Sign(self->Direction.x) * _punchOffset;
      FXPool::Play(FXType::PunchNinja, at, kUnrotated);
      damageable->AddDamage(self->Damage().Value(), self, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
      RemoveRange();
    }
    _swingActive = false;
    _isAttackDone = true;
  }
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
}

// ================================================================ NinjaArmedAI

void NinjaArmedAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  if (_attacks.empty()) problems.push_back("_attacks is empty; the combo needs at least one blow");
  for (size_t i = 0; i < _attacks.size(); ++i) {
    const Attack& a = _attacks[i];
    const std::string at = engine::text::Format("_attacks[{0}]", i);
    if (a.name.empty()) problems.push_back(at + ".name is empty; the blow plays no state");
    if (!(a.durationAttack > 0))
      problems.push_back(
          engine::text::Format("{0}.durationAttack is {1}; the blow's progress divides by it", at, a.durationAttack));
    if (!(a.durationCharger >= 0))
      problems.push_back(
          engine::text::Format("{0}.durationCharger is {1}; the wind-up would never end", at, a.durationCharger));
    CheckMoment(problems, at + ".normalizeDamage", a.normalizeDamage);
  }
  // Aim tracks its copy through the LineAim component, and TakeDown can only remove a mark that is
  // tracked.
  if (!_aimTemplate || !_aimTemplate->GetComponent<LineAim>())
    problems.push_back("_aimTemplate is not a line mark (LineAim)");
}

// The index is clamped into the list, so with two blows an index of 3 gives the second. The result
// refers into _attacks and must not be kept across a change to that list.
const NinjaArmedAI::Attack& NinjaArmedAI::CurrentAttack() const {
  // Only a copy changed at run time can be empty; the load check refuses empty files.
  static const Attack kNone{};
  if (_attacks.empty()) return kNone;
  return _attacks[std::clamp(_currentAttackIndex, 0, static_cast<int>(_attacks.size()) - 1)];
}

Zolt::RuntimeFlow::Character* NinjaArmedAI::Hero() const { return HeroOf(Enemy()); }

void NinjaArmedAI::Aim(float /*lenght*/) {
  // Only one mark is live at a time: the previous blow's mark goes before the next one is placed.
  if (LineAim* live = _currentAim.Get()) engine::Object::Destroy(&live->gameObject());
  _currentAim = nullptr;
  const engine::GameObject* tmpl = _aimTemplate.Get();
  if (!tmpl) return;
  engine::Transform& t = transform();
  engine::GameObject* copy = engine::Object::Instantiate(*tmpl, t.position(), t.rotation(), t.parent());
  auto* aim = copy->GetComponent<LineAim>();
  if (!aim) return;
  aim->SetLenght(CurrentAttack().distanceDamage);
  aim->BeginAim();
  _currentAim = aim;
}

void NinjaArmedAI::ChainActive(bool active) {
  for (const auto& chain : _chains)
    if (engine::Renderer* r = chain.Get()) r->gameObject().SetActive(active);
}

void NinjaArmedAI::ShowTrails(bool shown) {
  for (const auto& trail : trails)
    if (engine::GameObject* go = trail.Get()) go->SetActive(shown);
}

void NinjaArmedAI::RegisterRange() {
  Zolt::RuntimeFlow::Character* hero = Hero();
  if (!hero) return;
  // The range is fixed around the position where the wind-up begins and does not follow the ninja.
  // At x = 4 with a reach of 2 it covers 2 to 6.
  const float x = transform().position().x;
  const float r = CurrentAttack().distanceDamage;
  _tossRange = engine::Vec2(x - r, x + r);
  hero->SetTossForbidden(gameObject(), x - r, x + r);
}

void NinjaArmedAI::RemoveRange() {
  _tossRange.reset();
  if (Zolt::RuntimeFlow::Character* hero = Hero()) hero->RemoveTossForbidden(gameObject());
}

// Clears what a wind-up or blow may have left showing, whichever state was interrupted. Empty
// references are skipped, so it can run when nothing is up.
void NinjaArmedAI::TakeDown() {
  if (LineAim* live = _currentAim.Get()) engine::Object::Destroy(&live->gameObject());
  _currentAim = nullptr;
  if (engine::GameObject* swing = swingFX.Get()) swing->SetActive(false);
  ShowTrails(false);
  ChainActive(false);
  RemoveRange();
}

// The base step also runs: it frees a held tall-object spot and stops a spot jump, without which a chain ninja
// knocked out of a jump would keep the spot and wait for the jump for good.
void NinjaArmedAI::OnDeath() {
  AI::OnDeath();
  TakeDown();
}

void NinjaArmedAI::OnActiveRagdoll() {
  AI::OnActiveRagdoll();
  TakeDown();
}

// Being sent flying is handled like a ragdoll knock-out, with the same base step and the same
// clean-up.
void NinjaArmedAI::OnFly() {
  AI::OnActiveRagdoll();
  TakeDown();
}

// Reads the current blow, so _currentAttackIndex must already point at the blow being wound up.
void NinjaArmedAI::BeginWindUp() {
  Aim(CurrentAttack().distanceDamage);
  RegisterRange();
}

void NinjaArmedAI::Update() {
  ::Enemy* self = Enemy();
  if (!self || self->IsDead()) return;
  Face(*this, *self, _animateVelocity);

  switch (_state) {
    case State::FindTarget:
      StepFindTarget();
      break;
    case State::Move:
      if (WaitWithoutTarget()) return;
      StepMove();
      break;
    case State::FirstAttack:
      if (StepFirstAttack(self->FirstDelayAttack().Value(), engine::Time::deltaTime)) _isFirstAttackDone = true;
      break;
    case State::Charge:
      StepCharge();
      break;
    case State::Attack:
      StepAttack();
      // Unlike the kicks of NinjaAI, these blows do not move the ninja themselves, so
      // UpdatePosition still runs after them.
      break;
    case State::Cooldown:
      StepCooldown(self->DelayAttack().Value());
      break;
    case State::Wait:
      StepWait();
      break;
    default:
      break;
  }
  UpdatePosition(20);
}

void NinjaArmedAI::StepMove() {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  const float d = self->DistanceTo(target);
  if (TargetIsHero()) {
    if (d > _distanceAttack) {
      WalkAlongFacing(*this, *self);
      return;
    }
    if (self->FirstDelayAttack().Value() != 0 && !_isFirstAttackDone) {
      ChangeState(State::FirstAttack);
    } else if (CurrentAttack().durationCharger == 0) {
      // A blow without a wind-up still starts undealt; otherwise the combo's first blow after a cooldown would
      // never land.
      _isAttackDone = false;
      ChangeState(State::Attack);
    } else {
      ChangeState(State::Charge);
      if (engine::Animator* a = self->Animator()) a->SetTrigger("Charge");
      BeginWindUp();
    }
    return;
  }
  if (d > target->ApproachDistance())
    WalkAlongFacing(*this, *self);
  else
    ChangeState(State::Wait);
}

// The target is not checked during the wind-up; StepAttack does that when the blow lands.
void NinjaArmedAI::StepCharge() {
  ::Enemy* self = Enemy();
  const Attack& attack = CurrentAttack();
  if (_timer > attack.durationCharger) {
    _isAttackDone = false;
    ChangeState(State::Attack);
    if (engine::GameObject* swing = swingFX.Get()) swing->SetActive(false);
    return;
  }
  // A later blow of the combo passes through Charge even when its wind-up is 0. It then shows the
  // finished pose instead of dividing by zero, and moves on once _timer has risen above 0.
  const float n = attack.durationCharger > 0 ? _timer / attack.durationCharger : 1.0f;
  if (engine::Animator* a = self->Animator()) a->CrossFade("Charge", 0.1f, 0, n);
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
  if (engine::GameObject* swing = swingFX.Get()) swing->SetActive(true);
  // The trails stay on through the blows and the wind-ups between them; StepAttack hides them when
  // the combo ends.
  ShowTrails(true);
}

void NinjaArmedAI::StepAttack() {
  ::Enemy* self = Enemy();
  const Attack& attack = CurrentAttack();
  if (_timer > attack.durationAttack) {
    // With three blows the index runs 0, 1, 2 and back to 0, and only the last blow leads to the
    // cooldown.
    if (_currentAttackIndex + 1 < static_cast<int>(_attacks.size())) {
      ++_currentAttackIndex;
      ChangeState(State::Charge);
      // Called after the index has moved on, so the mark and the range take the next blow's reach.
      // The local attack still refers to the finished blow.
      BeginWindUp();
    } else {
      _currentAttackIndex = 0;
      ChangeState(State::Cooldown);
      ShowTrails(false);
    }
    return;
  }
  const float n = _timer / attack.durationAttack;
  if (engine::Animator* a = self->Animator()) a->CrossFade(attack.name, 0.1f, 0, n);
  // FreezeAttack holds back only the hit here; the timer and the animation go on.
  if (!self->FreezeAttack && n > attack.normalizeDamage && !_isAttackDone) {
    ITarget* target = Target();
    auto* damageable = dynamic_cast<Zolt::RuntimeFlow::IDamageable*>(target);
    // Each blow has its own reach: a distanceDamage of 2 and a radius of 0.4 hit a target nearer
    // than 1.6.
    if (damageable && Lives(target) && self->DistanceTo(target) < attack.distanceDamage - self->Radius()) {
      damageable->AddDamage(self->Damage().Value(), self, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
      // Parented to the target, so the effect moves with the one who was hit.
      FXPool::Play(FXType::PunchNinjaArmed, engine::Vec3(0, 1.5f, 0), kUnrotated, &target->transform());
      RemoveRange();
    }
    _isAttackDone = true;
  }
  _timer += self->DeltaTime() * self->SpeedAttack().Value();
}
