#pragma once
// The main menu's settings button and the settings page. The switches read the saved audio status once, when the
// page is set up; every change is saved at once, and the audio settings follow the saved status.
#include "engine/ui/canvas.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui/buttons.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class WidgetSettingsButton : public Screen {
  ENGINE_TYPE(WidgetSettingsButton, Screen, "Zolt.UI.WidgetSettingsButton")

 public:
  engine::Ref<engine::Button> btn;
  engine::Ref<engine::CanvasGroup> pushItemCanvasGroup;

  ENGINE_FIELDS(btn, pushItemCanvasGroup)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::WIDGET_SETTINGS_BTN; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;

 private:
  // The banner goes while the button shows, and the cross-promotion item comes with it.
  void Shown(bool on);
};

class WidgetSettingsScreen : public Screen {
  ENGINE_TYPE(WidgetSettingsScreen, Screen, "Zolt.UI.WidgetSettingsScreen")

 public:
  engine::Ref<engine::Button> _restoreBtn;
  engine::Ref<engine::Button> _privacyBtn;
  engine::Ref<engine::Button> _backBtn;
  engine::Ref<engine::Text> _customerText;
  engine::Ref<engine::GameObject> _musicControl;
  engine::Ref<engine::GameObject> _soundControl;
  engine::Ref<SlideToggle> _musicToggle;
  engine::Ref<SlideToggle> _soundToggle;

  ENGINE_FIELDS(_restoreBtn, _privacyBtn, _backBtn, _customerText, _musicControl, _soundControl, _musicToggle,
                _soundToggle)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::WIDGET_SETTINGS_SCREEN; }
  void InitializeScreen() override;

  void GoToPrivacyPolicyUrl();
  void PlayClickSound();

 private:
  void WireToggle(SlideToggle* toggle, bool muted, bool music);
};

}  // namespace Zolt::UI
