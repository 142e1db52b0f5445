#pragma once
// The no-energy and no-internet popups, and the screens that only give a composition a screen type to hold.
#include <cstdint>
#include <string>

#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui/popup.hpp"

namespace Zolt::UI {

// Opened when Play is tapped with too little energy; while the energy-for-video offer cools down it shows the time
// left. Closing answers false: the opener hides it.
class PopupNoEnergy : public PopupBackdrop<bool> {
  ENGINE_TYPE(PopupNoEnergy, PopupBackdrop<bool>, "Zolt.UI.PopupNoEnergy")

 public:
  engine::Ref<engine::Button> showAd;
  engine::Ref<engine::Button> close;
  engine::Ref<engine::GameObject> cannotUseAdRoot;
  engine::Ref<engine::Text> cannotUseAdText;

  ENGINE_FIELDS(showAd, close, cannotUseAdRoot, cannotUseAdText)

 public:
  int64_t lastSeconds = 0;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::POPUP_NO_ENERGY; }
  void InitializeScreen() override;

  // "hh:mm:ss" of the seconds left; whole days are not shown.
  static std::string RemainingText(int64_t seconds);

 protected:
  void Update() override;
};

class PopupNoInternet : public Popup<bool> {
  ENGINE_TYPE(PopupNoInternet, Popup<bool>, "Zolt.UI.PopupNoInternet")

 public:
  engine::Ref<engine::Button> ok;

  ENGINE_FIELDS(ok)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::POPUP_NO_INTERNET; }
  void InitializeScreen() override;
};

class ScreenMainStats : public Screen {
  ENGINE_TYPE(ScreenMainStats, Screen, "Zolt.UI.ScreenMainStats")
 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::META_STATS; }
  void InitializeScreen() override { screenType = ScreenType::META_STATS; }
};

class ScreenNumbers : public Screen {
  ENGINE_TYPE(ScreenNumbers, Screen, "Zolt.UI.ScreenNumbers")
 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::META_STATS; }
  void InitializeScreen() override { screenType = ScreenType::META_STATS; }
};

class ScreenEquipment : public Screen {
  ENGINE_TYPE(ScreenEquipment, Screen, "Zolt.UI.ScreenEquipment")
 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::META_INVENTORY_LIST; }
  void InitializeScreen() override { screenType = ScreenType::META_INVENTORY_LIST; }
};

class ScreenUpgrades : public Screen {
  ENGINE_TYPE(ScreenUpgrades, Screen, "Zolt.UI.ScreenUpgrades")
 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::META_UPGRADES_ROULETTE; }
  void InitializeScreen() override { screenType = ScreenType::META_UPGRADES_ROULETTE; }
};

}  // namespace Zolt::UI
