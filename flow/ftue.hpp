#pragma once
// The first-session branch of the level graph and the first-fight tutorial.
//
// FTUE: after the landing, the very first session skips the lobby and the Play tap (input opens, the music and the
// hero's powers load, the camera leaves its lobby framing) and goes on through "FTUE"; any other session goes on
// through "Normal" or "Hard" after 0.2 s. On levels 0 and 1, until the tutorial has been finished once, it also puts
// an FTUEGame under the playfield.
//
// FTUEGame teaches the two taps: per side it picks the first enemy that walks up, points at that side once the
// hero's attack reaches it, slows time while the enemy winds up and freezes it when it strikes, until the player taps
// that side. With both tutorial enemies dead the stage flag is saved. The controls are reached through SequenceHud.
#include <limits>

#include "engine/core/gameobject.hpp"
#include "engine/flow/node.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"

class Enemy;

class Attack;

namespace Zolt::RuntimeFlow {

class FTUE : public engine::FlowNode {
  ENGINE_TYPE(FTUE, engine::FlowNode, "Zolt.RuntimeFlow.FTUE")

 public:
  float wait = 0;

  ENGINE_FIELDS(wait)

 public:
  void RegisterPorts() override;

 private:
  engine::Routine Run(engine::Flow flow);
  engine::FlowOutput* _fute = nullptr;
  engine::FlowOutput* _normal = nullptr;
  engine::FlowOutput* _hard = nullptr;
};

}  // namespace Zolt::RuntimeFlow

namespace Zolt {

class FTUEGame : public engine::Behaviour {
  ENGINE_TYPE(FTUEGame, engine::Behaviour, "Zolt.FTUEGame")

 public:
  static constexpr const char* kOwner = "FTUE";

  bool wasIndicationRight = false, wasIndicationLeft = false;
  bool rightAttackFinished = false, leftAttackFinished = false;
  bool rightFirstAttackFinished = false, leftFirstAttackFinished = false;
  engine::Ref<::Enemy> leftEnemy, rightEnemy;
  engine::TweenRef timeTween;
  float leftTimeOut = std::numeric_limits<float>::max();
  float rightTimeOut = std::numeric_limits<float>::max();
  float timeScale = 0.2f;
  float durationTimeScale = 0.3f;

  // ftuiAttackTimeOut of the shared game data.
  static float timeOut();

  // A tap on the controls in a direction.
  void OnAction(engine::Vec2Int direction);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Side {
    int direction;
    bool& wasIndication;
    bool& finished;
    bool& firstTapDone;
    engine::Ref<::Enemy>& enemy;
    float& timeOutLeft;
  };
  Side Left() { return {-1, wasIndicationLeft, leftAttackFinished, leftFirstAttackFinished, leftEnemy, leftTimeOut}; }
  Side Right() {
    return {1, wasIndicationRight, rightAttackFinished, rightFirstAttackFinished, rightEnemy, rightTimeOut};
  }
  void Tapped(Side side);
  void StepSide(Side side, ::Attack* attack);
  bool subscribed_ = false;
  // The side whose hint waits for its tap (0: none). The controls point at one side at a time, so the other side's
  // hint waits until that tap.
  int hinted_ = 0;
};

}  // namespace Zolt
