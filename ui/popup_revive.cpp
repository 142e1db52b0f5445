/*
 * Asks the player to revive by video or decline, under a running timer. Every outcome goes through
 * Answer: the reward gives true; a decline, the end of the timer or a failed video gives false.
 * isResult stops the timer and the buttons, videoRequested_ marks the wait for an ad, and
 * answered_ lets only the first outcome of a show through. Show resets all three, so the same
 * popup can be used again.
 */
#include "ui/popup_revive.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "services/ads_manager.hpp"
#include "services/ads_manager_new.hpp"
#include "services/ryl_ads.hpp"
#include "ui/ui_manager.hpp"
#include "ui/wave_indicator.hpp"

namespace Zolt::UI {

namespace {

void ShowWaveIndicator(bool show) {
  if (!UIManager::HasInstance()) return;
  WaveIndicator* indicator = UIManager::Instance()->GetScreen<WaveIndicator>();
  if (!indicator) return;
  if (show)
    indicator->Show();
  else
    indicator->Hide();
}

// Prefers the button's target graphic, then one on its own object. The result can be null, and
// callers then work without a fade.
engine::Graphic* GraphicOf(engine::Button& button) {
  if (engine::Graphic* g = button.targetGraphic.Get()) return g;
  return button.gameObject().GetComponent<engine::Graphic>();
}

}  // namespace

void PopupRevive::InitializeScreen() {
  screenType = ScreenType::POPUP_REVIVE;
  engine::Ref<PopupRevive> self(this);
  if (revive)
    revive->onClick.AddListener([self] {
      if (self) self->OnClickRevive();
    });
  else
    engine::Log::Error("PopupRevive " + gameObject().Name() + ": revive is not set");
  if (decline)
    decline->onClick.AddListener([self] {
      if (self) self->OnClickDecline();
    });
  else
    engine::Log::Error("PopupRevive " + gameObject().Name() + ": decline is not set");
  SetVideoBtnPlace(revive.Get(), Zolt::Ads::AdsManager::revive);
  // An ad that closes without its reward, or fails to show, while this popup waits for it: the player gets the
  // defeat instead of a popup that waits for ever.
  RylRewardsAds::onCloseHandler.Add(self, [self](std::string, bool rewarded) {
    // The handlers aren't tied to this popup's own request, so the flag keeps ads asked for
    // elsewhere from answering it. A rewarded close is left to onReward.
    if (self && self->videoRequested_ && !rewarded) self->Answer(false);
  });
  RylRewardsAds::onShowErrorHandler.Add(self, [self](std::string, std::string) {
    if (self && self->videoRequested_) self->Answer(false);
  });
}

void PopupRevive::Show(Callback onComplete) {
  PopupBackdrop<bool>::Show(std::move(onComplete));
  const int level = Runtime::HasInstance() ? Runtime::Instance()->CurrentLevel : 0;
  if (titleLabel) titleLabel->text = engine::text::Format(kTitle, level + 1);
  time = timer;
  UpdateTimer();
  isResult = false;
  answered_ = false;
  videoRequested_ = false;
  // Undoes the HideAll of an earlier show, which would otherwise leave the popup's images and
  // texts disabled.
  ShowAll();

  engine::Ref<engine::Object> self(this);
  if (engine::Button* d = decline.Get()) {
    // Decline comes late: it can't be tapped until showDeclineDelay has passed and its fade
    // begins. Without a graphic, a plain delay does the same.
    d->interactable = false;
    if (engine::Graphic* g = GraphicOf(*d)) {
      g->color.a = 0;
      engine::Ref<engine::Button> button(d);
      engine::tw::Fade(*g, 1, 0.2f)->SetDelay(showDeclineDelay).SetUpdate(true).SetTarget(self).OnStart([button] {
        if (button) button->interactable = true;
      });
    } else {
      engine::Ref<engine::Button> button(d);
      engine::tw::Delay(
          showDeclineDelay,
          [button] {
            if (button) button->interactable = true;
          },
          true)
          ->SetTarget(self);
    }
  }
  if (engine::Button* r = revive.Get()) {
    r->interactable = true;
    // Grows from 0, which also repairs the scale that HideButtons leaves behind.
    r->transform().SetLocalScale(engine::Vec3(0, 0, 0));
    engine::tw::Scale(r->transform(), 1.0f, 0.2f)->SetUpdate(true).SetTarget(self);
  }
  ShowWaveIndicator(false);
  // The game almost stands still; the timer isn't slowed, since Update counts unscaled time.
  TimeManager::Instance()->SetTimeScale(TimeOwner(this), 0.001f);
}

void PopupRevive::UpdateTimer() {
  // The label drops the fraction, so 4.9 shows as 4, while the fill moves smoothly: 2.5 left of 5
  // is 0.5. A timer of 0 gives an empty fill instead of a division by zero.
  if (timerLabel) timerLabel->text = engine::text::Format("{0}", static_cast<int>(std::trunc(time)));
  if (timerFill) timerFill->fillAmount = timer > 0 ? std::clamp(time / timer, 0.0f, 1.0f) : 0.0f;
}

void PopupRevive::Update() {
  // The timer stands still while a video is awaited, so it can't decline for a player who is
  // watching.
  if (isResult || videoRequested_) return;
  if (time > 0) {
    UpdateTimer();
    time -= engine::Time::unscaledDeltaTime;
    return;
  }
  Answer(false);
  // Through the manager, so that it stops counting the popup as open; a no-op when the answer already closed it.
  if (UIManager::HasInstance()) UIManager::Instance()->HidePopup(ScreenType::POPUP_REVIVE);
}

void PopupRevive::OnClickRevive() {
  if (isResult || videoRequested_) return;
  HideButtons({});
  HideAll();
  // Set before the request, so a failure reported from within ShowRewarded already finds the popup
  // waiting.
  videoRequested_ = true;
  AdsManagerNew* bridge = AdsManagerNew::instance();
  engine::Ref<PopupRevive> self(this);
  if (bridge)
    bridge->ShowRewarded(
        [self](const RewardedRequest& request) {
          if (self) self->onReward(request);
        },
        gameObject(), "revive");
  // Off the host, without the bridge or its SDK, nothing was asked for and no reward can come.
  if (!bridge || !bridge->PendingRewarded(gameObject())) {
    engine::Log::Warning("PopupRevive: no rewarded video could be asked for");
    // Has no effect if the outcome already came during the call, as answered_ is set by then.
    Answer(false);
  }
}

void PopupRevive::onReward(const RewardedRequest&) {
  // A reward that comes after the answer is ignored. The wave indicator, hidden by Show, returns
  // here only for a revive.
  if (answered_) return;
  ShowWaveIndicator(true);
  Answer(true);
}

void PopupRevive::OnClickDecline() {
  if (isResult) return;
  Answer(false);
}

void PopupRevive::Answer(bool revived) {
  if (answered_) return;
  // The flags are set and the video is forgotten before the callback runs, because the callback
  // may hide the popup and so lead back into this code.
  answered_ = true;
  isResult = true;
  ForgetVideo();
  if (result) result(revived);
}

// Runs on every way out, whether or not a video was asked for, so a late reward can't reach a
// closed popup.
void PopupRevive::ForgetVideo() {
  videoRequested_ = false;
  if (AdsManagerNew* bridge = AdsManagerNew::instance()) bridge->CancelRewarded(gameObject());
}

// onComplete waits for the revive button to shrink, or runs at once if there is none; the fade of
// decline doesn't hold it up.
void PopupRevive::HideButtons(Callback onComplete) {
  engine::Ref<engine::Object> self(this);
  if (engine::Button* d = decline.Get()) {
    engine::Ref<engine::Button> button(d);
    if (engine::Graphic* g = GraphicOf(*d))
      engine::tw::Fade(*g, 0, 0.2f)->SetUpdate(true).SetTarget(self).OnComplete([button] {
        if (button) button->interactable = false;
      });
    else
      d->interactable = false;
  }
  if (engine::Button* r = revive.Get()) {
    engine::Ref<engine::Button> button(r);
    engine::tw::Scale(r->transform(), 0.0f, 0.2f)->SetUpdate(true).SetTarget(self).OnComplete([button, onComplete] {
      if (button) button->interactable = false;
      if (onComplete) onComplete();
    });
  } else if (onComplete) {
    onComplete();
  }
}

// Disables the listed components and not their objects, so the popup itself stays active and can
// still take the ad's outcome.
void PopupRevive::HideAll() {
  for (const auto& i : images)
    if (i) i->SetEnabled(false);
  for (const auto& t : texts)
    if (t) t->SetEnabled(false);
  engine::Log::Info("FadeAll");
}

void PopupRevive::ShowAll() {
  for (const auto& i : images)
    if (i) i->SetEnabled(true);
  for (const auto& t : texts)
    if (t) t->SetEnabled(true);
}

void PopupRevive::Hide(Callback onComplete) {
  ForgetVideo();
  // Lifted before the fade-out, so the game moves again while the popup is still leaving.
  TimeManager::Instance()->SetTimeScale(TimeOwner(this), 1);
  PopupBackdrop<bool>::Hide(std::move(onComplete));
}

void PopupRevive::HideInstant() {
  ForgetVideo();
  if (TimeManager::HasInstance()) TimeManager::Instance()->SetTimeScale(TimeOwner(this), 1);
  Screen::HideInstant();
}

void PopupRevive::OnDestroy() {
  // Withdraws the request, so the bridge isn't left with one for a destroyed object.
  ForgetVideo();
  PopupBackdrop<bool>::OnDestroy();
}

}  // namespace Zolt::UI
