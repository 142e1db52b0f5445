#pragma once
// The lobby between the hero's landing and the first wave. The normal lobby keeps the hero in its menu idle until
// Play ("Start"), then the camera leaves its lobby framing, the hero settles into its in-game idle, receives its
// powers and "Out" fires. The hard lobby takes a fighting stance, turns, waits for Play and leaves through "HardOut".
// A talent bought in the lobby leaves through "TalentOut" (TalentOut()); "StartFromTalent" brings the lobby back.
// The routines run on the flow updater; the hero stays invulnerable until the first wave.
#include "engine/flow/node.hpp"
#include "engine/routine/routine.hpp"

namespace Zolt::RuntimeFlow {

class Cutscene : public engine::FlowNode {
  ENGINE_TYPE(Cutscene, engine::FlowNode, "Zolt.RuntimeFlow.Cutscene")

 public:
  float waitFight = 1;
  float hardRotateAngle = 45;
  float hardRotateTime = 1;

  ENGINE_FIELDS(waitFight, hardRotateAngle, hardRotateTime)

 public:
  static inline bool weekendOfferWasCalled = false;

  void RegisterPorts() override;
  // Leaves the lobby for the talent cutscene: the running lobby stops and "TalentOut" fires with its flow.
  void TalentOut();
  bool IsWaitStart() const { return _isWaitStart; }

 private:
  engine::Routine Lobby(engine::Flow flow);
  engine::Routine HardLobby(engine::Flow flow);
  void Begin(engine::Routine routine);
  engine::FlowOutput* _out = nullptr;
  engine::FlowOutput* _talentOut = nullptr;
  engine::FlowOutput* _hardOut = nullptr;
  bool _isWaitStart = true;
  engine::Flow _flow;
  engine::RoutineHandle routine_;
};

}  // namespace Zolt::RuntimeFlow
