#pragma once
// SuperPunchMeter: the charge of the selected superpower, 0 to 1, a component on the hero. Hits fill it by fixed
// amounts (more for critical hits and finishers, more with the fill booster); it drains after a pause in the
// fighting; it is frozen between waves; the super-punch button empties it. The fill animation, the drain and the
// spend run on real time, so slow motion does not slow the meter.
//
// In the superpower tutorial each step is a fixed amount, clamped so that the meter is exactly full after
// ftueNeedCountEnemy kills; further kills keep it full. The target never leaves 0..1, so the completion record
// never saves an overfilled meter.
#include "engine/core/gameobject.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

class SuperPunchMeter : public engine::Behaviour {
  ENGINE_TYPE(SuperPunchMeter, engine::Behaviour, "SuperPunchMeter")

 public:
  float criticalPunchFill = 0.15f;
  float criticalFinisherPunchFill = 0.2f;
  float secondsToFill = 2;
  engine::Ease fillEase = engine::Ease::OutCirc;
  float ftueFillPerHit = 0.2f;
  float depletePerHit = 0.2f;
  float idleToStartDeplete = 2;
  engine::Ease depleteEase = engine::Ease::InCirc;
  float depleteSpeed = 0.1f;
  engine::Ease spendEase = engine::Ease::InCirc;
  float spendDuration = 2;

  ENGINE_FIELDS(criticalPunchFill, criticalFinisherPunchFill, secondsToFill, fillEase, ftueFillPerHit, depletePerHit,
                idleToStartDeplete, depleteEase, depleteSpeed, spendEase, spendDuration)

 public:
  float fill = 0;
  float nextFill = 0;
  float idleTimer = 0;
  bool interactable = true;
  int ftueNeedCountEnemy = 4;
  int ftueDeathEnemy = 1;
  // Set by the debug options: keeps the meter full.
  static inline bool isAlwaysFill = false;

  void UpdateMeter(bool isCrit, bool isFinisher, bool isAnyDead);
  void Freeze() { interactable = false; }
  void UnFreeze() {
    interactable = true;
    idleTimer = idleToStartDeplete;
  }
  void Empty();
  void DepleteMeter();
  bool IsDraining() const { return static_cast<bool>(depleteTween); }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Fill(float by);
  void KillTweens();
  bool HasSuperpower() const;
  static bool TutorialDone();

  engine::TweenRef fillTween;
  engine::TweenRef depleteTween;
  engine::TweenRef spendTween;
};
