#pragma once
// The two nodes that end a level. DeathSequence runs on the hero's death: it pauses the graph, offers a revive for a
// rewarded video at most once per level and never in the first session, and either revives the hero after a 3-2-1
// countdown or shows the defeat composition and fires "Out". ResultSequence closes every level, won or lost: the
// boosters are spent, the time scales reset, the completion written (the same level after a defeat, the next after a
// win, nothing on ability levels), the win composition shown after a win, and the graph shut down.
// Their routines run on the Runtime, not on the flow updater, which the result destroys.
#include "engine/flow/node.hpp"

namespace Zolt::RuntimeFlow {

class DeathSequence : public engine::FlowNode {
  ENGINE_TYPE(DeathSequence, engine::FlowNode, "Zolt.RuntimeFlow.DeathSequence")

 public:
  // Real-time seconds between the death and the decision.
  float pause = 1;

  ENGINE_FIELDS(pause)

 public:
  void RegisterPorts() override;

 private:
  engine::Routine Death(engine::Flow flow);
  void OfferRevive(engine::Flow flow);
  void OnReviveAnswer(bool needRevive, engine::Flow flow);
  engine::FlowOutput* _out = nullptr;
};

class ResultSequence : public engine::FlowNode {
  ENGINE_TYPE(ResultSequence, engine::FlowNode, "Zolt.RuntimeFlow.ResultSequence")

 public:
  // An ability level's completion is written by the sequence that hands out its boxes. A graph that ends such a
  // level here instead sets this, or the player would replay the level for ever.
  bool completesAbilityLevels = false;
  ENGINE_FIELDS(completesAbilityLevels)

  void RegisterPorts() override;

 private:
  engine::Routine Result();
};

}  // namespace Zolt::RuntimeFlow
