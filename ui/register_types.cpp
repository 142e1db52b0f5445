#include "ui/register_types.hpp"

#include "ui/announcer.hpp"
#include "ui/combo_counter.hpp"
#include "ui/currency_counters.hpp"
#include "ui/enemy_detector.hpp"
#include "ui/health_bar.hpp"
#include "ui/hp_overlay.hpp"
#include "ui/low_hp_indicator.hpp"
#include "ui/notifications.hpp"
#include "ui/screen_controls.hpp"
#include "ui/screen.hpp"
#include "ui/ui_manager.hpp"
#include "ui/up_bar_counter.hpp"
#include "ui/wave_indicator.hpp"
#include "ui/widget_wave.hpp"
#include "ui/xp_bar.hpp"

void RegisterUiTypes(engine::TypeRegistry& r) {
  r.Register<Zolt::UI::Screen>();
  r.Register<PanelBase>();
  r.Register<Zolt::UI::UIManager>();
  r.Register<Zolt::UI::HPOverlay>();
  r.Register<Zolt::UI::HealthBar>();
  r.Register<UpBarCounter>();
  r.Register<ButtonSuperPunch>();
  r.Register<CurrencyCounter>();
  r.Register<CoinsCounter>();
  r.Register<KeysCounter>();
  r.Register<TokensCounter>();
  r.Register<Zolt::UI::WidgetWave>();
  r.Register<Zolt::UI::ComboCounter>();
  r.Register<Zolt::UI::Announcer>();
  r.Register<Zolt::UI::ScreenControls>();
  r.Register<ButtonDirectionControl>();
  r.Register<LowHPIndicator>();
  r.Register<Zolt::UI::EnemyDetector>();
  r.Register<Zolt::UI::WaveIndicator>();
  r.Register<Zolt::UI::XPBar>();
  r.Register<Zolt::UI::AnnouncerMoreDamage>();
  r.Register<AnnouncerLocation>();
  r.Register<AnnouncerLocationItem>();
  r.Register<Notifications>();
}
