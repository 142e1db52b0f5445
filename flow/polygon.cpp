/*
 * Runs the test arena: Start resets leftover time and tint, lets a listener choose the location,
 * then starts the authored graph. Of the two graph nodes, one opens player input and fires "End"
 * once the application stops playing, and the other reloads the active scene. The time controller
 * lets keys override the engine's time scale.
 */
#include "flow/polygon.hpp"

#include <algorithm>

#include "data/db.hpp"
#include "engine/core/application.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/log/log.hpp"
#include "flow/location.hpp"
#include "flow/scene_loader.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"

namespace Zolt::Polygon {

Zolt::Data::SuperpowerItemID Runtime::Superpower() {
  // A listener can replace this local copy through the reference; the saved selection stays
  // unchanged.
  Zolt::Data::SuperpowerItemID id = ::Inventory::Instance()->selectedSuperpower.Value();
  if (::Runtime::HasInstance() && ::Runtime::IsPolygon()) SuperpowerAsked.Invoke(id);
  return id;
}

void Runtime::Start() {
  TimeManager::Instance()->Reset();
  RestoreColors(-1, engine::Curve());
  // Asked before the table lookup, so the lookup uses the location picked.
  LocationAsked.Invoke(currentLocationID);
  if (Zolt::Data::TableLocations* locations = Zolt::Data::DB::Instance()->locations();
      locations && locations->HasItem(currentLocationID))
    locationData = locations->GetItem(currentLocationID);
  if (!graphAsset) {
    engine::Log::Error("Polygon.Runtime: no arena graph is authored; the arena stays empty");
    return;
  }
  StartBehaviour();
}

}  // namespace Zolt::Polygon

void TimeController::Update() {
  // The scale stops at 0 but has no upper limit; with the default step, 30 updates of A take it
  // from 1 to about 0.7.
  if (engine::Input::GetKey(engine::KeyCode::A)) scale_ = std::max(0.0f, scale_ - difference);
  if (engine::Input::GetKey(engine::KeyCode::S)) scale_ += difference;
  if (engine::Input::GetKey(engine::KeyCode::D)) scale_ = 1;
}

void TimeController::LateUpdate() {
  // At 1 the game's own slow motions act as everywhere else.
  if (scale_ != 1) engine::Time::timeScale = scale_;
}

void PolygonFlow::RegisterPorts() {
  _end = &AddFlowOutput("End");
  AddFlowInput("In", [this](engine::Flow) { Runtime::Instance()->StartRoutine(Watch()); });
}

engine::Routine PolygonFlow::Watch() {
  Runtime::Instance()->inputEnabled = true;
  while (engine::Application::isPlaying()) co_await engine::Wait::Seconds(1);
  _end->Call(engine::Flow::New());
}

void PolygonRestart::RegisterPorts() {
  AddFlowInput("In", [](engine::Flow) { SceneLoader::Instance()->ReloadActiveScene(); });
}
