#include "bootstrap.hpp"

#include "engine/scene/scene_system.hpp"

// Each game folder registers its types. Included plainly: a build cache cannot tell that a header whose absence
// was tested has since appeared, so a guarded include could leave a folder unregistered.
#include "combat/register_types.hpp"
#include "data/register_types.hpp"
#include "enemies/register_types.hpp"
#include "flow/register_types.hpp"
#include "foundation/register_types.hpp"
#include "fx/register_types.hpp"
#include "meta/register_types.hpp"
#include "powers/register_types.hpp"
#include "save/register_types.hpp"
#include "services/register_types.hpp"
#include "ui/register_types.hpp"

namespace zolt::app {

void RegisterGameTypes(engine::TypeRegistry& registry) {
  RegisterFoundationTypes(registry);
  RegisterDataTypes(registry);
  RegisterSaveTypes(registry);
  RegisterPowersTypes(registry);
  RegisterServicesTypes(registry);
  RegisterFxTypes(registry);
  RegisterCombatTypes(registry);
  RegisterFlowTypes(registry);
  RegisterEnemiesTypes(registry);
  RegisterUiTypes(registry);
  RegisterMetaTypes(registry);
}

void StopOnSceneLoadFailure(engine::Engine& eng) {
  eng.Scenes().loadFailed.Add([&eng](const std::string& name, const std::string& reason) {
    eng.Fail("loading scene '" + name + "': " + reason);
  });
}

}  // namespace zolt::app
