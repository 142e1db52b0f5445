#pragma once
// What the fight needs of the HUD, declared on the fight's side. Fighters never reach into ui/: they raise these
// events and drive the panels the HUD hands back through the small interfaces below. The HUD (ui/) listens and
// answers; in a scene without a HUD nobody answers, and the fight goes on without bars and counters.
#include <string>

#include "data/neighbour_types.hpp"
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"

class Health;

namespace Zolt::RuntimeFlow {

// A world-anchored health bar: it follows a transform at an offset and shows a Health.
class IWorldBar {
 public:
  virtual ~IWorldBar() = default;
  virtual void Track(engine::Transform& target, engine::Vec3 offset, ::Health* health, bool isHardEnemy) = 0;
  // The name shown on an enemy's bar.
  virtual void SetSelfName(const std::string& name) = 0;
  // Heal numbers at their second place, while another bar shows above this one.
  virtual void SetHealNumbersRaised(bool) {}
};

// The counter above the hero: weapon and berserk punches left.
class IBarCounter {
 public:
  virtual ~IBarCounter() = default;
  virtual void Track(engine::Transform& target, engine::Vec3 offset) = 0;
  virtual void ChangeCounter(int value) = 0;
};

struct Hud {
  // A fighter asks for a new world panel of a kind; the HUD's overlay answers with the panel it made.
  struct PanelRequest {
    Zolt::UI::WorldUIKey key = Zolt::UI::WorldUIKey::None;
    engine::Ref<engine::GameObject> panel;
  };
  static engine::Event<PanelRequest&> PanelWanted;
  // A fighter is done with a panel it was given.
  static engine::Event<engine::GameObject&> PanelReleased;
  // The hero's jump takes the super-punch button away while it flies, and gives it back on landing.
  static engine::Event<bool> SuperPunchEnabled;

  // A new panel of that kind, as its component that offers Port; empty when no HUD answers.
  template <class Port>
  static engine::Ref<engine::Behaviour> AddPanel(Zolt::UI::WorldUIKey key) {
    PanelRequest request{key, nullptr};
    PanelWanted.Invoke(request);
    if (engine::GameObject* panel = request.panel.Get())
      for (engine::Behaviour* b : panel->GetComponents<engine::Behaviour>())
        if (dynamic_cast<Port*>(b)) return engine::Ref<engine::Behaviour>(b);
    return nullptr;
  }
  // Hands a panel back and forgets it.
  static void ReleasePanel(engine::Ref<engine::Behaviour>& panel);
  template <class Port>
  static Port* As(const engine::Ref<engine::Behaviour>& panel) {
    engine::Behaviour* b = panel.Get();
    return b ? dynamic_cast<Port*>(b) : nullptr;
  }
};

}  // namespace Zolt::RuntimeFlow
