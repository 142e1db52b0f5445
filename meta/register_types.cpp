#include "meta/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "meta/ability_cards.hpp"
#include "meta/laboratory.hpp"
#include "meta/old_screen_skins.hpp"
#include "meta/screen_abilities.hpp"
#include "meta/screen_laboratory.hpp"
#include "meta/screen_location_list.hpp"
#include "meta/screen_locked_room.hpp"
#include "meta/screen_quests.hpp"
#include "meta/screen_skins.hpp"
#include "meta/screen_superpowers.hpp"
#include "meta/screen_talents.hpp"
#include "meta/skins_scrolling.hpp"
#include "meta/talent_widget.hpp"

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
  r.Register<Zolt::UI::ScreenQuests>();
  r.Register<Zolt::UI::TalentListItem>();
  r.Register<Zolt::UI::TalentWidget>();
  r.Register<Zolt::UI::Meta::UI::Components::TalentsLayout>();
  r.Register<Zolt::UI::ScreenTalents>();
  r.Register<Zolt::UI::LocationListItem>();
  r.Register<Zolt::UI::LocationList>();
  r.Register<Zolt::UI::ScreenLocationList>();
  r.Register<Zolt::UI::NewSkinScreenItem>();
  r.Register<Zolt::UI::SkinsTab>();
  r.Register<Zolt::UI::NewScreenSkins>();
  r.Register<Zolt::UI::FakeScreenSkins>();
  r.Register<Zolt::UI::WidgetSkinsButton>();
  r.Register<Zolt::UI::NewSkinScrollingMan>();
  r.Register<OldSkinScreenItem>();
  r.Register<OldScreenSkins>();
  r.Register<Zolt::UI::LaboratoryItem>();
  r.Register<Zolt::UI::Laboratory3DClickable>();
  r.Register<Zolt::UI::Laboratory>();
  r.Register<Zolt::UI::LaboratoryButtonItem>();
  r.Register<Zolt::UI::LaboratoryUnlockItem>();
  r.Register<Zolt::UI::LaboratoryUpgradeItem>();
  r.Register<Zolt::UI::LaboratoryRewardItem>();
  r.Register<Zolt::UI::WidgetLaboratoryRewardsBar>();
  r.Register<Zolt::UI::WidgetLaboratoryLevelProgressBar>();
  r.Register<Zolt::UI::ScreenLaboratory>();
  r.Register<Zolt::UI::WidgetLaboratoryGetTokensButton>();
  r.Register<Zolt::UI::WidgetLaboratoryItemDescriptionPopup>();
  r.Register<Zolt::UI::LockItem>();
  r.Register<Zolt::UI::ScreenLockedRoom>();
}
