/*
 * Fades screens in and out and opens or closes the feed ad along with them. A request passes
 * through Show or Hide, which drop it, postpone it or hand it to BeginShow or BeginHide; these
 * raise a process flag, start the fade and leave the rest to a finish step that sets the shown
 * state and clears the flag. The instant variants use neither flags nor fade. Panels switch at
 * once and ask the UI manager before they close the ad.
 */
#include "ui/screen.hpp"

#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "services/origin_ads_rect.hpp"
#include "ui/buttons.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

bool Screen::IsFeedAdType(Zolt::UI::ScreenType type) {
  using T = Zolt::UI::ScreenType;
  return type == T::POPUP_PAUSE || type == T::SCREEN_WIN_RESULT || type == T::SCREEN_DEFEAT_RESULT ||
         type == T::WIDGET_SETTINGS_SCREEN;
}

void Screen::SetVideoBtnPlace(engine::Button* btn, const std::string& place) {
  if (!btn) return;
  if (auto* state = btn->gameObject().GetComponent<ButtonAdsAvailable>()) state->place = place;
}

// Looked up on first use and then kept; a screen without a canvas group gets null, and the callers
// go on without a fade.
engine::CanvasGroup* Screen::CanvasGroup() {
  if (!canvasGroup) canvasGroup = GetComponent<engine::CanvasGroup>();
  return canvasGroup.Get();
}

void Screen::SetGroup(float alpha, bool interactive) {
  if (auto* g = CanvasGroup()) {
    g->alpha = alpha;
    g->interactable = interactive;
    g->blocksRaycasts = interactive;
  }
}

void Screen::ShowInstant() {
  shown = true;
  SetGroup(1, true);
  gameObject().SetActive(true);
  if (IsFeedAdType(screenType)) OriginAdsRect::ShowAds();
}

void Screen::HideInstant() {
  shown = false;
  SetGroup(0, false);
  gameObject().SetActive(false);
  OriginAdsRect::HideAds();
}

void Screen::Show(Callback onComplete) {
  if (showProcess) return;
  if (hideProcess) {
    // the fade-out finishes first; the manager hosts the wait, since this object goes inactive at its end
    auto self = engine::Ref<Screen>(this);
    // The wait also ends when the screen is destroyed, and nothing is shown then.
    UIManager::Instance()->WhenDone([self] { return !self || !self->hideProcess; },
                                    [self, onComplete] {
                                      if (self) self->BeginShow(onComplete);
                                    });
    return;
  }
  BeginShow(std::move(onComplete));
}

void Screen::BeginShow(Callback onComplete) {
  showProcess = true;
  gameObject().SetActive(true);
  // Transparent but already interactive, so the screen takes input during the fade-in.
  SetGroup(0, true);
  engine::CanvasGroup* group = CanvasGroup();
  auto self = engine::Ref<Screen>(this);
  auto finish = [self, onComplete] {
    if (!self) return;
    self->shown = true;
    // The callback runs while showProcess is still set: a Show called from it is dropped, and a
    // Hide waits until the flag clears on the next line.
    if (onComplete) onComplete();
    self->showProcess = false;
    if (IsFeedAdType(self->screenType)) OriginAdsRect::ShowAds();
  };
  if (!group) {
    finish();
    return;
  }
  engine::tw::Fade(*group, 1, appearSeconds)->SetEase(appearEase).SetUpdate(true).SetTarget(self).OnComplete(finish);
}

void Screen::Hide(Callback onComplete) {
  if (hideProcess) return;
  if (showProcess) {
    auto self = engine::Ref<Screen>(this);
    UIManager::Instance()->WhenDone([self] { return !self || !self->showProcess; },
                                    [self, onComplete] {
                                      if (self) self->BeginHide(onComplete);
                                    });
    return;
  }
  BeginHide(std::move(onComplete));
}

void Screen::BeginHide(Callback onComplete) {
  hideProcess = true;
  gameObject().SetActive(true);
  // The fade starts from full alpha whatever it was before, and the screen keeps taking input
  // until finish.
  SetGroup(1, true);
  engine::CanvasGroup* group = CanvasGroup();
  auto self = engine::Ref<Screen>(this);
  auto finish = [self, onComplete] {
    if (!self) return;
    self->shown = false;
    // Cleared before the callback, so a Show called from there starts at once instead of waiting.
    self->hideProcess = false;
    // Keeps the alpha the fade reached and only turns input off.
    self->SetGroup(self->CanvasGroup() ? self->CanvasGroup()->alpha : 0, false);
    self->gameObject().SetActive(false);
    if (onComplete) onComplete();
    if (IsFeedAdType(self->screenType)) OriginAdsRect::HideAds();
  };
  if (!group) {
    finish();
    return;
  }
  engine::tw::Fade(*group, 0, hideSeconds)->SetEase(hideEase).SetUpdate(true).SetTarget(self).OnComplete(finish);
}

// The fades carry this screen as their target, so this stops them along with it.
void Screen::OnDestroy() { engine::tw::Kill(engine::Ref<engine::Object>(this)); }

}  // namespace Zolt::UI

void PanelBase::Show() {
  isShowing = true;
  if (auto* g = canvasGroup.Get()) {
    g->alpha = 1;
    g->interactable = true;
    g->blocksRaycasts = true;
  }
  if (showOriginAds) OriginAdsRect::ShowAds();
}

void PanelBase::Hide() {
  isShowing = false;
  if (auto* g = canvasGroup.Get()) {
    g->alpha = 0;
    g->interactable = false;
    g->blocksRaycasts = false;
  }
  // the settings, pause and result screens keep the feed ad while they show
  using T = Zolt::UI::ScreenType;
  if (Zolt::UI::UIManager::HasInstance()) {
    auto* ui = Zolt::UI::UIManager::Instance();
    // Shown stays true through a fade-out, so a screen on its way out still counts here.
    for (T t : {T::WIDGET_SETTINGS_SCREEN, T::POPUP_PAUSE, T::SCREEN_WIN_RESULT, T::SCREEN_DEFEAT_RESULT}) {
      if (auto* s = ui->GetScreen(t); s && s->Shown()) return;
    }
  }
  OriginAdsRect::HideAds();
}
