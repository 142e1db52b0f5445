/*
 * Drives an enemy that runs in, strikes a timed series of punches and then vanishes to reappear on
 * the other side of the hero. Update picks a step method by _state, and _timer measures how long
 * most states last. StepAttack opens a warning made of the ground strip, the hero's no-throw range
 * and aimActive, and EndWarning closes all of it, whether the series finishes or is cut short.
 * Vanishing hides the body and takes it out of its layer, so StepChangingSide followed by
 * StepAppear, or ComeBack after a knockdown, must restore both.
 */
#include "enemies/super_ninja_ai.hpp"

#include <algorithm>
#include <cmath>

#include "combat/affector_effects.hpp"
#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "enemies/warnings.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

namespace {

using Zolt::FX::FXPool;
using Zolt::FX::FXType;

constexpr engine::Quat kUnrotated{1, 0, 0, 0};

float Sign(float v) { return static_cast<float>((v > 0) - (v < 0)); }
}  // namespace

void SuperNinjaAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  // The step per punch divides the strip by the number of punches.
  if (attacks.empty()) problems.push_back("attacks is empty; the series needs at least one punch");
  if (!(attackDuration > 0))
    problems.push_back(
        engine::text::Format("attackDuration is {0}; the series' progress divides by it", attackDuration));
  if (!(smokeDuration > 0))
    problems.push_back(engine::text::Format("smokeDuration is {0}; the vanishing divides by it", smokeDuration));
  if (!(moveOffset > 0))
    problems.push_back(engine::text::Format("moveOffset is {0}; a step's time is made from it", moveOffset));
  const std::pair<const char*, float> waits[] = {{"appearTime", appearTime},
                                                 {"changeSideTime", changeSideTime},
                                                 {"firstAttackDelay", firstAttackDelay},
                                                 {"attackDelay", attackDelay},
                                                 {"cooldownTime", cooldownTime}};
  // Zero passes because these waits are only compared with _timer, while the values checked above
  // are used as divisors or to make a step's time.
  for (const auto& [name, v] : waits)
    if (!(v >= 0) || !std::isfinite(v))
      problems.push_back(engine::text::Format("{0} is {1}; the state would never end", name, v));
  // StepAttack leaves once _timer reaches attackDuration, so n stays below 1 in its punch loop,
  // and a punch at offset 1 could not fall due.
  for (size_t i = 0; i < attacks.size(); ++i)
    if (!(attacks[i].attackOffset >= 0 && attacks[i].attackOffset < 1))
      problems.push_back(engine::text::Format("attacks[{0}].attackOffset is {1}; outside [0, 1) the punch never comes",
                                              i, attacks[i].attackOffset));
}

// ---------------------------------------------------------------- helpers

engine::Vec3 SuperNinjaAI::Facing() const {
  const ::Enemy* self = Enemy();
  return engine::Vec3(self ? Sign(self->Direction.x) : 0, 0, 0);
}

void SuperNinjaAI::ResetAttacks() {
  // The index isn't rewound here; StepMove sets it to 0 before each series.
  for (Attack& a : attacks) {
    a.isAttackDone = false;
    a.isMoveDone = false;
  }
}

void SuperNinjaAI::ShowSmoke() {
  if (Zolt::FX::FXItem* smoke = smokeParticle.Get()) smoke->EnableEmission(true);
}

void SuperNinjaAI::HideSmoke() {
  Zolt::FX::FXItem* smoke = smokeParticle.Get();
  // Cleared before the item is handed back, so a second call finds nothing to push and StepAppear
  // can tell that a new puff is needed.
  smokeParticle = nullptr;
  if (!smoke) return;
  smoke->EnableEmission(false);
  // Later, so that the smoke already out fades where it is.
  FXPool::Push(*smoke, 1);
}

void SuperNinjaAI::PlaySmoke() {
  engine::Transform& t = transform();
  // Attached to the ninja's parent and not to the ninja, so the cloud stays where it was made when
  // the body moves to the other side.
  smokeParticle = FXPool::Play(FXType::SmokeSuperNinja, t.position(), kUnrotated, t.parent());
  ShowSmoke();
}

// Undoes together what StepAttack sets up when a series opens. Clearing aimActive also matters for
// later: it is what lets the next StepAttack mark a new strip and forbid throws again.
void SuperNinjaAI::EndWarning() {
  if (ThugAim* mark = aim.Get()) mark->EndAim(transform());
  aimActive = false;
  _tossRange.reset();
  if (Zolt::RuntimeFlow::Character* hero = character.Get()) hero->RemoveTossForbidden(gameObject());
}

void SuperNinjaAI::DropSwing() {
  Zolt::FX::FXItem* swing = _swing.Get();
  // A trail that ended by itself may already serve someone else: only the one still on our bone goes back.
  if (swing && swing->gameObject().activeInHierarchy() && swing->transform().parent() == _swingParent.Get())
    FXPool::Push(*swing);
  // Forgotten even when the trail wasn't pushed back, because StepAttack starts a new one only
  // while _swing is empty.
  _swing = nullptr;
  _swingParent = nullptr;
}

void SuperNinjaAI::RunStep() {
  ::Enemy* self = Enemy();
  if (self->FreezeMove) return;
  engine::Transform& t = transform();
  const engine::Vec3 f = Facing();
  if (f != engine::Vec3(0)) t.SetRotation(engine::math::LookRotation(f));
  t.SetPosition(t.position() + f * self->DeltaTime() * self->Speed().Value());
}

// The ninja vanished out of its lane and was then knocked down or lifted: it would come back from the reset
// invisible and laneless, never to be hit again. It comes back where it is instead.
void SuperNinjaAI::ComeBack() {
  if (_state != State::Disappear && _state != State::ChangingSide) return;
  ::Enemy* self = Enemy();
  HideSmoke();
  if (engine::GameObject* g = grenade.Get()) g->SetActive(false);
  if (::Ragdoll* body = self->Ragdoll()) body->SetVisualActive(true);
  // In Disappear the ninja is still in its layer, as StepDisappear leaves it only at the end; in
  // ChangingSide it is already out. The EnemyLayer test keeps the first case from being added
  // twice, and a dead ninja stays out.
  if (!self->IsDead() && !self->EnemyLayer) self->AddToCharacterLayer();
}

// ---------------------------------------------------------------- hooks

void SuperNinjaAI::OnSetup() {
  ::Enemy* self = Enemy();
  ::Location* loc = self ? self->Location() : nullptr;
  character = loc ? loc->Character() : nullptr;
  if (engine::GameObject* g = grenade.Get()) g->SetActive(false);
  if (ThugAim* mark = aim.Get())
    if (engine::ParticleSystem* ps = mark->Particle()) {
      engine::Vec3 s = ps->transform().localScale();
      s.z = moveAttackDistance / ZScaleDivider;
      ps->transform().SetLocalScale(s);
    }
  // The steps share the strip without its last part: with a length of 3, a warningOffset of 0.3
  // and three punches, each step covers 0.9.
  moveStepByAttack = attacks.empty() ? 0 : (moveAttackDistance - warningOffset) / static_cast<float>(attacks.size());
  moveStepDuration = moveOffset * (self ? self->SpeedAttack().Value() : 1);
  // Only the shared spacing could ever send it down from a tall object, and that jump needs the settings.
  enemySpotJumpSettings = Zolt::Data::DB::Instance()->enemySpotJumpSettings();
  ChangeState(State::Appear);
}

void SuperNinjaAI::OnDeath() {
  AI::OnDeath();
  EndWarning();
  DropSwing();
  HideSmoke();
}

void SuperNinjaAI::OnAddAffector(Affector& affector) {
  // A stun halts the series, so the strip and the throw ban go at once. If the series carries on
  // afterwards, StepAttack opens a new warning from where the ninja then stands.
  if (dynamic_cast<Zolt::RuntimeFlow::AffectorStun*>(&affector)) EndWarning();
}

void SuperNinjaAI::OnActiveRagdoll() {
  AI::OnActiveRagdoll();
  EndWarning();
  ComeBack();
}

// Being lifted gets the same treatment as a knockdown, including the return from a vanished state.
void SuperNinjaAI::OnFly() { OnActiveRagdoll(); }

// ---------------------------------------------------------------- the step

void SuperNinjaAI::Update() {
  ::Enemy* self = Enemy();
  if (!self || self->IsDead()) return;
  const engine::Vec3 f = Facing();
  if (f != engine::Vec3(0)) transform().SetRotation(engine::math::LookRotation(f));
  engine::Animator* animator = self->Animator();
  auto trigger = [&](const char* name, bool set) {
    if (!animator) return;
    if (set)
      animator->SetTrigger(name);
    else
      animator->ResetTrigger(name);
  };

  switch (_state) {
    case State::Appear:
      StepAppear();
      return;
    case State::FindTarget: {
      trigger("Idle", true);
      StepFindTarget();
      auto* other = dynamic_cast<::Enemy*>(Target());
      // An enemy that faces another way is no use to line up behind, so the search is made once
      // more in the same frame.
      if (other && other->Direction != self->Direction) SetTarget(FindTarget());
      break;
    }
    case State::Move:
      trigger("Idle", false);
      trigger("Run", true);
      if (!Lives(Target())) {
        ChangeState(State::FindTarget);
        return;
      }
      StepMove();
      break;
    case State::Charge:
      trigger("Idle", true);
      if (_timer > chargeDuration)
        ChangeState(State::Attack);
      else
        _timer += self->DeltaTime() * self->SpeedAttack().Value();
      return;
    case State::Attack:
      // Returning before StepAttack keeps _timer still, so a frozen series resumes at the same
      // punch.
      if (self->FreezeAttack) return;
      trigger("Idle", false);
      StepAttack();
      return;
    case State::Cooldown:
      trigger("Idle", true);
      // Without a living target the timer doesn't advance, so the ninja looks for a new one each
      // frame and doesn't vanish until it has one.
      if (!Lives(Target())) {
        SetTarget(FindTarget());
        return;
      }
      if (_timer > cooldownTime) {
        if (engine::GameObject* g = grenade.Get()) g->SetActive(true);
        ChangeState(State::Disappear);
        return;
      }
      if (aimActive) EndWarning();
      _timer += self->DeltaTime();
      return;
    case State::Disappear:
      trigger("Idle", false);
      StepDisappear();
      return;
    case State::ChangingSide:
      trigger("Idle", true);
      StepChangingSide();
      return;
    case State::Wait:
      trigger("Idle", true);
      StepWaitInLine();
      break;
    default:
      return;
  }
  // Reached from FindTarget, Move and Wait only; the other states return above and so keep the
  // shared spacing from moving the ninja in the middle of a charge, a series or a vanishing.
  UpdatePosition(20);
}

void SuperNinjaAI::StepAppear() {
  ::Enemy* self = Enemy();
  // An empty smokeParticle marks the start of the state. After a change of side the body is still
  // hidden from StepDisappear, and this is where it is shown again.
  if (!smokeParticle) {
    if (::Ragdoll* body = self->Ragdoll()) body->SetVisualActive(true);
    PlaySmoke();
  }
  if (engine::Animator* a = self->Animator()) a->SetTrigger("Idle");
  if (_timer > appearTime) {
    ChangeState(State::FindTarget);
    HideSmoke();
  } else {
    _timer += self->DeltaTime();
  }
}

void SuperNinjaAI::StepMove() {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  const float d = self->DistanceTo(target);
  if (TargetIsHero()) {
    if (d > target->ApproachDistance()) {
      RunStep();
      return;
    }
    currentAttackIndex = 0;
    // The first delay applies until one series has run its full time; a series cut short by a
    // knockdown or a lost target doesn't count.
    chargeDuration = isFirstAttackDone ? attackDelay : firstAttackDelay;
    if (engine::Animator* a = self->Animator()) a->ResetTrigger("Run");
    ChangeState(State::Charge);
    return;
  }
  if (d > self->ApproachDistance())
    RunStep();
  else
    ChangeState(State::Wait);
}

void SuperNinjaAI::StepAttack() {
  ::Enemy* self = Enemy();
  ITarget* target = Target();
  engine::Transform& t = transform();
  const float sign = Sign(self->Direction.x);

  if (!aimActive) {
    const float x = t.position().x;
    const float far = x + sign * moveAttackDistance;
    // The range needs its lower end first whichever way the ninja faces: at x 10, facing left with
    // a length of 3, far is 7 and the range is 7 to 10.
    _tossRange = engine::Vec2(std::min(x, far), std::max(x, far));
    if (Zolt::RuntimeFlow::Character* hero = character.Get())
      hero->SetTossForbidden(gameObject(), _tossRange->x, _tossRange->y);
    if (ThugAim* mark = aim.Get()) mark->BeginAim(t);
    aimActive = true;
  }
  const float n = _timer / attackDuration;
  if (engine::Animator* a = self->Animator()) a->Play("Attack", 0, n);
  if (_timer >= attackDuration) {
    isFirstAttackDone = true;
    ChangeState(State::Cooldown);
    ResetAttacks();
    return;
  }

  const int count = static_cast<int>(attacks.size());
  // Several punches can fall due in one long frame; a punch not yet due ends the round.
  while (currentAttackIndex < count) {
    Attack& e = attacks[currentAttackIndex];
    ::Ragdoll* body = self->Ragdoll();
    const Ragdoll::Bone* bone = body ? body->GetBone(e.punchBone) : nullptr;
    engine::Transform* boneTransform = bone ? bone->_transform.Get() : nullptr;
    if (n > e.swingOffset && !_swing) {
      engine::Log::Debug("swing start");
      if (boneTransform) {
        _swing = FXPool::Play(FXType::SwingSuperNinja, engine::Vec3(0), kUnrotated, boneTransform);
        _swingParent = boneTransform;
        // Kept apart from the entry because the index moves on as soon as the punch falls due,
        // while the trail may have to last beyond that.
        _swingUntil = e.swingDestroyOffset;
      }
    }
    // The step leads its punch: with attackOffset 0.4 and moveOffset 0.05 it begins once n passes
    // 0.35, so the body is already moving forward when the hit is tested.
    if (n > e.attackOffset - moveOffset && !e.isMoveDone) {
      moveStepTimer = 0;
      pos = t.position();
      e.isMoveDone = true;
    }
    if (e.isMoveDone) {
      if (Lives(target) && self->DistanceTo(target) > target->ApproachDistance() + 0.1f) {
        // A step of no time is a finished step.
        const float fraction = moveStepDuration > 0 ? moveStepTimer / moveStepDuration : 1.0f;
        t.SetPosition(pos + self->Direction * moveStepByAttack * stepCurve.Evaluate(fraction) * self->FactorDeltaTime);
      }
      moveStepTimer += self->DeltaTime();
    }
    if (!(n > e.attackOffset) || e.isAttackDone) break;
    auto* damageable = dynamic_cast<Zolt::RuntimeFlow::IDamageable*>(target);
    if (damageable && Lives(target) && self->DistanceTo(target) < attackDistance - self->Radius()) {
      damageable->AddDamage(e.damage * self->Damage().Value(), self, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
      engine::Vec3 at = boneTransform ? boneTransform->position() : t.position();
      at += engine::Vec3(1, 0, 0) * sign * punchFxOffset;
      FXPool::Play(FXType::PunchSuperNinja, at, kUnrotated, t.parent());
      e.isAttackDone = true;
    }
    // A miss moves on as well, so a punch gets one attempt. When the index equals count the loop
    // is skipped and the series just runs out its time.
    currentAttackIndex = std::min(currentAttackIndex + 1, count);
  }

  if (_swing && n > _swingUntil) {
    engine::Log::Debug("Destroy swing");
    DropSwing();
  }
  // Time advances only while the target lives. Otherwise the series ends here, without setting
  // isFirstAttackDone, and the warning is closed at once.
  if (Lives(target)) {
    _timer += self->DeltaTime() * self->SpeedAttack().Value();
  } else {
    if (aimActive) EndWarning();
    ChangeState(State::Cooldown);
  }
}

void SuperNinjaAI::StepDisappear() {
  ::Enemy* self = Enemy();
  if (_timer > smokeDuration) {
    if (auto* acid = self->HasAffector<Zolt::RuntimeFlow::AffectorAcid>()) self->RemoveAffector(*acid);
    if (auto* fire = self->HasAffector<Zolt::RuntimeFlow::AffectorFire>()) self->RemoveAffector(*fire);
    if (!smokeParticle) PlaySmoke();
    if (engine::GameObject* g = grenade.Get()) g->SetActive(false);
    if (::Ragdoll* body = self->Ragdoll()) body->SetVisualActive(false);
    self->RemoveFromCharacterLayer();
    // The side is fixed now, from where the ninja vanished; StepChangingSide uses it later to
    // choose the opposite one.
    directionToCharacter = character ? self->DirectionTo(character.Get()) : engine::Vec3(0);
    ChangeState(State::ChangingSide);
    return;
  }
  if (engine::Animator* a = self->Animator()) a->Play("Smoke", 0, _timer / smokeDuration);
  _timer += self->DeltaTime();
}

void SuperNinjaAI::StepChangingSide() {
  ::Enemy* self = Enemy();
  if (_timer <= changeSideTime) {
    _timer += self->DeltaTime();
    return;
  }
  if (smokeParticle) HideSmoke();
  self->AddToCharacterLayer(-directionToCharacter, false);
  if (Zolt::RuntimeFlow::Character* hero = character.Get()) {
    const engine::Vec3 h = hero->Position();
    // The hero's position is read at this moment, so the ninja follows a hero who has moved
    // meanwhile. If it vanished to the left of a hero now at x 6, the sign is 1 and with a
    // distance of 4 it returns at x 10, turned back towards the hero.
    transform().SetPosition(engine::Vec3(h.x + Sign(directionToCharacter.x) * distanceFromCharacter, h.y, h.z));
  }
  ChangeState(State::Appear);
  // Appear starts with the current frame already counted.
  _timer = self->DeltaTime();
}
