#include "combat/hud.hpp"

#include "engine/core/engine.hpp"

namespace Zolt::RuntimeFlow {

engine::Event<Hud::PanelRequest&> Hud::PanelWanted;
engine::Event<engine::GameObject&> Hud::PanelReleased;
engine::Event<bool> Hud::SuperPunchEnabled;

// The HUD of one engine does not answer the next one's fighters.
ENGINE_ON_BOOT([] {
  Hud::PanelWanted.Clear();
  Hud::PanelReleased.Clear();
  Hud::SuperPunchEnabled.Clear();
});

void Hud::ReleasePanel(engine::Ref<engine::Behaviour>& panel) {
  if (engine::Behaviour* b = panel.Get()) PanelReleased.Invoke(b->gameObject());
  panel = nullptr;
}

}  // namespace Zolt::RuntimeFlow
