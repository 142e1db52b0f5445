#include "meta/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "meta/laboratory.hpp"
#include "meta/screen_laboratory.hpp"
#include "meta/screen_locked_room.hpp"

void RegisterMetaTypes(engine::TypeRegistry& r) {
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
