/*
 * Brings the hero into a level and reports his death, both as nodes of the level's flow graph. A
 * signal on the In port starts a routine that spreads creation, landing effect and camera shake
 * over time, while the death event resets the time scale and calls its output at once.
 */
#include "combat/character_nodes.hpp"

#include "combat/character.hpp"
#include "combat/combat_fx.hpp"
#include "engine/core/time.hpp"
#include "engine/flow/graph.hpp"
#include "flow/location.hpp"
#include "foundation/time_manager.hpp"

namespace Zolt::RuntimeFlow {

void LandingCharacter::RegisterPorts() {
  _out = &AddFlowOutput("Out");
  AddFlowInput("In", [this](engine::Flow f) { StartRoutine(Landing(f)); });
}

engine::Routine LandingCharacter::Landing(engine::Flow flow) {
  auto* loc = dynamic_cast<::Location*>(&graph());
  // Without a Location as graph, or without a prefab, nothing is created.
  if (!loc || !character) co_return;
  const engine::Vec3 at = loc->Space().FromSpace(point);
  if (Character* hero = loc->CreateCharacter(*character, at)) hero->Health().SetToMaximum();
  co_await engine::Wait::Seconds(0.05f);
  CombatFx::Play(FX::FXType::HeroLanding, at, engine::math::Identity());
  co_await engine::Wait::Seconds(0.3f);
  CombatFx::Shake(2, 1);
}

void CharacterDeath::RegisterPorts() { death = &AddFlowOutput("Death"); }

engine::Status CharacterDeath::Execute(engine::Component*, engine::Blackboard*, engine::Object* sender) {
  // Whatever slow motion ran, the death sequence plays at normal speed.
  TimeManager::Instance()->SetTimeScale(this, 1);
  engine::Time::timeScale = 1;
  engine::Flow flow = engine::Flow::New();
  // A sender that is not a Character is handed on as a null pointer.
  flow.WriteParameter<Character*>("char", dynamic_cast<Character*>(sender));
  death->Call(flow);
  return engine::Status::Success;
}

}  // namespace Zolt::RuntimeFlow
