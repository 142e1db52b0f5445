#pragma once
// The back-dash lesson against the first big thug. The spawn command puts one under the runtime while the stage is not
// done. It picks the first melee enemy that walks up on the hero's right; when that thug winds up within reach, time
// slows, the swing is held, and only the left tap is open. After the tap the controls come back, time returns to 1, and
// once the hero's back-dash has run its length the swing goes ahead. Every swing of that thug asks again; its death
// saves the stage. The controls are reached through SequenceHud, the super-punch button through Hud.
#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"

class Enemy;
class MeleeAI;
namespace Zolt::RuntimeFlow {
class Character;
}

namespace Zolt {

class FTUEBackdash : public engine::Behaviour {
  ENGINE_TYPE(FTUEBackdash, engine::Behaviour, "Zolt.FTUEBackdash")

 public:
  float durationTimeScale = 0;

  ENGINE_FIELDS(durationTimeScale)

 public:
  static constexpr const char* kOwner = "FTUE";
  static constexpr const char* kObjectName = "FTUEBackdash";

  // Called for each spawned enemy: puts the lesson under the runtime for the first big thug of a player who has not
  // had it, at most one per scene.
  static void SpawnedEnemy(const ::Enemy& enemy);

  engine::Ref<::Enemy> rightEnemy;
  engine::Ref<Zolt::RuntimeFlow::Character> character;
  engine::TweenRef timeTween;
  float timeScale = 0.2f;
  bool wasIndicationLeft = false;
  bool leftBackdashFinished = false;
  float timer = 0;
  bool needWait = false;
  bool needChangeDirection = true;

  // A tap on the controls in a direction.
  void OnAction(engine::Vec2Int direction);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool StepWait();
  void StepFirstPrompt();
  void StepSlowDown(::MeleeAI& brain);
  void StepPrompt(::MeleeAI& brain);
  void FindThug();
  void ThugDied();
  void TweenTime(float to, float duration);
  void Subscribe();
  void Unsubscribe();
  engine::TweenRef backTween_;
  bool subscribed_ = false;
};

}  // namespace Zolt
