/*
 * Moves the menu between its main and settings compositions and lets the player switch music and
 * sound. The menu button locks the main menu's buttons before it asks the UI manager for the
 * settings page, and the page's back button unlocks them before it asks for the main composition,
 * so the two handlers work as a pair. Each toggle writes straight to the inventory's audio status,
 * which holds the setting apart from the page.
 */
#include "ui/settings_screens.hpp"

#include "engine/audio/audio.hpp"
#include "engine/log/log.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/ads_manager_new.hpp"
#include "services/shop_manager.hpp"
#include "services/ui_public_controller.hpp"
#include "ui/buttons.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

void WidgetSettingsButton::InitializeScreen() {
  screenType = ScreenType::WIDGET_SETTINGS_BTN;
  if (!btn) {
    engine::Log::Error("WidgetSettingsButton " + gameObject().Name() + ": btn is not set");
    return;
  }
  UIManager::mainMenuButtons.push_back(btn);
  // The handler keeps its own reference to the button, so it needs nothing from this screen when
  // the tap comes.
  engine::Ref<engine::Button> button = btn;
  btn->onClick.AddListener([button] {
    UIManager::LockMainMenuButtons(button.Get());
    if (UIManager::HasInstance()) UIManager::Instance()->GoToComposition(Composition::META_SETTINGS);
  });
}

// Runs after the base call in all four show and hide methods, so an animated and an instant change
// leave the same state.
void WidgetSettingsButton::Shown(bool on) {
  if (Zolt::Ads::AdsManager::HasInstance()) {
    if (on)
      Zolt::Ads::AdsManager::Instance()->hideBanner();
    else
      Zolt::Ads::AdsManager::Instance()->showBanner();
  }
  if (auto* group = pushItemCanvasGroup.Get()) {
    // The three values move together: with alpha alone at 0, the unseen item could still catch
    // taps.
    group->alpha = on ? 1 : 0;
    group->interactable = on;
    group->blocksRaycasts = on;
  }
}

// The banner and the item change once the base call returns; they do not wait for onComplete.
void WidgetSettingsButton::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  Shown(true);
}

void WidgetSettingsButton::ShowInstant() {
  Screen::ShowInstant();
  Shown(true);
}

void WidgetSettingsButton::Hide(Callback onComplete) {
  Screen::Hide(std::move(onComplete));
  Shown(false);
}

void WidgetSettingsButton::HideInstant() {
  Screen::HideInstant();
  Shown(false);
}

void WidgetSettingsScreen::InitializeScreen() {
  screenType = ScreenType::WIDGET_SETTINGS_SCREEN;
  const std::string name = gameObject().Name();
  if (_backBtn)
    _backBtn->onClick.AddListener([] {
      // Undoes the lock set by the menu button's click, even when there is no UI manager to change
      // the composition.
      UIManager::UnlockMainMenuButtons();
      if (UIManager::HasInstance()) UIManager::Instance()->GoToComposition(Composition::META_MAIN);
    });
  else
    engine::Log::Error("WidgetSettingsScreen " + name + ": _backBtn is not set");
  if (_restoreBtn) _restoreBtn->onClick.AddListener([] { ShopManager::Instance()->RestorePurchases(); });
  engine::Ref<WidgetSettingsScreen> self(this);
  if (_privacyBtn)
    _privacyBtn->onClick.AddListener([self] {
      if (self) self->GoToPrivacyPolicyUrl();
    });
  const auto& audio = Inventory::Instance()->audioStatus.Value();
  WireToggle(_musicToggle.Get(), audio.isMusicMuted, true);
  WireToggle(_soundToggle.Get(), audio.isSoundMuted, false);
  if (_musicControl) _musicControl->SetActive(true);
  if (_soundControl) _soundControl->SetActive(true);
  if (_customerText && AdsManagerNew::instance()) _customerText->text = AdsManagerNew::instance()->GetCustomer();
}

void WidgetSettingsScreen::WireToggle(SlideToggle* toggle, bool muted, bool music) {
  if (!toggle) {
    engine::Log::Error("WidgetSettingsScreen " + gameObject().Name() + (music ? ": _musicToggle" : ": _soundToggle") +
                       " is not set");
    return;
  }
  // The saved flag means muted and the switch means audible, so the value is inverted here and
  // again on each change: muted = true starts the switch off, and sliding it on stores muted =
  // false. It is set before the listener is added, so the starting position cannot trigger a save
  // or a click.
  toggle->isOn = !muted;
  // The switch slides on a click of its own button; the page owns that wiring, as it owns the switch.
  if (auto* button = toggle->GetComponent<engine::Button>()) {
    engine::Ref<SlideToggle> ref(toggle);
    button->onClick.AddListener([ref] {
      // A tap during a slide is dropped, so one slide ends before the next begins.
      if (ref && !ref->switching) ref->Switching();
    });
  }
  engine::Ref<WidgetSettingsScreen> self(this);
  toggle->onValueChanged.AddListener([self, music](bool on) {
    auto& status = Inventory::Instance()->audioStatus;
    if (music)
      status.Value().isMusicMuted = !on;
    else
      status.Value().isSoundMuted = !on;
    status.Save();
    // Only the sound needs the page; the status is saved whether or not the page still exists.
    if (self) self->PlayClickSound();
  });
}

void WidgetSettingsScreen::GoToPrivacyPolicyUrl() {
  if (UIPublicController* overlay = UIPublicController::instance())
    overlay->ShowPrivacyUI();
  else
    engine::Log::Warning("WidgetSettingsScreen: no compliance overlay to show the privacy panel");
}

void WidgetSettingsScreen::PlayClickSound() {
  // Quick flips do not stack the sound: a new click waits for none and is skipped while one is
  // playing.
  if (!engine::AudioSystem::IsSoundGroupPlaying("click")) engine::AudioSystem::PlaySound("click", 1);
}

}  // namespace Zolt::UI
