/*
 * Registers the flow's behaviours, graph nodes and services with the engine's type registry, one
 * Register call per type. The function keeps no state of its own and only writes to the registry
 * it is given.
 */
#include "flow/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "flow/ability_sequence.hpp"
#include "flow/booster_box.hpp"
#include "flow/booster_sequence.hpp"
#include "flow/cutscene.hpp"
#include "flow/death_sequence.hpp"
#include "flow/ftue.hpp"
#include "flow/ftue_backdash.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/graph_wave_nodes.hpp"
#include "flow/hard_level_cutscene.hpp"
#include "flow/launch_location.hpp"
#include "flow/loading_screen.hpp"
#include "flow/location.hpp"
#include "flow/location_announcer.hpp"
#include "flow/polygon.hpp"
#include "flow/progression_flow.hpp"
#include "flow/prop_group.hpp"
#include "flow/runtime.hpp"
#include "flow/scene_loader.hpp"
#include "flow/spawn_character.hpp"
#include "flow/tall_object.hpp"
#include "flow/utility_nodes.hpp"
#include "flow/world.hpp"

// A new flow type needs its header included above and its own line here. The types sit in several
// namespaces, so each is written with its full qualification as seen from global scope.
void RegisterFlowTypes(engine::TypeRegistry& r) {
  r.Register<Runtime>();
  // A different class from the global Runtime one line up; both need their own registration.
  r.Register<Zolt::Polygon::Runtime>();
  r.Register<PolygonFlow>();
  r.Register<PolygonRestart>();
  r.Register<TimeController>();
  r.Register<FTUEUtility>();
  r.Register<Location>();
  // This is the global World class, which code inside Zolt::RuntimeFlow reaches as ::World.
  r.Register<World>();
  r.Register<EnvironmentPiece>();
  r.Register<TallObjectPiece>();
  r.Register<TallObject>();
  r.Register<SpotPoint>();
  r.Register<LocationMarkup>();
  r.Register<Location02Markup>();
  // The group's authored templates and three layouts are the fields it declares for serialization;
  // its live slots are not among them.
  r.Register<Zolt::RuntimeFlow::InteractiveGroup>();
  r.Register<Zolt::RuntimeFlow::Play>();
  r.Register<Zolt::RuntimeFlow::DeathSequence>();
  r.Register<Zolt::RuntimeFlow::ResultSequence>();
  r.Register<Zolt::RuntimeFlow::Announcer>();
  r.Register<Zolt::RuntimeFlow::FTUE>();
  r.Register<Zolt::RuntimeFlow::Cutscene>();
  r.Register<Zolt::FTUEGame>();
  r.Register<Zolt::FTUEBackdash>();
  r.Register<Zolt::RuntimeFlow::LaunchLocation>();
  // A graph node: it creates its In and Out ports in RegisterPorts, and a flow entering In starts
  // the hero's spawn.
  r.Register<Zolt::RuntimeFlow::SpawnCharacter>();
  r.Register<Zolt::RuntimeFlow::ProgressionFlow>();
  r.Register<Zolt::RuntimeFlow::BrunchLaunch>();
  r.Register<Zolt::RuntimeFlow::SwitchIntCustom>();
  r.Register<Zolt::RuntimeFlow::GoToComposition>();
  r.Register<Zolt::RuntimeFlow::BeginWave>();
  r.Register<Zolt::RuntimeFlow::SpawnGroupEnemy>();
  r.Register<Zolt::RuntimeFlow::Wait>();
  r.Register<Zolt::RuntimeFlow::Modificator>();
  r.Register<Zolt::RuntimeFlow::LayersOverride>();
  r.Register<Zolt::RuntimeFlow::EndWave>();
  r.Register<Zolt::RuntimeFlow::HardLevelCutscene>();
  r.Register<Zolt::RuntimeFlow::TalentCutscene>();
  r.Register<Zolt::RuntimeFlow::BoosterSequence>();
  r.Register<Zolt::RuntimeFlow::AbilitySequence>();
  r.Register<Arcade>();
  r.Register<LocationResolver>();
  r.Register<BoosterBox>();
  // SceneLoader is a singleton that keeps its object across scene loads, unlike the level's own
  // Runtime.
  r.Register<SceneLoader>();
  r.Register<Zolt::Loading::LoadingScreen>();
  r.Register<Zolt::Loading::PreLoadingSceen>();
  r.Register<MainMenu>();
}
