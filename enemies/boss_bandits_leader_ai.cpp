/*
 * Drives a boss by calling Behaviour on one current state object per frame and letting that object
 * decide when to move on. ChangeState builds the successor and ReplaceState retires the
 * predecessor, which stays allocated until the next Update because its own Behaviour is often what
 * asked for the change. The states share the attack list, currentAttack, the HP bar routine, the
 * held effects and the toss range through the brain. OnSetup has to run first, since it makes the
 * first state and sizes the hit flags that Attack indexes; the ragdoll and death hooks clean up
 * whatever a broken-off attack leaves behind.
 */
#include "enemies/boss_bandits_leader_ai.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "enemies/warnings.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "fx/fx_pool.hpp"

namespace {

using Boss = Boss_BanditsLeader_AI;
using S = AI::State;

Zolt::RuntimeFlow::Character* HeroOf(const Enemy* self) {
  ::Location* loc = self ? self->Location() : nullptr;
  return loc ? loc->Character() : nullptr;
}

engine::Animator* AnimatorOf(Boss& b) { return b.Enemy() ? b.Enemy()->Animator() : nullptr; }

// Wind-up, blow and rest are all timed with this, so attack speed scales the three alike: at a
// speed of 2, a duration of 1 passes in half a second of the enemy's time.
float AttackTime(Boss& b) { return b.Enemy()->DeltaTime() * b.Enemy()->SpeedAttack().Value(); }

void WalkStep(Boss& b) {
  ::Enemy* self = b.Enemy();
  if (self->FreezeMove) return;
  engine::Transform& t = b.transform();
  t.SetPosition(t.position() + self->Direction * self->DeltaTime() * self->Speed().Value());
}

// The parameters are taken by value so that the coroutine frame owns copies, and the animator is
// looked up through the Ref when the body runs.
engine::Routine PlayForOneFrame(engine::Ref<engine::Animator> animator, std::string state) {
  if (engine::Animator* a = animator.Get()) a->Play(state, 0, 0);
  co_await engine::Wait::NextFrame();
}

}  // namespace

// The state objects; friends of the brain for its bookkeeping.
class BanditsLeaderStates {
 public:
  class FindTarget : public Boss::StateBase {
   public:
    explicit FindTarget(Boss& b) : StateBase(b) {
      if (engine::Animator* a = AnimatorOf(b)) a->Play("Idle", 0, 0);
    }
    void Behaviour() override {
      // A target that still lives is kept; the base search runs only when there is none or it has
      // died.
      if (!AI::Lives(data->Target())) data->SetTarget(data->AI::FindTarget());
      // With nothing found the state stays as it is, and the search is repeated next frame.
      if (data->Target()) data->ChangeState(S::Move);
    }
  };

  class Move : public Boss::StateBase {
   public:
    explicit Move(Boss& b) : StateBase(b) {
      if (engine::Animator* a = AnimatorOf(b)) a->SetBool("Walk", true);
    }
    void Behaviour() override {
      ::Enemy* self = data->Enemy();
      // While movement is frozen nothing below runs, so neither a lost target nor an arrival is
      // acted on until the freeze ends.
      if (self->FreezeMove) return;
      ITarget* target = data->Target();
      if (!AI::Lives(target)) {
        data->ChangeState(S::Wait);
        return;
      }
      const float d = self->DistanceTo(target);
      if (data->TargetIsHero()) {
        // The extra 0.1 lets the wind-up start just outside the approach distance: with a distance
        // of 2, it starts at 2.1.
        if (d <= target->ApproachDistance() + 0.1f) {
          data->ChangeState(S::Charge);
          return;
        }
        WalkStep(*data);
      } else if (!(d > target->ApproachDistance())) {
        // Anything other than the hero is never attacked. Wait returns to Move on its next frame
        // while this target lives, so the distance keeps being tested.
        data->ChangeState(S::Wait);
      } else {
        WalkStep(*data);
      }
    }

   protected:
    void OnDisable() override {
      if (engine::Animator* a = AnimatorOf(*data)) a->SetBool("Walk", false);
    }
  };

  class Charge : public Boss::StateBase {
   public:
    // Points into the brain's vector, so attacks must not be resized while a Charge, Attack or
    // Cooldown object exists.
    explicit Charge(Boss& b) : StateBase(b), attack(&b.attacks[b.currentAttack]) {
      if (engine::Animator* a = AnimatorOf(b)) a->CrossFade(attack->chargeStateName, 0.2f);
      if (attack->hasArea) {
        if (ThugAim* mark = b.aim.Get()) {
          if (engine::ParticleSystem* ps = mark->Particle()) {
            engine::Vec3 s = ps->transform().localScale();
            // Stretches the mark to the reach of the blow: an attackDistance of 6 gives a z scale
            // of 2.
            s.z = attack->attackDistance / Boss::ZScaleDivider;
            ps->transform().SetLocalScale(s);
          }
          mark->BeginAim();
          engine::Ref<ThugAim> ref(mark);
          // The callback outlives this state object, so it captures a Ref to the mark and nothing
          // of the state itself.
          b.onDeath = [ref] {
            if (ThugAim* m = ref.Get()) m->EndAim();
          };
        }
        if (b.TargetIsHero()) b.SetToss(attack->attackDistance);
      }
      // Charge has no OnDisable, so the bar follow, the mark and the toss range carry on into
      // Attack, whose exit ends them. A wind-up that is broken off depends on the ragdoll and
      // death hooks instead.
      b.StartHpBarFollow();
    }
    void Behaviour() override {
      // Tested before the division, so the progress n never goes above 1.
      if (timer > attack->chargeDuration) {
        data->ChangeState(S::Attack);
        return;
      }
      n = timer / attack->chargeDuration;
      // The pose is set from the timer each frame, which keeps the animation in step with attack
      // speed.
      if (engine::Animator* a = AnimatorOf(*data)) a->Play(attack->chargeStateName, 0, n);
      timer += AttackTime(*data);
    }
    void OnDeath() override { data->StopHpBarFollow(); }

    Boss::Attack* attack;
    float timer = 0;
    float n = 0;
  };

  class Attack : public Boss::StateBase {
   public:
    // The following index is fixed at entry and wraps round: with three attacks, index 2 leads to
    // 0. An empty list would make this a modulo by zero.
    explicit Attack(Boss& b)
        : StateBase(b),
          attack(&b.attacks[b.currentAttack]),
          nextAttack((b.currentAttack + 1) % static_cast<int>(b.attacks.size())) {
      current = b.StartRoutine(PlayForOneFrame(engine::Ref<engine::Animator>(AnimatorOf(b)), attack->attackStateName));
    }
    void Behaviour() override {
      ::Enemy* self = data->Enemy();
      if (timer > attack->attackDuration) {
        data->ChangeState(S::Cooldown);
        return;
      }
      n = timer / attack->attackDuration;
      if (engine::Animator* a = AnimatorOf(*data)) a->Play(attack->attackStateName, 0, n);
      for (Boss::FXPlay& fx : attack->effects) {
        if (fx.instance || fx.normalizedTime > n) continue;
        Zolt::FX::FXItem* item = Zolt::FX::FXPool::Play(fx.type, fx.root.Get());
        // Filled even when the pool returned null, so an effect that could not be played is not
        // tried again on every later frame.
        fx.instance.emplace(item);
        if (!item) continue;
        item->Push(fx.lifetime);
        item->transform().SetLocalPosition(item->transform().localPosition() + fx.positionOffset);
        // Kept so that a knock-down or death can end the effect early; after a normal finish it
        // runs out its lifetime.
        data->swingsFX.emplace_back(item);
      }
      const int moments = static_cast<int>(attack->damageOffsets.size());
      const int i = damageIndex;
      // Handles at most one hit moment per frame. With offsets 0.3 and 0.6, n = 0.35 strikes the
      // first and moves the index to 1; n = 0.65 strikes the second, where the index stays clamped
      // and the flag prevents a repeat.
      if (i < moments && n >= attack->damageOffsets[i] && !attack->damageFlags[i]) {
        ITarget* target = data->Target();
        auto* damageable = dynamic_cast<Zolt::RuntimeFlow::IDamageable*>(target);
        // Reach is shortened by the boss's own radius: a distance of 3 and a radius of 0.5 hit a
        // target closer than 2.5.
        if (AI::Lives(target) && damageable && self->DistanceTo(target) < attack->attackDistance - self->Radius())
          damageable->AddDamage(self->Damage().Value() * attack->damageMul, self, Zolt::RuntimeFlow::AttackType::NORMAL,
                                true, true);
        if (attack->doShake) attack->shake.DoShake(1);
        // Set whether or not the blow landed, so a missed moment is used up too.
        attack->damageFlags[i] = true;
        damageIndex = std::min(i + 1, moments - 1);
      }
      timer += AttackTime(*data);
    }

   protected:
    void OnDisable() override {
      if (current) current.Stop();
      // Flags and effect instances live in the shared attack data, not in this object; left set,
      // they would silence this attack the next time round.
      std::fill(attack->damageFlags.begin(), attack->damageFlags.end(), false);
      for (Boss::FXPlay& fx : attack->effects) fx.instance.reset();
      if (attack->hasArea) {
        data->RemoveToss();
        if (ThugAim* mark = data->aim.Get()) mark->EndAim();
      }
      data->StopHpBarFollow();
      data->currentAttack = nextAttack;
    }

   public:
    Boss::Attack* attack;
    engine::RoutineHandle current;
    int nextAttack;
    float n = 0;
    float timer = 0;
    int damageIndex = 0;
  };

  class Cooldown : public Boss::StateBase {
   public:
    explicit Cooldown(Boss& b) : StateBase(b), attack(&b.attacks[b.currentAttack]) {
      if (engine::Animator* a = AnimatorOf(b)) a->CrossFade("Idle", 0.2f);
    }
    void Behaviour() override {
      // Even a cooldown of 0 takes a second frame, because the first finds 0 > 0 false and only
      // advances the timer.
      if (timer > attack->cooldown)
        data->ChangeState(S::FindTarget);
      else
        timer += AttackTime(*data);
    }
    float timer = 0;
    Boss::Attack* attack;
  };

  class Wait : public Boss::StateBase {
   public:
    explicit Wait(Boss& b) : StateBase(b) {
      if (engine::Animator* a = AnimatorOf(b)) a->Play("Idle", 0, 0);
    }
    // Back to the fight as the other brains go: a blocked way or a lost target does not end the boss's fight.
    void Behaviour() override { data->ChangeState(AI::Lives(data->Target()) ? S::Move : S::FindTarget); }
  };

  static std::unique_ptr<Boss::StateBase> Make(Boss& b, S s) {
    switch (s) {
      case S::FindTarget:
        return std::make_unique<FindTarget>(b);
      case S::Move:
        return std::make_unique<Move>(b);
      case S::Charge:
        return std::make_unique<Charge>(b);
      case S::Attack:
        return std::make_unique<Attack>(b);
      case S::Cooldown:
        return std::make_unique<Cooldown>(b);
      case S::Wait:
        return std::make_unique<Wait>(b);
      // States without an object here yield null, and ChangeState then moves the number but leaves
      // the current object in charge.
      default:
        return nullptr;
    }
  }
};

// ---------------------------------------------------------------- authored values

void Boss_BanditsLeader_AI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  if (attacks.empty()) problems.push_back("attacks is empty; the boss needs at least one attack");
  for (size_t i = 0; i < attacks.size(); ++i) {
    const Attack& a = attacks[i];
    auto positive = [&](const char* name, float v) {
      // Written as a negation so that NaN is reported as well.
      if (!(v > 0))
        problems.push_back(
            engine::text::Format("attacks[{0}].{1} is {2}; the phase's progress divides by it", i, name, v));
    };
    positive("chargeDuration", a.chargeDuration);
    positive("attackDuration", a.attackDuration);
    if (a.damageOffsets.empty())
      problems.push_back(engine::text::Format("attacks[{0}].damageOffsets is empty; the attack never hits", i));
    // An infinite rest passes the first test but would never end, hence the second.
    if (!(a.cooldown >= 0) || !std::isfinite(a.cooldown))
      problems.push_back(engine::text::Format("attacks[{0}].cooldown is {1}", i, a.cooldown));
    for (const FXPlay& fx : a.effects)
      if (!(fx.lifetime > 0) || !std::isfinite(fx.lifetime))
        problems.push_back(engine::text::Format("attacks[{0}] has an effect whose lifetime is {1}", i, fx.lifetime));
  }
}

// ---------------------------------------------------------------- states

void Boss_BanditsLeader_AI::ReplaceState(std::unique_ptr<StateBase> next) {
  std::unique_ptr<StateBase> old = std::move(currentState);
  currentState = std::move(next);
  if (old) {
    old->Exit();
    old->destroyed = true;
    _retired.push_back(std::move(old));
  }
}

void Boss_BanditsLeader_AI::ChangeState(State newState) {
  // A repeated request is dropped, unless there is no object yet to carry the state out.
  if (newState == _state && currentState) return;
  AI::ChangeState(newState);
  std::unique_ptr<StateBase> next = BanditsLeaderStates::Make(*this, newState);
  if (next) ReplaceState(std::move(next));
}

void Boss_BanditsLeader_AI::ResetState() {
  AI::ResetState();
  // The shared reset (a stun's end, a return from a knock-down) moves the number only; the state object follows, or
  // a later change to FindTarget would be taken for no change and the boss would stop fighting.
  if (!dynamic_cast<BanditsLeaderStates::FindTarget*>(currentState.get()))
    ReplaceState(BanditsLeaderStates::Make(*this, State::FindTarget));
}

void Boss_BanditsLeader_AI::SetToss(float attackDistance) {
  Zolt::RuntimeFlow::Character* hero = HeroOf(Enemy());
  if (!hero) return;
  const float x = transform().position().x;
  // The range lies on the hero's side of the boss. For a boss at 10 and a distance of 4, a hero at
  // 7 gives 6 to 10, and a hero at 10 or beyond gives 10 to 14.
  _tossRange = hero->Position().x - x < 0 ? engine::Vec2(x - attackDistance, x) : engine::Vec2(x, x + attackDistance);
  hero->SetTossForbidden(gameObject(), _tossRange->x, _tossRange->y);
}

void Boss_BanditsLeader_AI::RemoveToss() {
  _tossRange.reset();
  if (Zolt::RuntimeFlow::Character* hero = HeroOf(Enemy())) hero->RemoveTossForbidden(gameObject());
}

void Boss_BanditsLeader_AI::DestroySwing() {
  for (const HeldFx& fx : swingsFX)
    if (Zolt::FX::FXItem* item = fx.Live()) item->Push();
  swingsFX.clear();
}

void Boss_BanditsLeader_AI::StartHpBarFollow() {
  // A wind-up broken off by a knock-down leaves its follow running; one follow at a time.
  StopHpBarFollow();
  if (::Enemy* self = Enemy()) hpBarTreck = StartRoutine(self->HPBarFollow());
}

void Boss_BanditsLeader_AI::StopHpBarFollow() {
  if (hpBarTreck) hpBarTreck.Stop();
  hpBarTreck = engine::RoutineHandle();
}

// ---------------------------------------------------------------- hooks

void Boss_BanditsLeader_AI::OnSetup() {
  swingsFX.clear();
  // The flags are not among the authored fields, so they are sized here to match the offsets one
  // for one.
  for (Attack& a : attacks) a.damageFlags.assign(a.damageOffsets.size(), false);
  currentState = BanditsLeaderStates::Make(*this, State::FindTarget);
  // Its own set-up replaces the base one, but the shared spacing can still ask it to jump down from a tall object.
  enemySpotJumpSettings = Zolt::Data::DB::Instance()->enemySpotJumpSettings();
}

void Boss_BanditsLeader_AI::OnDeath() {
  AI::OnDeath();
  if (onDeath) onDeath();
  // Needed for a death during the wind-up, since Charge's exit does not lift the range.
  RemoveToss();
  if (currentState) {
    currentState->Exit();
    currentState->OnDeath();
  }
  StopHpBarFollow();
  DestroySwing();
}

void Boss_BanditsLeader_AI::OnActiveRagdoll() {
  AI::OnActiveRagdoll();
  if (ThugAim* mark = aim.Get()) mark->EndAim();
  RemoveToss();
  // The exited object remains current until the ragdoll ends. Its exited flag stops a second hook
  // from advancing the attack cycle twice.
  if (currentState) currentState->Exit();
  StopHpBarFollow();
  DestroySwing();
}

void Boss_BanditsLeader_AI::OnFly() {
  AI::OnFly();
  OnActiveRagdoll();
}

void Boss_BanditsLeader_AI::OnDeactiveRagdoll() {
  AI::OnDeactiveRagdoll();
  // Retired without Exit: the knock-down already ran it, and a FindTarget placed by a reset has no
  // exit work.
  if (currentState) _retired.push_back(std::move(currentState));
  currentState = BanditsLeaderStates::Make(*this, State::FindTarget);
}

void Boss_BanditsLeader_AI::Update() {
  // Done before any Behaviour call, when no retired object can still be executing.
  _retired.clear();
  ::Enemy* self = Enemy();
  if (!self || self->IsDead() || !currentState) return;
  // A zero direction gives no heading, so the boss keeps its last rotation.
  if (self->Direction != engine::Vec3(0)) transform().SetRotation(engine::math::LookRotation(self->Direction));
  currentState->Behaviour();
  UpdatePosition(20);
}
