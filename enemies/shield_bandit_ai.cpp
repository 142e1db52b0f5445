/*
 * Drives a melee enemy through a state machine stepped by Update: approach, charge, combo, raised
 * shield, rest. The timed phases share _timer; dividing it by a phase's length gives n, which
 * places the clip and, in StepAttack, decides when the step, the trail and the damage fall due.
 * Being armored is spread over _state, the body radius, a pooled effect and a mark on the health
 * bar, so the end of Armor and the death, ragdoll and fly hooks have to undo these together. Clip
 * events reach the same effect and mark through the animation handler.
 */
#include "enemies/shield_bandit_ai.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "combat/hud_shield.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

namespace {

using Zolt::FX::FXPool;
using Zolt::FX::FXType;
using Zolt::RuntimeFlow::AttackType;

Zolt::RuntimeFlow::IShieldMarkBar* ShieldMark(const Enemy* self) {
  return self ? dynamic_cast<Zolt::RuntimeFlow::IShieldMarkBar*>(self->HealthBar()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- authored values

void ShieldBanditAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  auto positive = [&](const std::string& name, float v) {
    // Written as !(v > 0) so that NaN is reported too: comparisons with NaN are false, and a test
    // for v <= 0 would let it pass.
    if (!(v > 0)) problems.push_back(engine::text::Format("{0} is {1}; a phase's progress divides by it", name, v));
  };
  if (attacks.empty()) problems.push_back("attacks is empty; the combo needs at least one blow");
  positive("chargeDuration", chargeDuration);
  positive("armorTransition", armorTransition);
  positive("armorDuration", armorDuration);
  for (size_t i = 0; i < attacks.size(); ++i) {
    const Attack& a = attacks[i];
    positive(engine::text::Format("attacks[{0}].attackDuration", i), a.attackDuration);
    if (!(a.damageOffset >= 0 && a.damageOffset < 1))
      problems.push_back(engine::text::Format("attacks[{0}].damageOffset is {1}; outside [0, 1) the blow never lands",
                                              i, a.damageOffset));
    if (!(a.moveStepDuration >= 0))
      problems.push_back(engine::text::Format("attacks[{0}].moveStepDuration is {1}", i, a.moveStepDuration));
  }
  if (!(armorPercent >= 0 && armorPercent <= 100))
    problems.push_back(engine::text::Format("armorPercent is {0}, outside [0, 100]", armorPercent));
  // Nothing divides by this value, so zero is allowed; infinity would keep the bandit in Cooldown
  // for good.
  if (!(cooldownDuration >= 0) || !std::isfinite(cooldownDuration))
    problems.push_back(engine::text::Format("cooldownDuration is {0}", cooldownDuration));
}

// ---------------------------------------------------------------- effects and the bar

engine::Vec3 ShieldBanditAI::ShieldFXPos() {
  ::Enemy* self = Enemy();
  const float side = self && self->Direction.x > 0 ? 1.0f : -1.0f;
  // Stored as well as returned: OnDamage places its hit effect from the last stored position
  // without working it out again.
  shieldFXPos = transform().position() + engine::Vec3(side * shieldFXOffset.x, shieldFXOffset.y, shieldFXOffset.z);
  return shieldFXPos;
}

void ShieldBanditAI::PlayFX() {
  // Both the clip's shield-up event and the end of ArmorTransition come here. Whichever is second
  // finds the effect already held, so the pool isn't asked for another.
  if (shieldFX) return;
  const engine::Vec3 at = ShieldFXPos();
  const float yaw = Enemy()->Direction.x > 0 ? 210.0f : 0.0f;
  shieldFX.emplace(FXPool::Play(FXType::RiotShield, at, engine::math::Euler(0, yaw, 0), transform().parent()));
}

void ShieldBanditAI::DestroyFX() {
  // The item is pushed back only if the handle still yields one, but the handle is emptied either
  // way; left full, it would make the next PlayFX return early.
  if (shieldFX)
    if (Zolt::FX::FXItem* item = shieldFX->Live()) FXPool::Push(*item);
  shieldFX.reset();
}

void ShieldBanditAI::ShowShield() {
  if (auto* mark = ShieldMark(Enemy())) mark->ShowShield();
}

void ShieldBanditAI::HideShield() {
  if (auto* mark = ShieldMark(Enemy())) mark->HideShield();
}

void ShieldBanditAI::DestroySwing() {
  if (swingFX)
    if (Zolt::FX::FXItem* item = swingFX->Live()) FXPool::Push(*item);
  swingFX.reset();
}

void ShieldBanditAI::ResetAttacks() {
  currentAttackIndex = 0;
  for (Attack& a : attacks) {
    a.isAttackDone = false;
    a.isMoveDone = false;
  }
}

// ---------------------------------------------------------------- hooks

void ShieldBanditAI::OnSetup() {
  // The normal body radius, read before a shield can widen it. The end of Armor, death, ragdoll
  // and flight all put it back.
  startRadius = Enemy()->Radius();
  // Its own set-up replaces the base one, but the shared spacing can still ask it to jump down from a tall object.
  enemySpotJumpSettings = Zolt::Data::DB::Instance()->enemySpotJumpSettings();
}

float ShieldBanditAI::DamageModifier(float damage, IAttacker* attacker, AttackType type) {
  // With armorPercent at 30 the factor is 0.7, so a hit of 20 passes on as 14. Above 100 the
  // factor would be negative. While the shield is still being raised, hits count in full.
  const float factor = _state == State::Armor ? 1 - armorPercent / 100 : 1.0f;
  const float modified = damage * factor;
  engine::Log::Debug(engine::text::Format("unmodified damage - {0}, modified damage - {1}", damage, modified));
  return modified;
}

void ShieldBanditAI::OnDamage(float damage, IAttacker* attacker, AttackType type) {
  AI::OnDamage(damage, attacker, type);
  if (_state != State::Armor || !attacker) return;
  ::Location* loc = Enemy()->Location();
  if (!loc || !loc->Character() || dynamic_cast<Zolt::RuntimeFlow::Character*>(attacker) != loc->Character()) return;
  FXPool::Play(FXType::RiotShieldHit, shieldFXPos + engine::Vec3(0, yHitOffset, 0), engine::Quat(1, 0, 0, 0),
               transform().parent());
}

void ShieldBanditAI::OnDeath() {
  AI::OnDeath();
  // Death can come in the middle of Armor, with the radius still wide. Update returns at once for
  // a dead enemy, so its own end of Armor won't run and the clean-up has to happen here.
  Enemy()->SetRadius(startRadius);
  DestroyFX();
  DestroySwing();
  HideShield();
}

void ShieldBanditAI::OnActiveRagdoll() {
  AI::OnActiveRagdoll();
  Enemy()->SetRadius(startRadius);
  ResetAttacks();
  DestroyFX();
  DestroySwing();
  HideShield();
}

void ShieldBanditAI::OnFly() {
  AI::OnFly();
  Enemy()->SetRadius(startRadius);
  DestroyFX();
  DestroySwing();
  ResetAttacks();
  HideShield();
}

// ---------------------------------------------------------------- the step

void ShieldBanditAI::PlayState(const std::string& state, float normalizedTime) {
  if (state.empty()) return;
  if (engine::Animator* a = Enemy()->Animator()) a->Play(state, 0, normalizedTime);
}

void ShieldBanditAI::WalkStep() {
  ::Enemy* self = Enemy();
  if (self->FreezeMove) return;
  PlayState("Move", engine::Animator::kKeep);
  engine::Transform& t = transform();
  if (self->Direction != engine::Vec3(0)) t.SetRotation(engine::math::LookRotation(self->Direction));
  t.SetPosition(t.position() + self->Direction * self->DeltaTime() * self->Speed().Value());
}

void ShieldBanditAI::Update() {
  ::Enemy* self = Enemy();
  if (!self || self->IsDead()) return;
  if (self->Direction != engine::Vec3(0)) transform().SetRotation(engine::math::LookRotation(self->Direction));
  // Charge, the blows and ArmorTransition run on this scaled time; Armor and Cooldown use plain
  // DeltaTime. At an attack speed of 2, a chargeDuration of 0.8 takes about 0.4 seconds, while
  // armorDuration is unaffected.
  const float attackTime = self->DeltaTime() * self->SpeedAttack().Value();

  switch (_state) {
    case State::FindTarget:
      PlayState("Idle", engine::Animator::kKeep);
      StepFindTarget();
      break;
    case State::Move: {
      if (WaitWithoutTarget()) return;
      ITarget* target = Target();
      const float d = self->DistanceTo(target);
      if (TargetIsHero()) {
        // StepAttack uses the same distance plus 0.1 to decide whether a blow still has to step
        // forward, so change the two together.
        if (d <= target->ApproachDistance() + 0.1f) {
          ChangeState(State::Charge);
          return;
        }
        WalkStep();
      } else if (!(d > self->ApproachDistance())) {
        ChangeState(State::Wait);
      } else {
        WalkStep();
      }
      break;
    }
    case State::Charge:
      // Tested before the division, so n stays within 0 to 1 here. ArmorTransition and Armor
      // follow the same pattern.
      if (_timer > chargeDuration) {
        ChangeState(State::Attack);
      } else {
        n = _timer / chargeDuration;
        PlayState("Charge", n);
        _timer += attackTime;
      }
      break;
    case State::Attack:
      if (self->FreezeAttack) return;
      StepAttack();
      break;
    case State::ArmorTransition:
      if (_timer > armorTransition) {
        PlayFX();
        ChangeState(State::Armor);
        self->SetRadius(armorRadius);
        ShowShield();
      } else {
        n = _timer / armorTransition;
        PlayState("ArmorTransition", n);
        _timer += attackTime;
      }
      break;
    case State::Armor:
      if (_timer > armorDuration) {
        DestroyFX();
        ChangeState(State::Cooldown);
        self->SetRadius(startRadius);
        // The clip's shield-down event takes the mark off too; without it the bar would keep the mark for good.
        HideShield();
      } else {
        n = _timer / armorDuration;
        PlayState("Block", n);
        _timer += self->DeltaTime();
        if (Zolt::FX::FXItem* fx = shieldFX ? shieldFX->Live() : nullptr)
          fx->transform().SetLocalPosition(ShieldFXPos());
      }
      break;
    case State::Cooldown:
      if (_timer >= cooldownDuration) {
        ChangeState(State::FindTarget);
      } else {
        PlayState("Idle", engine::Animator::kKeep);
        _timer += self->DeltaTime();
      }
      break;
    case State::Wait:
      PlayState("Idle", engine::Animator::kKeep);
      StepWait();
      break;
    default:
      break;
  }
  UpdatePosition(20);
}

void ShieldBanditAI::StepAttack() {
  ::Enemy* self = Enemy();
  const float attackTime = self->DeltaTime() * self->SpeedAttack().Value();
  Attack& e = attacks[currentAttackIndex];
  ITarget* target = Target();
  const bool alive = Lives(target);
  const float d = alive ? self->DistanceTo(target) : 1000;
  n = _timer / e.attackDuration;
  PlayState(e.stateName, n);
  if (n > e.moveOffset && !e.isMoveDone) {
    moveStepTimer = 0;
    // Each frame places the body from this fixed start and doesn't add to the last position. A
    // curve value of 0.5 with moveStepByAttack 0.1 gives an offset of 0.05 before FactorDeltaTime.
    pos = transform().position();
    e.isMoveDone = true;
  }
  if (n > e.swingOffset && !swingFX) {
    swingFX.emplace(FXPool::Play(FXType::GangsterSwing, swingRoot.Get()));
    // Copied from the blow that started the trail, because a trail still live when the combo moves
    // on is tested while e is the next entry.
    swingDestroyAt = e.swingDestroyOffset;
  }
  if (e.isMoveDone) {
    if (alive && d > target->ApproachDistance() + 0.1f) {
      // A step without a duration is over at once.
      const float share = e.moveStepDuration > 0 ? moveStepTimer / e.moveStepDuration : 1.0f;
      transform().SetPosition(pos + self->Direction * e.moveStepByAttack * e.stepCurve.Evaluate(share) *
                                        self->FactorDeltaTime);
    }
    moveStepTimer += attackTime;
  }
  if (n > e.damageOffset && !e.isAttackDone) {
    auto* damageable = dynamic_cast<Zolt::RuntimeFlow::IDamageable*>(target);
    if (alive && damageable && d < attackDistance - self->Radius())
      damageable->AddDamage(self->Damage().Value(), self, AttackType::NORMAL, true, true);
    // Set on a miss too, so a blow gets one attempt: a target that comes into reach later in the
    // same blow isn't struck.
    e.isAttackDone = true;
  }
  if (swingFX && n > swingDestroyAt) DestroySwing();
  // Checked after the events above. If a long frame carries _timer from 0.4 to 1.2 in a 1 second
  // blow, n is 1.2 and the blow still gets its damage attempt before the combo moves on.
  if (_timer > e.attackDuration) {
    if (currentAttackIndex + 1 < static_cast<int>(attacks.size())) {
      ++currentAttackIndex;
      // The state stays Attack between blows, so the timer is restarted by hand; any overshoot is
      // dropped.
      _timer = 0;
    } else {
      ResetAttacks();
      ChangeState(State::ArmorTransition);
    }
    return;
  }
  _timer += attackTime;
}

// ---------------------------------------------------------------- the relay

void ShieldBanditAnimationHandler::OnShieldUp() {
  if (ShieldBanditAI* brain = shieldBanditAI.Get()) brain->PlayFX();
}

void ShieldBanditAnimationHandler::OnShieldDown() {
  if (ShieldBanditAI* brain = shieldBanditAI.Get()) {
    // Takes away only what is seen. The state, the radius and the damage cut last until Update
    // ends Armor.
    brain->DestroyFX();
    brain->HideShield();
  }
}
