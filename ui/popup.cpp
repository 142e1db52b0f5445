/*
 * Fades a popup in two steps: a show brings up the backdrop and then the root, a hide takes them
 * away in reverse order. The caller owns the shown flag, which changes once both steps have ended,
 * while showing_ marks a show still on its way. A hide requested during a show waits for that show
 * to finish.
 */
#include "ui/popup.hpp"

#include "engine/tween/verbs.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

namespace {
void SetGroup(engine::CanvasGroup* g, float alpha, bool interactive) {
  if (!g) return;
  g->alpha = alpha;
  g->interactable = interactive;
  g->blocksRaycasts = interactive;
}

// Fades a group on real time and then calls next; without a group, next comes at once.
void FadeThen(engine::CanvasGroup* g, float alpha, float seconds, engine::Ease ease, engine::Ref<engine::Object> target,
              std::function<void()> next) {
  // Here next runs inside the call, so a popup with neither group is fully shown or hidden before
  // the method returns.
  if (!g) {
    next();
    return;
  }
  engine::tw::Fade(*g, alpha, seconds)->SetEase(ease).SetUpdate(true).SetTarget(target).OnComplete(std::move(next));
}
}  // namespace

// A show is not guarded while it runs: only a popup already shown refuses.
void PopupBackdropBase::BackdropShow(Screen& self, bool& shown, std::function<void()> onComplete) {
  if (shown) return;
  showing_ = true;
  self.gameObject().SetActive(true);
  SetGroup(self.CanvasGroup(), 1, true);
  if (auto* b = backdrop.Get()) {
    b->gameObject().SetActive(true);
    b->alpha = 0;
  }
  // The root starts invisible too, so its content stays unseen until the backdrop has faded in.
  if (auto* r = root.Get()) r->alpha = 0;
  engine::Ref<Screen> ref(&self);
  // The callbacks outlive this call and write to this and shown, so both must live as long as
  // self; ref is tested before either is touched.
  FadeThen(backdrop.Get(), 1, backdropAppearSeconds, backdropAppearEase, ref, [this, ref, &shown, onComplete] {
    if (!ref) return;
    FadeThen(root.Get(), 1, ref->appearSeconds, ref->appearEase, ref, [this, ref, &shown, onComplete] {
      if (!ref) return;
      shown = true;
      showing_ = false;
      if (onComplete) onComplete();
    });
  });
}

void PopupBackdropBase::BackdropHide(Screen& self, bool& shown, std::function<void()> onComplete) {
  if (!shown) {
    // With no show running there is nothing to hide, and onComplete is not called.
    if (!showing_) return;
    engine::Ref<Screen> ref(&self);
    // When the show ends, shown is true, so the repeated call goes on to the fades. A destroyed
    // screen also ends the wait, and then nothing more happens.
    UIManager::Instance()->WhenDone([this, ref] { return !ref || !showing_; },
                                    [this, ref, &shown, onComplete] {
                                      if (ref) BackdropHide(*ref, shown, onComplete);
                                    });
    return;
  }
  self.gameObject().SetActive(true);
  if (auto* b = backdrop.Get()) b->alpha = 1;
  if (auto* r = root.Get()) r->alpha = 1;
  engine::Ref<Screen> ref(&self);
  FadeThen(root.Get(), 0, self.hideSeconds, self.hideEase, ref, [this, ref, &shown, onComplete] {
    if (!ref) return;
    FadeThen(backdrop.Get(), 0, backdropHideSeconds, backdropHideEase, ref, [this, ref, &shown, onComplete] {
      if (!ref) return;
      if (auto* b = backdrop.Get()) b->gameObject().SetActive(false);
      // The flag is cleared and the screen switched off before onComplete, so onComplete may show
      // the popup again.
      shown = false;
      ref->gameObject().SetActive(false);
      if (onComplete) onComplete();
    });
  });
}

}  // namespace Zolt::UI
