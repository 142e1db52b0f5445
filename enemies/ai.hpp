#pragma once
// AI: the base of every enemy brain, a component beside the Enemy on the same object. It holds the brain's state,
// its one timer, its target and the classes the enemy is immune to, and supplies what all brains share: target choice
// along the lane, walking with the waits at playfield-level borders, spacing in the lane, jumps onto and off tall
// objects through their spots, hit and death reactions, and the hooks by which the hero's jump punch knocks a jumping
// enemy out of the air.
//
// Sources: ai.cpp (state, targets, walking, spacing, reactions), ai_jump.cpp (spot jumps and the jump-punch hooks).
//
// The base has no frame step. A concrete brain runs its own state machine once per frame while enabled: it returns
// at once while the enemy is dead, honours Enemy.FreezeMove and FreezeAttack, measures time with Enemy.DeltaTime and
// ends with UpdatePosition(20). The timer rule: entering a timed state zeroes the timer (ChangeState does), each
// step adds Enemy.DeltaTime (times the attack-speed value in wind-ups and hits) and the state ends once the timer
// passes its duration.
//
// Authored values are checked when a template or scene holding a brain loads: a brain whose values would divide by
// zero or index an empty list fails the load with an error naming the file (CheckAuthoredValues).
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "combat/interfaces.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/text/enum.hpp"
#include "engine/tween/transform_tweens.hpp"

class Enemy;
class EnemySpotJumpSettings;
class PunchAttack;
class Spot;
class TallObject;
namespace Zolt::RuntimeFlow {
class Affector;
}

class AI : public engine::Behaviour {
  ENGINE_TYPE(AI, engine::Behaviour, "AI")

 public:
  using IAttacker = Zolt::RuntimeFlow::IAttacker;
  using AttackType = Zolt::RuntimeFlow::AttackType;
  using Affector = Zolt::RuntimeFlow::Affector;

  enum class State : int32_t {
    FindTarget = 0,
    Move = 1,
    Charge = 2,
    Attack = 3,
    SuperAttack = 4,
    Cooldown = 5,
    Wait = 6,
    FirstAttack = 7,
    WaitLanding = 8,
    Landing = 9,
    RecoverAfterLanding = 10,
    ChangingSide = 11,
    Appear = 12,
    Appearing = 13,
    Disappear = 14,
    Armor = 15,
    ArmorTransition = 16,
    FlyUp = 17,
    FlyDown = 18,
  };

  AI();
  ~AI() override;

  // ================================================================ authored
  // Registry names ("Zolt.RuntimeFlow.AffectorStun", "Zolt.RuntimeFlow.Character") of the attacker and status-effect
  // classes that cannot hurt, push or affect this enemy; matched exactly, not by base class.
  std::set<std::string> invulnerabilityTypes;
  std::string jumpToTallObjectAnimationName;
  float jumpToTallObjectAnimationPercent = 0;
  std::string jumpToGroundAnimationName;
  float jumpToGroundAnimationPercent = 0;

  void WriteFields(engine::json& out, engine::WriteContext& ctx) const override;
  void ReadFields(const engine::json& in, engine::ReadContext& ctx) override;

  // Problems that would make the brain divide by zero or index an empty list mid-fight, one text each; empty when
  // the values are sound. Brains with such values add their own checks after the base's.
  virtual void CheckAuthoredValues(std::vector<std::string>& problems) const;

  // ================================================================ run time
  // The jump settings of the active A/B group, set by OnSetup; without them the brain never jumps.
  EnemySpotJumpSettings* enemySpotJumpSettings = nullptr;
  bool isFlying = false;    // an own jump runs
  bool waitFlying = false;  // a jump was asked for; frozen at the spot until it starts or is called off
  engine::Ref<TallObject> activeTall;
  Spot* activeSpot = nullptr;
  float timeFly = 0;
  std::shared_ptr<engine::PathTween> jumpTweener;

  ::Enemy* Enemy() const;
  ITarget* Target() const { return _target.Get(); }
  void SetTarget(ITarget* target) { _target = target; }
  State AIState() const { return _state; }
  float Timer() const { return _timer; }
  float evulateFly() const { return _evulateFly; }
  float lifeFly() const { return _lifeFly; }

  // A target is worth chasing while it is there and not dead.
  static bool Lives(const ITarget* target) { return target && !target->IsDead(); }

  // Exact class match against invulnerabilityTypes.
  bool CanBeAffected(const engine::TypeInfo& type) const;
  bool CanBeAffected(const engine::Object* object) const;

  // The nearest living enemy ahead in the own lane, else the hero; none without a lane, a live hero, or during an
  // own jump.
  ITarget* FindTarget() const;
  // One step toward the target; true while still on the way, false without a living target or once arrived.
  bool MoveToTarget(float offset);

  // Jumps through activeSpot; punchAttack is the hero's jump punch when it forces the jump, else null.
  void JumpToTallObject(PunchAttack* punchAttack);
  void JumpToGround(PunchAttack* punchAttack);
  // The spot's points moved by the tall object's position, foot to top.
  static std::vector<engine::Vec3> getPathPoints(const TallObject& tall, const Spot& spot);

  // ================================================================ virtual operations
  virtual void ResetState();
  // A target that is the hero is kept; otherwise the brain looks for one again.
  virtual void RefindTarget();
  virtual void OnSetup();
  virtual bool NeedDamageAnimation(IAttacker* attacker) const;
  virtual void OnDamage(float damage, IAttacker* attacker, AttackType type);
  virtual void OnDeath();
  virtual float DamageModifier(float damage, IAttacker* attacker, AttackType type) { return damage; }
  virtual bool IgnoreAffector(Affector& affector) { return false; }
  virtual void OnAddAffector(Affector& affector) {}
  virtual void OnActiveRagdoll();
  virtual void OnDeactiveRagdoll() {}
  virtual bool IgnoreMoveForce() { return false; }
  virtual void OnFly() {}
  // Root x = anchor x + direction * distance; height and depth kept.
  virtual void ReturnToBounds(engine::Vec3 anchor, int direction, float distance);
  // The spacing step: lerpTime 0 applies the correction at once.
  virtual void UpdatePosition(float lerpTime);

  // The hero's jump punch (each deals the blow through damageAction): for an enemy in the air on the spot, and for
  // one standing at the spot's foot or top (the caller sets activeTall and activeSpot first).
  virtual void CancelFly(PunchAttack& punchAttack, std::function<void()> damageAction);
  virtual void CancelFlyToGround(PunchAttack& punchAttack, std::function<void()> damageAction);
  virtual void CancelFlyToTallObject(PunchAttack& punchAttack, std::function<void()> damageAction);

 protected:
  void ChangeState(State s) {
    _state = s;
    _timer = 0;
  }
  // Whether the target is the location's hero.
  bool TargetIsHero() const;

  // The steps the brains share. StepFindTarget keeps a living target or looks for one and walks once it has one (true
  // then). WaitWithoutTarget turns a walk whose target is gone into a wait (true then). StepFirstAttack holds the
  // pause before the first blow, counting dt, and walks on once it passes delay (true then). StepCooldown waits out
  // duration in enemy time, then looks for a target again (true when it does). StepWait walks again at a living
  // target (true then) or looks for one. StepWaitInLine holds while the enemy ahead in the lane faces the same way,
  // so the lane does not bunch up behind it.
  bool StepFindTarget();
  bool WaitWithoutTarget();
  bool StepFirstAttack(float delay, float dt);
  bool StepCooldown(float duration);
  bool StepWait();
  void StepWaitInLine();
  // Frees the foot and top slots of the spot where they hold this enemy (and the in-the-air one with inAir).
  void LeaveSpotSlots(bool inAir);
  void ForgetSpot();

  mutable engine::Ref<::Enemy> _enemy;
  engine::Ref<ITarget> _target;
  float _timer = 0;
  State _state = State::FindTarget;
  float _evulateFly = 0;
  float _lifeFly = 0;

 private:
  enum class JumpWay { Up, Down };
  void StartJump(JumpWay way, PunchAttack* punchAttack);
  // spot is null when its tall object went away meanwhile.
  void CompleteJump(JumpWay way, Spot* spot);
  void CompleteCancelFly(Spot* spot);
  engine::Vec3 PunchEffectPoint(const PunchAttack& punchAttack) const;
  // Set while a spot jump (asked or running) holds Enemy.FreezeMove.
  bool _jumpFroze = false;
};

ENGINE_ENUM(AI::State, (FindTarget, 0), (Move, 1), (Charge, 2), (Attack, 3), (SuperAttack, 4), (Cooldown, 5), (Wait, 6),
            (FirstAttack, 7), (WaitLanding, 8), (Landing, 9), (RecoverAfterLanding, 10), (ChangingSide, 11),
            (Appear, 12), (Appearing, 13), (Disappear, 14), (Armor, 15), (ArmorTransition, 16), (FlyUp, 17),
            (FlyDown, 18));
