#pragma once
// The booster box of a hard level, after the sparring lobby: the hero walks to the box (it opens on the way, at the
// latest on arrival) while the camera flies to it, the booster menu shows, and once the player leaves it through
// "no thanks" the hero walks back to the play depth, the box dissolves and the hero takes its powers with the picked
// boosters. The routine runs on the flow updater; the walk and the flights are tweens beside it.
#include "engine/core/event.hpp"
#include "engine/flow/node.hpp"
#include "engine/routine/routine.hpp"

class BoosterBox;

namespace Zolt::RuntimeFlow {

// What the sequence needs of the booster menu and the HUD; the UI answers.
struct BoosterMenuHooks {
  // The booster screen's "no thanks" was clicked (by the player, or by the screen once every card is taken).
  static engine::Event<> NoThanksClicked;
  // Hide the low-health warning over 0.1 s and stop its updates.
  static engine::Event<> LowHpHidden;
};

class BoosterSequence : public engine::FlowNode {
  ENGINE_TYPE(BoosterSequence, engine::FlowNode, "Zolt.RuntimeFlow.BoosterSequence")

 public:
  float openboxPercent = 1;
  float speedWalk = 1;
  float speedAnimationWalk = 1;
  float durationFlyCamera = 1;
  float delayAbilityScreen = 2;
  // Seconds of the camera's return, and the hero's return speed in units per second.
  float delayReturn = 2;
  float standUpTime = 0.5f;
  ENGINE_FIELDS(openboxPercent, speedWalk, speedAnimationWalk, durationFlyCamera, delayAbilityScreen, delayReturn,
                standUpTime)

 public:
  void RegisterPorts() override;

  bool BoxOpen() const { return _boxOpen; }
  bool Dismissed() const { return _dismissed; }
  bool Returned() const { return _returned; }

 private:
  engine::Routine Run(engine::Flow flow);
  // The walk's share left once the box should open; opens it at most once.
  void OpenOnTheWay(float left, float whole);
  void Open();
  engine::FlowOutput* _out = nullptr;
  engine::Ref<::BoosterBox> _box;
  bool _boxOpen = false;
  bool _dismissed = false;
  bool _returned = false;
  engine::Subscription _noThanks;
};

}  // namespace Zolt::RuntimeFlow
