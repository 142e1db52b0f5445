#pragma once
// The bandits' leader, a boss: walks up to the hero and runs its list of attacks one after another, from the first
// again after the last. Each attack has its own wind-up and attack animation and times, hit moments with a damage
// multiplier, timed effects, an optional ground warning with a no-throw range, an optional camera shake and a rest.
//
//   FindTarget -> Move -> Charge -> Attack -> Cooldown -> FindTarget; Move -> Wait when the target is lost or an enemy
//   is in the way, Wait -> FindTarget or Move.
//
// One small object per state does the state's entry when made, its frame work in Behaviour and its exit in OnDisable;
// a change makes the new object (entry) before the old one's exit, so a new Cooldown reads the attack just made
// before the Attack's exit moves the cycle on. Every exit from an Attack moves it on, also a broken-off one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/fx_type.hpp"
#include "enemies/ai.hpp"
#include "enemies/held_fx.hpp"
#include "engine/routine/routine.hpp"
#include "fx/shake.hpp"

class ThugAim;

class Boss_BanditsLeader_AI : public AI {
  ENGINE_TYPE(Boss_BanditsLeader_AI, AI, "Boss_BanditsLeader_AI")

 public:
  // One timed effect of an attack.
  struct FXPlay {
    Zolt::FX::FXType type = Zolt::FX::FXType::None;
    engine::Ref<engine::Transform> root;
    engine::Vec3 positionOffset{0};
    float normalizedTime = 0;
    float lifetime = 1;  // seconds of engine-scaled time before it goes back to the pool
    std::optional<HeldFx> instance;
    ENGINE_STRUCT_FIELDS(type, root, positionOffset, normalizedTime, lifetime)
  };

  struct Attack {
    float attackDistance = 0;  // reach, and the warning's length and the no-throw range's width
    std::string attackStateName = "Punch0";
    std::string chargeStateName = "ChargePunch0";
    float chargeDuration = 1;  // seconds of attack time
    float attackDuration = 1;
    float damageMul = 1;
    std::vector<float> damageOffsets;  // hit moments, taken in list order
    std::vector<bool> damageFlags;
    std::vector<FXPlay> effects;
    float cooldown = 1;  // seconds of attack time
    bool hasArea = false;
    bool doShake = false;
    Shake shake;
    ENGINE_STRUCT_FIELDS(attackDistance, attackStateName, chargeStateName, chargeDuration, attackDuration, damageMul,
                         damageOffsets, effects, cooldown, hasArea, doShake, shake)
  };

  std::vector<Attack> attacks;
  engine::Ref<ThugAim> aim;

  ENGINE_FIELDS(attacks, aim)

 public:
  static constexpr float ZScaleDivider = 3;

  class StateBase {
   public:
    explicit StateBase(Boss_BanditsLeader_AI& brain) : data(&brain) {}
    virtual ~StateBase() = default;
    virtual void Behaviour() {}
    // The exit; runs once however often it is asked for.
    void Exit() {
      if (exited) return;
      exited = true;
      OnDisable();
    }
    virtual void OnDeath() {}
    Boss_BanditsLeader_AI* data;
    bool destroyed = false;
    bool exited = false;

   protected:
    virtual void OnDisable() {}
    engine::Transform& transform() const { return data->transform(); }
  };

  std::function<void()> onDeath;
  std::unique_ptr<StateBase> currentState;
  int currentAttack = 0;
  std::vector<HeldFx> swingsFX;
  engine::RoutineHandle hpBarTreck;

  State state() const { return _state; }
  void ChangeState(State newState);
  void RemoveToss();
  void DestroySwing();
  std::optional<engine::Vec2> TossForbiddenRange() const { return _tossRange; }

  void CheckAuthoredValues(std::vector<std::string>& problems) const override;
  void ResetState() override;
  void OnSetup() override;
  void OnDeath() override;
  void OnActiveRagdoll() override;
  void OnDeactiveRagdoll() override;
  void OnFly() override;

 protected:
  void Update() override;

 private:
  friend class BanditsLeaderStates;
  void StartHpBarFollow();
  void StopHpBarFollow();
  void SetToss(float attackDistance);
  void ReplaceState(std::unique_ptr<StateBase> next);
  std::optional<engine::Vec2> _tossRange;
  // Objects replaced during a frame step live until the step is over.
  std::vector<std::unique_ptr<StateBase>> _retired;
};
