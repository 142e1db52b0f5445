/*
 * Tells the engine's type registry about the UI layer's classes, with one Register<T> call per
 * class in a single function that has no branches and keeps no state of its own. Nothing is
 * discovered automatically, so the include list and the call list have to grow together. The calls
 * carry no field lists: a class such as PopupRevive states its name, base and fields itself
 * through ENGINE_TYPE and ENGINE_FIELDS in its header. Control runs straight from the first call
 * to the last on the registry the caller passes in.
 */
#include "ui/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "ui/abilities_preview_scene.hpp"
#include "ui/announcer.hpp"
#include "ui/buttons.hpp"
#include "ui/combo_counter.hpp"
#include "ui/counter.hpp"
#include "ui/currency_counters.hpp"
#include "ui/enemy_detector.hpp"
#include "ui/health_bar.hpp"
#include "ui/hp_overlay.hpp"
#include "ui/layout.hpp"
#include "ui/low_hp_indicator.hpp"
#include "ui/main_nav_bar.hpp"
#include "ui/notifications.hpp"
#include "ui/play_widget.hpp"
#include "ui/polygon_ui_manager.hpp"
#include "ui/popup_ability.hpp"
#include "ui/popup_continue.hpp"
#include "ui/popup_countdown.hpp"
#include "ui/popup_pause.hpp"
#include "ui/popup_revive.hpp"
#include "ui/reward_flyers.hpp"
#include "ui/screen.hpp"
#include "ui/screen_booster.hpp"
#include "ui/screen_controls.hpp"
#include "ui/screen_defeat_result.hpp"
#include "ui/screen_new_skin.hpp"
#include "ui/screen_top_hud.hpp"
#include "ui/screen_win_result.hpp"
#include "ui/settings_screens.hpp"
#include "ui/sign_in.hpp"
#include "ui/small_popups.hpp"
#include "ui/tween_components.hpp"
#include "ui/tweens.hpp"
#include "ui/ui_manager.hpp"
#include "ui/up_bar_counter.hpp"
#include "ui/wave_indicator.hpp"
#include "ui/widget_progression.hpp"
#include "ui/widget_wave.hpp"
#include "ui/xp_bar.hpp"

// A new UI class needs its header among the includes above, so that the type is known here, and
// one line below. The function sits at global scope, so a class inside Zolt::UI must be written
// with its full qualification, while a bare name such as PanelBase is looked up from the global
// namespace.
void RegisterUiTypes(engine::TypeRegistry& r) {
  // Screen comes ahead of the classes built on it, for example WidgetGameOverUI further down.
  r.Register<Zolt::UI::Screen>();
  r.Register<Zolt::UI::AbilitiesPreviewScene>();
  r.Register<PanelBase>();
  r.Register<Zolt::UI::UIManager>();
  // A different class from the UIManager one line above; only the namespace tells the two apart,
  // so neither qualifier can be dropped.
  r.Register<Zolt::Polygon::UIManager>();
  r.Register<Zolt::UI::HPOverlay>();
  r.Register<Zolt::UI::HealthBar>();
  r.Register<UpBarCounter>();
  r.Register<ButtonSuperPunch>();
  r.Register<Zolt::UI::Counter>();
  r.Register<ValueCounter>();
  r.Register<Zolt::UI::RadialProgress>();
  r.Register<Zolt::UI::LinearProgress>();
  r.Register<Zolt::UI::CurrencyCounter>();
  // The coin and token counters convert to CurrencyCounter, which is how the reward flyers handle
  // both through one pointer; that shared base is registered just before them.
  r.Register<Zolt::UI::CoinsCounter>();
  r.Register<Zolt::UI::KeysCounter>();
  r.Register<Zolt::UI::TokensCounter>();
  r.Register<Zolt::UI::EnergyCounter>();
  // The ledger declares no fields with ENGINE_FIELDS: its batches exist only at run time.
  r.Register<Zolt::UI::RewardLedger>();
  r.Register<Zolt::UI::OverUIObject>();
  // The coin and token flyers add only a currency and a template to OverUIObject, the entry before
  // them. All their motion settings are fields of that base.
  r.Register<Zolt::UI::CoinOverUIObject>();
  r.Register<Zolt::UI::TokenOverUIObject>();
  r.Register<Zolt::UI::WidgetGameOverUI>();
  r.Register<ButtonScaleBehaviour>();
  r.Register<ButtonSoundBehaviour>();
  r.Register<Zolt::UI::ButtonYoyo>();
  r.Register<Zolt::UI::ButtonAdsAvailable>();
  r.Register<Zolt::UI::NotificationMark>();
  r.Register<Zolt::UI::TabToggle>();
  r.Register<Zolt::UI::LoaderNode>();
  r.Register<SlideToggle>();
  // The leading UI here is a namespace at global scope, not Zolt::UI.
  r.Register<UI::Meta::UI::Components::FadePuncher>();
  r.Register<TapCount>();
  r.Register<SafeAreaPadding>();
  r.Register<IPhoneXUIFixer>();
  r.Register<ScaleByPosition>();
  r.Register<PagedSlideScroller>();
  r.Register<OldSlideScroller>();
  r.Register<SlideScroller>();
  r.Register<OldSlideScrollerButton>();
  r.Register<SlideScrollerButton>();
  r.Register<Zolt::UI::WidgetWave>();
  r.Register<Zolt::UI::ComboCounter>();
  r.Register<Zolt::UI::Announcer>();
  r.Register<Zolt::UI::PlayWidget>();
  r.Register<Zolt::UI::WidgetLevel>();
  r.Register<Zolt::UI::PopupPause>();
  r.Register<Zolt::UI::PausePopupAbilityItem>();
  r.Register<Zolt::UI::PopupCountdown>();
  // Its direct base, the template instance PopupBackdrop<bool>, has no line of its own in this
  // list.
  r.Register<Zolt::UI::PopupRevive>();
  r.Register<Zolt::UI::PopupContinue>();
  r.Register<Zolt::UI::ScreenTopHUD>();
  r.Register<Zolt::UI::WidgetProgression>();
  r.Register<Zolt::UI::WidgetProgressionLevel>();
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
  r.Register<Zolt::UI::ScreenWinResult>();
  r.Register<ScreenNewSkin>();
  r.Register<Zolt::UI::ScreenDefeatResult>();
  r.Register<BoosterLevel>();
  r.Register<Zolt::UI::ScreenBooster>();
  r.Register<Zolt::UI::SecretItem>();
  r.Register<Zolt::UI::PopupAbility>();
  r.Register<Zolt::UI::MainNavBar>();
  r.Register<Zolt::UI::MainNavBarBtn>();
  r.Register<Zolt::UI::MainNavBarBtnSuperpowers>();
  r.Register<Zolt::UI::MainNavBarBtnAbilities>();
  r.Register<Zolt::UI::MainNavBarBtnSkins>();
  r.Register<Zolt::UI::MainNavBarBtnHeroBase>();
  r.Register<Zolt::UI::MainNavBarBtnShop>();
  r.Register<Zolt::UI::ScreenNavigation>();
  r.Register<Zolt::UI::WidgetSettingsButton>();
  r.Register<Zolt::UI::WidgetSettingsScreen>();
  r.Register<Zolt::UI::PopupNoEnergy>();
  r.Register<Zolt::UI::PopupNoInternet>();
  r.Register<Zolt::UI::ScreenMainStats>();
  r.Register<Zolt::UI::ScreenNumbers>();
  r.Register<Zolt::UI::ScreenEquipment>();
  r.Register<Zolt::UI::ScreenUpgrades>();
  // These are the tween classes of Zolt::Tweens. The reward flyers do not use them: they build
  // their motion in code with the engine::tw functions.
  r.Register<Zolt::Tweens::TweenBase>();
  r.Register<Zolt::Tweens::TweenGroup>();
  r.Register<Zolt::Tweens::TweenGroupComposite>();
  r.Register<Zolt::Tweens::TweenAnimationClip>();
  r.Register<Zolt::Tweens::TweenPosition>();
  r.Register<Zolt::Tweens::TweenCanvasGroup>();
  r.Register<Zolt::Tweens::TweenColor>();
  r.Register<Zolt::Tweens::TweenFov>();
  r.Register<Zolt::Tweens::TweenPositionGlobal>();
  r.Register<Zolt::Tweens::TweenRectTransformPosition>();
  r.Register<Zolt::Tweens::TweenRectTransformSize>();
  r.Register<Zolt::Tweens::TweenRotation>();
  r.Register<Zolt::Tweens::TweenRotationEulers>();
  r.Register<Zolt::Tweens::TweenScale>();
  r.Register<Zolt::Tweens::TweenShader>();
  r.Register<Zolt::Tweens::TweenShaderColor>();
  r.Register<Zolt::Tweens::TweenShaderFloat>();
  r.Register<Zolt::Tweens::TweenSpriteAnimation>();
  r.Register<Zolt::Tweens::TweenUiPosition>();
  r.Register<SignConfig>();
  r.Register<SignController>();
  r.Register<SignItem>();
  r.Register<ScreenSign>();
  r.Register<WidgetSignBtn>();
}
