/*
 * Plays the opening of a booster box, lights its effects after a delay, and fades its sprites out
 * when it is dissolved.
 */
#include "flow/booster_box.hpp"

#include "engine/render/renderer.hpp"
#include "engine/tween/verbs.hpp"

void BoosterBox::OpenBox() {
  _open = true;
  if (auto* a = animator.Get()) a->Play("Open");
  _glow = engine::tw::Delay(glowOffset, [this] {
    for (auto& fx : effects)
      if (auto* go = fx.Get()) go->SetActive(true);
  });
  _glow->SetTarget(engine::Ref<engine::Object>(this));
}

void BoosterBox::Dissolve() {
  // A glow still waiting for glowOffset would otherwise switch the effects back on after they are
  // hidden here.
  if (_glow && _glow->IsActive()) _glow->Kill();
  for (auto& fx : effects)
    if (auto* go = fx.Get()) go->SetActive(false);
  for (engine::SpriteRenderer* r : gameObject().GetComponentsInChildren<engine::SpriteRenderer>()) {
    engine::Ref<engine::SpriteRenderer> ref(r);
    engine::tw::Float(r->color.a, 0, dissolveDuration, [ref](float a) {
      if (auto* live = ref.Get()) live->color.a = a;
    })->SetTarget(engine::Ref<engine::Object>(r));
  }
}
