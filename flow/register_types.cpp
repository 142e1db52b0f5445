#include "flow/register_types.hpp"

#include "flow/ftue_utility.hpp"
#include "flow/location.hpp"
#include "flow/prop_group.hpp"
#include "flow/runtime.hpp"
#include "flow/tall_object.hpp"
#include "flow/world.hpp"

void RegisterFlowTypes(engine::TypeRegistry& r) {
  r.Register<Runtime>();
  r.Register<FTUEUtility>();
  r.Register<Location>();
  r.Register<World>();
  r.Register<EnvironmentPiece>();
  r.Register<TallObjectPiece>();
  r.Register<TallObject>();
  r.Register<SpotPoint>();
  r.Register<LocationMarkup>();
  r.Register<Location02Markup>();
  r.Register<Zolt::RuntimeFlow::InteractiveGroup>();
}
