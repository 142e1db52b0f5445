#include "ui/screen_top_hud.hpp"

#include "combat/character.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/popup_pause.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

void ScreenTopHUD::InitializeScreen() {
  screenType = ScreenType::GAME_TOP_HUD;
  if (!pauseButton) {
    engine::Log::Error("ScreenTopHUD " + gameObject().Name() + ": pauseButton is not set");
    return;
  }
  if (::Inventory::Instance()->ftueState.Value() == ::Inventory::FTUEState::FIRST_SESSION) {
    pauseButton->gameObject().SetActive(false);
    return;
  }
  engine::Ref<ScreenTopHUD> self(this);
  pauseButton->onClick.AddListener([self] {
    if (self) self->OnPause();
  });
}

void ScreenTopHUD::OnPause() {
  Location* location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
  RuntimeFlow::Character* hero = location ? location->Character() : nullptr;
  if (!hero || hero->IsDead()) return;
  auto* manager = UIManager::Instance();
  if (!manager->inputAllowed) return;
  if (auto* ads = AdsManagerNew::instance()) ads->NowShowInterstitial("game_sz");
  manager->ShowPopup<PopupPause, bool>({});
}

}  // namespace Zolt::UI
