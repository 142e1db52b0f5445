/*
 * Keeps one overlay in the static `instance_` slot and switches its object, badge and dialogs on
 * and off. Awake claims the slot and leaves the object inactive; the static Show and Hide then act
 * on whichever overlay holds the slot, and do nothing while it is empty. Both dialogs share
 * popupPanel, so opening either switches it on and closing either switches it off.
 */
#include "services/ui_public_controller.hpp"

#include "engine/log/log.hpp"

namespace {
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (auto* g = go.Get()) g->SetActive(on);
}
}  // namespace

void UIPublicController::Awake() {
  if (instance_ && instance_.Get() != this) {
    engine::Log::Info("UIPublicController: another overlay is registered, destroying " + gameObject().Name());
    engine::Object::Destroy(&gameObject());
    return;
  }
  instance_ = this;
  engine::Object::DontDestroyOnLoad(&gameObject());
  engine::Log::Info("UIPublicController: registered " + gameObject().Name());
  // Hidden until the screen manager reaches the main menu: it must not stand over the loading screen or a level.
  hide();
}

void UIPublicController::Start() {
  // The listeners keep a Ref and look it up at each click, so a click after this overlay is gone
  // calls nothing.
  engine::Ref<UIPublicController> self(this);
  auto wire = [&self](const engine::Ref<engine::Button>& button, void (UIPublicController::*fn)()) {
    if (auto* b = button.Get())
      b->onClick.AddListener([self, fn] {
        if (auto* c = self.Get()) (c->*fn)();
      });
  };
  wire(ageButton, &UIPublicController::ShowAgeUI);
  wire(ageTipsClose, &UIPublicController::HideAgeUI);
  wire(privacyClose, &UIPublicController::HidePrivacyUI);
}

void UIPublicController::OnDestroy() {
  // A duplicate that Awake destroyed must not empty the slot of the overlay that stays.
  if (instance_.Get() == this) instance_ = nullptr;
}

void UIPublicController::Show() {
  if (auto* c = instance()) c->show();
}

void UIPublicController::Hide() {
  if (auto* c = instance()) c->hide();
}

void UIPublicController::show() {
  gameObject().SetActive(true);
  SetActive(age, true);
}

void UIPublicController::hide() { gameObject().SetActive(false); }

void UIPublicController::ShowAgeUI() {
  SetActive(popupPanel, true);
  SetActive(ageTips, true);
}

void UIPublicController::HideAgeUI() {
  SetActive(ageTips, false);
  SetActive(popupPanel, false);
}

void UIPublicController::ShowPrivacyUI() {
  // The object may still be inactive from Awake or hide(). The badge goes off here, and show() is
  // what turns it on again.
  gameObject().SetActive(true);
  SetActive(age, false);
  SetActive(popupPanel, true);
  SetActive(privacyUI, true);
}

void UIPublicController::HidePrivacyUI() {
  SetActive(privacyUI, false);
  SetActive(popupPanel, false);
}
