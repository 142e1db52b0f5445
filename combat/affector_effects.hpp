#pragma once
// The status effects. Fire is the only one that works on the hero; acid, slowing and stun work on enemies only.
//   AffectorFire   damage ticks every _delay (plus one frame) until its time runs out, its target dies, the arcade
//                  sequence starts or the level ends; a repeated fire restarts the time left
//   AffectorAcid   the same ticks with the acid ability's delay; ends with its target or its time
//   AffectorSpeed  slows the enemy's own time and its attacks; a repeated slowing restarts the countdown
//   AffectorStun   freezes the enemy; a repeated stun changes nothing
#include <vector>

#include "combat/affector.hpp"
#include "engine/fx/particle_system.hpp"
#include "fx/fx_item.hpp"

class AbilityDotAcid;
class Enemy;
class Modifier;

namespace Zolt::RuntimeFlow {

// Shared by the damage-over-time effects: the flame or acid particles and the tick clock.
class AffectorDot : public Affector, public IAttacker {
  ENGINE_TYPE(AffectorDot, Affector, "Zolt.RuntimeFlow.AffectorDot")

 public:
  engine::Ref<engine::ParticleSystem> _fx;

  ENGINE_FIELDS(_fx)

 public:
  engine::Transform& transform() const override { return Component::transform(); }
  float TimeLeft() const { return _duration; }

 protected:
  // Parents the effect to the target's Body bone (no parent without one) and switches the particles on.
  void AttachToBody(IDamageable& target);
  void SetEmission(bool on);
  // One frame of dt seconds: a tick once the timer has reached delay, then the countdown.
  void StepTicks(float dt, float delay, float damage);
  void Finish();

  float _duration = 0;
  float _timer = 0;
};

class AffectorFire : public AffectorDot {
  ENGINE_TYPE(AffectorFire, AffectorDot, "Zolt.RuntimeFlow.AffectorFire")

 public:
  AffectorFire() { _duration = 5; }

  float _delay = 0.5f;
  float _damage = 20;

  ENGINE_FIELDS(_duration, _delay, _damage)

 public:
  float Duration() const { return _duration; }
  void SetDuration(float v) { _duration = v; }
  float Delay() const { return _delay; }
  void SetDelay(float v) { _delay = v; }
  float Damage() const { return _damage; }
  void SetDamage(float v) { _damage = v; }

  void Affect(IDamageable& target) override;
  bool Stack(const Affector& tmpl) override;

 protected:
  void Update() override;
};

class AffectorAcid : public AffectorDot {
  ENGINE_TYPE(AffectorAcid, AffectorDot, "Zolt.RuntimeFlow.AffectorAcid")

 public:
  engine::Ref<AbilityDotAcid> data;
  float damage = 0;

  // Takes the ability's delay and the damage per tick; the time left becomes the ability's full duration.
  void Init(AbilityDotAcid& ability, float damagePerTick);

  void Affect(IDamageable& target) override;
  bool Stack(const Affector& tmpl) override;

 protected:
  void Update() override;
};

class AffectorSpeed : public Affector {
  ENGINE_TYPE(AffectorSpeed, Affector, "Zolt.RuntimeFlow.AffectorSpeed")

 public:
  float duration = 5;
  std::vector<FXSpawnInfo> fxes;
  float transitionDuration = 0.4f;
  float overallSpeed = 0.5f;  // the enemy's time factor while slowed
  float attackSpeed = 0.5f;   // the resulting attack speed factor

  ENGINE_FIELDS(duration, fxes, transitionDuration, overallSpeed, attackSpeed)

 public:
  float TimeLeft() const { return time; }
  Modifier* AttackSpeedModifier() const { return attackSpeedModifier.get(); }

  void Affect(IDamageable& target) override;
  bool Stack(const Affector& tmpl) override;
  void OnRemove(IDamageable& target) override;

 protected:
  void Update() override;

 private:
  engine::Ref<Enemy> target;
  std::shared_ptr<Modifier> attackSpeedModifier;
  std::vector<engine::Ref<Zolt::FX::FXItem>> fxItems;
  std::vector<uint64_t> fxActivations;
  float time = 0;
};

class AffectorStun : public Affector, public IAttacker {
  ENGINE_TYPE(AffectorStun, Affector, "Zolt.RuntimeFlow.AffectorStun")

 public:
  float _duration = 5;
  std::vector<FXSpawnInfo> fxes;
  float _transitionDuration = 0.4f;

  ENGINE_FIELDS(_duration, fxes, _transitionDuration)

 public:
  engine::Transform& transform() const override { return Component::transform(); }
  float Duration() const { return _duration; }
  void SetDuration(float v) { _duration = v; }

  void Affect(IDamageable& target) override;
  void OnRemove(IDamageable& target) override;

 protected:
  void Update() override;

 private:
  engine::Ref<Enemy> _stunned;
  std::vector<engine::Ref<Zolt::FX::FXItem>> _fxItems;
  std::vector<uint64_t> _fxActivations;
};

// Plays each entry on its bone of the enemy's ragdoll (the enemy's own transform without that bone).
void PlayOnBones(Enemy& enemy, const std::vector<FXSpawnInfo>& fxes, std::vector<engine::Ref<Zolt::FX::FXItem>>& items,
                 std::vector<uint64_t>& activations);
// Hands each still-held item back to the effect pool once.
void ReturnItems(std::vector<engine::Ref<Zolt::FX::FXItem>>& items, std::vector<uint64_t>& activations);

}  // namespace Zolt::RuntimeFlow
