#include "meta/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "meta/screen_quests.hpp"

void RegisterMetaTypes(engine::TypeRegistry& r) {
  r.Register<Zolt::UI::ScreenQuests>();
}
