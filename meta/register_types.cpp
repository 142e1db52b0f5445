#include "meta/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "meta/screen_location_list.hpp"
#include "meta/screen_quests.hpp"
#include "meta/screen_talents.hpp"
#include "meta/talent_widget.hpp"

void RegisterMetaTypes(engine::TypeRegistry& r) {
  r.Register<Zolt::UI::ScreenQuests>();
  r.Register<Zolt::UI::TalentListItem>();
  r.Register<Zolt::UI::TalentWidget>();
  r.Register<Zolt::UI::Meta::UI::Components::TalentsLayout>();
  r.Register<Zolt::UI::ScreenTalents>();
  r.Register<Zolt::UI::LocationListItem>();
  r.Register<Zolt::UI::LocationList>();
  r.Register<Zolt::UI::ScreenLocationList>();
}
