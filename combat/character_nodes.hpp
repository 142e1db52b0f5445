#pragma once
// The hero's two nodes of the level graph: LandingCharacter creates the hero at a screen-space point and drops it in;
// CharacterDeath is the event the hero's death fires, handing the dead hero on under the flow parameter "char" at
// normal speed.
#include "engine/flow/node.hpp"
#include "engine/math/math.hpp"

namespace engine {
class GameObject;
}

namespace Zolt::RuntimeFlow {

class LandingCharacter : public engine::FlowNode {
  ENGINE_TYPE(LandingCharacter, engine::FlowNode, "Zolt.RuntimeFlow.LandingCharacter")

 public:
  engine::Ref<engine::GameObject> character;
  engine::Vec2 point{0, 0};

  ENGINE_FIELDS(character, point)

  void RegisterPorts() override;

 private:
  engine::Routine Landing(engine::Flow flow);
  engine::FlowOutput* _out = nullptr;
};

class CharacterDeath : public engine::EventNode {
  ENGINE_TYPE(CharacterDeath, engine::EventNode, "Zolt.RuntimeFlow.CharacterDeath")

 public:
  void RegisterPorts() override;
  engine::Status Execute(engine::Component* agent, engine::Blackboard* bb, engine::Object* sender) override;

 private:
  engine::FlowOutput* death = nullptr;
};

}  // namespace Zolt::RuntimeFlow
