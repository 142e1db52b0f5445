#include "meta/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "meta/ability_cards.hpp"
#include "meta/screen_abilities.hpp"
#include "meta/screen_superpowers.hpp"

void RegisterMetaTypes(engine::TypeRegistry& r) {
  r.Register<Zolt::UI::ScreenAbilitiesDot>();
  r.Register<Zolt::UI::ScreenAbilitiesPageItem>();
  r.Register<Zolt::UI::FakeScrollItem>();
  r.Register<Zolt::UI::ScreenAbilitiesEmptyAbility>();
  r.Register<Zolt::UI::ScreenAbilitiesAbilityScrollItem>();
  r.Register<Zolt::UI::AbilityPagesScreen>();
  r.Register<Zolt::UI::ScreenAbilities>();
  r.Register<Zolt::UI::ScreenSuperpowersSuperpowerScrollItem>();
  r.Register<Zolt::UI::ScreenSuperpowers>();
}
