#include "meta/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "meta/old_screen_skins.hpp"
#include "meta/screen_skins.hpp"
#include "meta/skins_scrolling.hpp"

void RegisterMetaTypes(engine::TypeRegistry& r) {
  r.Register<Zolt::UI::NewSkinScreenItem>();
  r.Register<Zolt::UI::SkinsTab>();
  r.Register<Zolt::UI::NewScreenSkins>();
  r.Register<Zolt::UI::FakeScreenSkins>();
  r.Register<Zolt::UI::WidgetSkinsButton>();
  r.Register<Zolt::UI::NewSkinScrollingMan>();
  r.Register<OldSkinScreenItem>();
  r.Register<OldScreenSkins>();
}
