#pragma once
// Per-engine UI state: enabled canvases, event systems and selectables, running fades, watched layout inputs and
// pending layout rebuilds. Its phase hooks drive the canvases, run the event system (F6), step fades (F8) and
// rebuild layout (F14).
#include <cstdint>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout_element.hpp"
#include "engine/ui/selectable.hpp"

namespace engine::ui {

class UiService : public EngineService {
 public:
  UiService();
  ~UiService() override;
  static UiService& Get() { return Engine::Current().Service<UiService>(); }

  std::vector<Canvas*> canvases;  // enabled, in the order they were enabled
  std::vector<EventSystem*> eventSystems;
  std::vector<Selectable*> selectables;
  std::vector<Ref<Graphic>> fading;

  // Enabled root canvases in hierarchy order (scene load order, then pre-order).
  std::vector<Canvas*> RootCanvases() const;
  void DriveRootCanvases();

  void Watch(Component& c, const ILayoutInput& input);
  void Unwatch(Component& c);
  void Mark(RectTransform& rect);
  // Hashes the watched inputs, then rebuilds every pending layout.
  void UpdateLayout();
  void Rebuild(RectTransform& root);
  bool Rebuilding() const { return rebuilding_; }

 private:
  struct Watched {
    Component* component;
    const ILayoutInput* input;
    uint64_t hash;
  };
  void StepFades();
  void UpdateSelectables();
  std::vector<Watched> watched_;
  std::vector<Ref<RectTransform>> dirty_;
  bool rebuilding_ = false;
  std::vector<int> hooks_;
};

}  // namespace engine::ui
