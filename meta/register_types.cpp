/*
 * Hands the menu's component types to the engine's type registry one after another: the ability,
 * superpower, quest, talent, skin, location, laboratory, locked-room, shop and offer screens, with
 * the cards, buttons and popups they are built from. When the list is done, it installs the
 * purchase grants, so one call at start readies both the types and the shop's link to the saved
 * state. It keeps no state of its own and works on the registry the caller passes in.
 */
#include "meta/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "meta/ability_cards.hpp"
#include "meta/ftue_menu.hpp"
#include "meta/laboratory.hpp"
#include "meta/offers.hpp"
#include "meta/old_screen_skins.hpp"
#include "meta/purchase_effects.hpp"
#include "meta/screen_abilities.hpp"
#include "meta/screen_laboratory.hpp"
#include "meta/screen_location_list.hpp"
#include "meta/screen_locked_room.hpp"
#include "meta/screen_polygon_control.hpp"
#include "meta/screen_quests.hpp"
#include "meta/screen_skins.hpp"
#include "meta/screen_superpowers.hpp"
#include "meta/screen_talents.hpp"
#include "meta/shop_screen.hpp"
#include "meta/skins_scrolling.hpp"
#include "meta/talent_widget.hpp"

// Each type is named by template argument, so its full class definition has to be included above.
// A new component with an ENGINE_TYPE declaration in one of these headers needs its own line here;
// nothing in this function discovers types by itself. A few types sit outside Zolt::UI and are
// written with their own qualification.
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
  r.Register<Zolt::UI::PolygonControlItem>();
  r.Register<Zolt::UI::ScreenPolygonControl>();
  r.Register<Zolt::UI::PolygonControlBtn>();
  r.Register<Zolt::UI::LocationListItem>();
  r.Register<Zolt::UI::LocationList>();
  r.Register<Zolt::UI::ScreenLocationList>();
  r.Register<FTUEMenu>();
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
  r.Register<Zolt::UI::AbilityPurchaseInfoCard>();
  r.Register<Zolt::UI::AbilityPackPurchaseInfoCard>();
  r.Register<Zolt::UI::SuperpowerPurchaseInfoCard>();
  r.Register<Zolt::UI::BundleCard>();
  r.Register<Zolt::UI::ShopScreen>();
  r.Register<Zolt::UI::BundleScreen>();
  r.Register<Zolt::UI::WidgetShopBtn>();
  r.Register<Zolt::UI::NoAdsButton>();
  r.Register<Zolt::UI::PopupNoAds>();
  r.Register<Zolt::UI::StarterPackButton>();
  r.Register<Zolt::UI::WeekendOfferButton>();
  r.Register<Zolt::UI::WeekendOfferScreen>();
  // This one is not a widget: it is a behaviour that stamps the login time in Start, so it needs
  // registering like the screens although it draws nothing.
  r.Register<Zolt::Purchasing::LastChanceWrite>();
  // the purchase service writes ownership through the saved state, which lies above it
  Zolt::Purchasing::InstallPurchaseGrants();
}
