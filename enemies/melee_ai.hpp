#pragma once
// The plain melee brains: walk up to the hero, pause once before the very first attack, wind up, hit once, cool
// down, choose a target again.
//
//   FindTarget -> Move -> (once) FirstAttack -> Move -> Charge (skipped for a wind-up of 0) -> Attack -> Cooldown
//   -> FindTarget; Move -> Wait when the target is lost or another enemy blocks the way, Wait -> Move/FindTarget.
//
// ThugAI is the reference: it shows its ground mark during the wind-up, plays the hammer sounds and a hit effect.
// BanditAI and PunkAI run the same loop without marks, sounds or effects and differ in small rules (MeleeAI::Rules).
// Each can hold at the end of its wind-up for the back-dash lesson (the big thug carries PunkAI) and reports the end
// of each hit. While one winds up it forbids the hero to throw props over an x range in front of it
// (Character.SetTossForbidden, keyed by its object).
#include <optional>
#include <string>
#include <vector>

#include "data/fx_type.hpp"
#include "enemies/ai.hpp"
#include "engine/core/event.hpp"

class ThugAim;
namespace Zolt::RuntimeFlow {
class Character;
}

class MeleeAI : public AI {
  ENGINE_TYPE(MeleeAI, AI, "MeleeAI")

 public:
  float _distanceAttack = 1;      // reach of the hit, and the width of the no-throw range
  float _durationCharger = 0.2f;  // length of the wind-up in timer units; a file must give more than 0
  float _durationAttack = 0.2f;
  float _normalizeDamage = 0.5f;  // fraction of the hit at which the damage lands
  float _animateVelocity = 1;

  ENGINE_FIELDS(_distanceAttack, _durationCharger, _durationAttack, _normalizeDamage, _animateVelocity)

 public:
  bool _isAttackDone = false;
  bool _isFirstAttackDone = false;  // survives resets: the first-attack pause comes once per enemy
  // Set and cleared by the back-dash lesson: the brain holds at the end of its wind-up, its animator stopped.
  bool waitForAttack = false;
  // Raised at the end of each hit.
  engine::Event<> OnAttackEnd;

  // Progress of the wind-up (the lesson slows time near its end); 1 for a brain without a wind-up.
  float NormalizedTime() const;

  // The no-throw x range this brain holds on the hero, if any.
  std::optional<engine::Vec2> TossForbiddenRange() const { return _tossRange; }

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void OnDeath() override;
  void OnActiveRagdoll() override;

  // How a brain of the family departs from the thug's loop.
  struct Rules {
    bool arrivalNeedsFreeMove;    // arriving at the hero also needs Enemy.FreezeMove clear
    bool rangeOnHeroSideOnly;     // no-throw range [x - reach, x] or [x, x + reach] instead of [x - reach, x + reach]
    bool renewRangeInWindUp;      // the range is registered again on every wind-up step
    bool rangeWithoutWindUp;      // a hit without wind-up registers the range too
    bool walksBehindEnemyItself;  // behind another enemy it walks on its own instead of through MoveToTarget(0)
    bool showsStateAtTime;        // shows the wind-up and hit states at their time instead of cross-fading
    bool attackRunsWhileFrozen;   // under FreezeAttack the hit runs on and only its damage is skipped
    bool firstPauseOnEnemyTime;   // the first-attack pause counts enemy time instead of engine frame time
    bool rangeRemovedOnMiss;      // the range goes when the hit is made, also when it misses
    bool rangeRemovedOnRagdoll;
  };

 protected:
  explicit MeleeAI(const Rules& rules) : _rules(rules) {}
  void Update() override;

  // The thug's extras; the plain brains do nothing here.
  virtual void OnWindUpBegin() {}
  // Whether to hold at the end of the wind-up (the animator is stopped while it holds).
  bool HoldAtWindUpEnd();
  virtual void OnWindUpEnd() {}
  // Around the damage moment: before the blow is dealt, and after (hit or miss).
  virtual void OnHitMoment() {}
  virtual void OnHitMade() {}

  Zolt::RuntimeFlow::Character* Hero() const;
  void RegisterRange();
  void RemoveRange();

 private:
  void StepMove();
  void StepCharge();
  void StepAttack();
  void ShowState(const char* state, float normalizedTime);

  Rules _rules;
  std::optional<engine::Vec2> _tossRange;
  bool _animatorHeld = false;
};

class ThugAI : public MeleeAI {
  ENGINE_TYPE(ThugAI, MeleeAI, "ThugAI")

 public:
  ThugAI();

  Zolt::FX::FXType _hit = Zolt::FX::FXType::None;
  engine::Vec3 _hitOffset{0};  // in the brain's own frame
  engine::Ref<ThugAim> _aim;

  ENGINE_FIELDS(_hit, _hitOffset, _aim)

 public:
  void OnDeath() override;

 protected:
  void OnWindUpBegin() override;
  void OnWindUpEnd() override;
  void OnHitMoment() override;
  void OnHitMade() override;
};

class BanditAI : public MeleeAI {
  ENGINE_TYPE(BanditAI, MeleeAI, "BanditAI")

 public:
  BanditAI();
};

class PunkAI : public MeleeAI {
  ENGINE_TYPE(PunkAI, MeleeAI, "PunkAI")

 public:
  PunkAI();
};
