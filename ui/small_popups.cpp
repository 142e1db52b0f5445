/*
 * Runs the no-energy and no-internet popups: InitializeScreen hooks up their buttons, and Update
 * drives the energy offer. The inventory's last-use stamp plus the cooldown from the game data
 * gives the moment the offer returns; until then a countdown takes the button's place. Closing the
 * energy popup goes to the result callback if one is set, otherwise to the UI manager.
 */
#include "ui/small_popups.hpp"

#include <cstdio>

#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "engine/clock/wall_clock.hpp"
#include "engine/log/log.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

void PopupNoEnergy::InitializeScreen() {
  screenType = ScreenType::POPUP_NO_ENERGY;
  engine::Ref<PopupNoEnergy> self(this);
  if (close)
    close->onClick.AddListener([self] {
      if (!self) return;
      if (self->result)
        self->result(false);
      else if (UIManager::HasInstance())  // opened by its type, it has no opener to close it
        UIManager::Instance()->HidePopup(ScreenType::POPUP_NO_ENERGY);
    });
  else
    engine::Log::Error("PopupNoEnergy " + gameObject().Name() + ": close is not set");
  // The offer carries no action of its own in this edition.
  if (showAd) showAd->onClick.AddListener([] {});
}

std::string PopupNoEnergy::RemainingText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char buf[16];
  // 3725 seconds gives "01:02:05". The hours wrap at 24, so 90000 seconds (25 hours) gives
  // "01:00:00".
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buf;
}

void PopupNoEnergy::Update() {
  // Kept in 64 bits, as the saved stamp is, so the cooldown still ends after 2038.
  const int64_t now = engine::WallClock::UtcNowUnix();
  const auto* energy = Data::DB::Instance()->energy();
  const int64_t readyAt = Inventory::Instance()->lastEnergyAdUse + (energy ? energy->restoreAdForEnergySeconds : 0);
  const bool ready = now >= readyAt;
  if (showAd) showAd->gameObject().SetActive(ready);
  if (cannotUseAdRoot) cannotUseAdRoot->SetActive(!ready);
  // The text changes once a second at most, so further updates within the same second stop here.
  if (ready || now == lastSeconds) return;
  lastSeconds = now;
  if (cannotUseAdText) cannotUseAdText->text = RemainingText(readyAt - now);
}

void PopupNoInternet::InitializeScreen() {
  screenType = ScreenType::POPUP_NO_INTERNET;
  if (ok)
    ok->onClick.AddListener([] {
      if (UIManager::HasInstance()) UIManager::Instance()->HidePopup(ScreenType::POPUP_NO_INTERNET);
    });
  else
    engine::Log::Error("PopupNoInternet " + gameObject().Name() + ": ok is not set");
}

}  // namespace Zolt::UI
