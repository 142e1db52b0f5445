#pragma once
// The deep freeze: the hero stands still facing right while two freeze rays sweep outward along its lanes, one to
// each side, stunning every enemy they pass, tinting it cold and covering it with ice. After a pause the hero claps
// and two clap waves sweep outward again: every enemy frozen by this use that a wave passes takes five punches'
// worth, loses its ice and tint and is knocked away.
//
// The clap waves outlive the copy (they run on after its removal), so what a use needs is kept apart from it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/affector_effects.hpp"
#include "data/fx_type.hpp"
#include "data/neighbour_types.hpp"
#include "engine/math/math.hpp"
#include "fx/fx_item.hpp"
#include "fx/shake.hpp"
#include "powers/superpower.hpp"

class Enemy;

// One use of the deep freeze: its settings as authored on the copy, the enemies it froze with their ice effects,
// and the sweeps still running.
struct DeepFreezeUse {
  struct Ice {
    engine::Ref<Zolt::FX::FXItem> item;
    uint64_t activation = 0;
  };
  struct Frozen {
    engine::Ref<Enemy> enemy;
    std::vector<Ice> ice;
    // Its ice and tint are gone: a clap wave passed it, or it died, or the use ended.
    bool released = false;
  };

  engine::Ref<Zolt::RuntimeFlow::Character> hero;
  float effectDistance = 20, coldRaySpeed = 20, clapWaveSpeed = 20, clapDamageMultiplier = 5, physicForce = 100;
  bool useFrozenSaturation = true;
  float frozenSaturation = 0.2f, frozenModR = -0.31f, frozenModG = 0, frozenModB = 0.31f, tintTime = 1;
  bool useBlinking = false;
  float targetBlinkBlend = 0.8f, blinkTweenTime = 0.25f, blinkingSpeed = 16;
  engine::Color color1{1, 1, 1, 1}, color2{0, 1, 1, 1};
  Zolt::FX::FXType iceFx = Zolt::FX::FXType::None, destructionFx = Zolt::FX::FXType::None;
  std::vector<BoneType> bones;
  engine::Ref<Zolt::RuntimeFlow::AffectorStun> affector;

  // The enemies frozen during this use, in freeze order: the record of whom the clap may hit.
  std::vector<Frozen> iceOnEnemies;
  int runningSweeps = 0;
  // The copy is gone; the use ends once its last sweep has.
  bool removed = false;
  engine::Ref<Zolt::FX::FXItem> clapWave;
  uint64_t clapWaveActivation = 0;

  Frozen* Find(const Enemy* enemy);
  // Stun, cold tint, blinking and ice on the bones; a second freeze replaces the enemy's ice list.
  void Freeze(Enemy& enemy);
  // Returns the enemy's ice to the pool and fades its tint and blinking back.
  void Release(Frozen& frozen);
  bool Ended() const { return removed && runningSweeps == 0; }
};

class AbilityDeepFreeze : public Superpower {
  ENGINE_TYPE(AbilityDeepFreeze, Superpower, "AbilityDeepFreeze")

 public:
  engine::Vec3 _coldRayOffset{0};
  Zolt::FX::FXType _coldRayFx = Zolt::FX::FXType::None;
  Zolt::FX::FXType _deepFreezeEndClapFx = Zolt::FX::FXType::None;
  Zolt::FX::FXType _iceOnEnemiesFx = Zolt::FX::FXType::None;
  Zolt::FX::FXType _enemyDestructionFx = Zolt::FX::FXType::None;
  std::vector<BoneType> bonesToFreeze;
  float _frozenSaturation = 0.2f;
  float _frozenModR = -0.31f;
  float _frozenModG = 0;
  float _frozenModB = 0.31f;
  float _coldTintChangeTime = 1;
  bool useFrozenSaturation = true;
  float _targetBlinkBlend = 0.8f;
  float _blinkTweenTime = 0.25f;
  engine::Color _color1{1, 1, 1, 1};
  engine::Color _color2{0, 1, 1, 1};
  float _blinkingSpeed = 16;
  bool useBlinking = false;
  std::string _freezeEnemiesStartAnimationName = "DeepFreezeStart";
  std::string _freezeEnemiesLoopAnimationName = "DeepFreezeLoop";
  std::string _clapAnimationName = "DeepFreezeClap";
  float _timeBeforeFreezeRayVfx = 0.5f;
  float _freezeLoopAnimTime = 2;
  float _clapAnimTime = 1;
  float _clapWaveTime = 0.33f;
  // Its own duration is how long a frozen enemy stays frozen.
  engine::Ref<Zolt::RuntimeFlow::AffectorStun> _affector;
  float _effectDistance = 20;
  float _coldRayEffectSpeed = 20;
  float _clapWaveEffectSpeed = 20;
  float _clapWaveDamageMultiplier = 5;
  float _physicForce = 100;
  ::Shake shake;

  ENGINE_FIELDS(_coldRayOffset, _coldRayFx, _deepFreezeEndClapFx, _iceOnEnemiesFx, _enemyDestructionFx, bonesToFreeze,
                _frozenSaturation, _frozenModR, _frozenModG, _frozenModB, _coldTintChangeTime, useFrozenSaturation,
                _targetBlinkBlend, _blinkTweenTime, _color1, _color2, _blinkingSpeed, useBlinking,
                _freezeEnemiesStartAnimationName, _freezeEnemiesLoopAnimationName, _clapAnimationName,
                _timeBeforeFreezeRayVfx, _freezeLoopAnimTime, _clapAnimTime, _clapWaveTime, _affector, _effectDistance,
                _coldRayEffectSpeed, _clapWaveEffectSpeed, _clapWaveDamageMultiplier, _physicForce, shake)

 public:
  AbilityDeepFreeze() { abilityID = Zolt::Data::AbilityItemID::DEEP_FREEZE; }

  void OnAdd(Character& hero, bool playAddFx) override;
  void OnRemove(Character& hero) override;

  // The steps of the sequence.
  void StartSequence();
  void StartFreezeRayVfx();
  void PlayClapAnim();
  void StartClapVfx();
  void OnEnd();

  // One sweep per side; direction is world left or right. A sweep's front runs from origin at speed to the effect
  // distance; take answers whether it took an enemy the front has passed (one it leaves is tried again next frame).
  static engine::Routine Sweep(std::shared_ptr<DeepFreezeUse> use, engine::Vec3 origin, engine::Vec3 direction,
                               float speed, std::function<bool(Enemy&, int side)> take);
  static engine::Routine FreezeEnemies(std::shared_ptr<DeepFreezeUse> use, engine::Vec3 origin, engine::Vec3 direction);
  static engine::Routine DamageEnemies(std::shared_ptr<DeepFreezeUse> use, engine::Vec3 origin, engine::Vec3 direction);
  // Until the use ends: releases the ice and tint of frozen enemies that die, then of every one still frozen.
  static engine::Routine KeepIce(std::shared_ptr<DeepFreezeUse> use);

  std::shared_ptr<DeepFreezeUse> use;
  engine::Ref<Zolt::FX::FXItem> _coldRayFxLeftInst, _coldRayFxRightInst, _clapWaveFxInst;
  uint64_t leftActivation = 0, rightActivation = 0;
};
