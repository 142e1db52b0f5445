#pragma once
// HPOverlay: the screen that holds the world-anchored HUD elements (health bars, the hero's counter). It makes them
// from templates registered under WorldUIKey and places each once per frame, after the frame's movement, through
// the game camera. Elements are IWorldUI components; they go when their owner removes them.
#include <vector>

#include "data/neighbour_types.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/ui/canvas.hpp"
#include "ui/screen.hpp"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

namespace Zolt::UI {

class HPOverlay;

class IWorldUI {
 public:
  virtual ~IWorldUI() = default;
  // Once per frame with the game camera (may be null) and the overlay.
  virtual void Process(engine::Camera* camera, HPOverlay& overlay) = 0;
};

class HPOverlay : public Screen {
  ENGINE_TYPE(HPOverlay, Screen, "Zolt.UI.HPOverlay")

 public:
  struct Container {
    WorldUIKey key = WorldUIKey::None;
    engine::Ref<engine::GameObject> panel;  // the template
    ENGINE_STRUCT_FIELDS(key, panel)
  };
  std::vector<Container> containers;

  ENGINE_FIELDS(containers)

 public:
  void InitializeScreen() override;

  // A copy of the template of that kind under the overlay, as its T; nullptr when no container holds the key or
  // its template has no T.
  template <class T>
  T* Add(WorldUIKey key) {
    const Container* c = Find(key);
    if (!c || !c->panel || !c->panel->GetComponent<T>()) return nullptr;
    engine::GameObject* made = AddPanel(key);
    return made ? made->GetComponent<T>() : nullptr;
  }
  // A copy of a given element under the overlay, registered.
  template <class T>
  T* Add(T& panel) {
    engine::GameObject* made = AddCopy(panel.gameObject());
    return made ? made->GetComponent<T>() : nullptr;
  }
  template <class T>
  void Remove(T* panel) {
    if (panel) Remove(panel->gameObject());
  }
  engine::GameObject* AddPanel(WorldUIKey key);
  // Unregisters a panel of this overlay and destroys it; a panel of another overlay is left alone.
  void Remove(engine::GameObject& panel);
  int Count() const;

  engine::RectTransform* rectTransform() const;
  engine::Canvas* RootCanvas();
  // Screen point to a local point of the overlay's rectangle, through the root canvas's camera.
  bool ScreenToLocal(engine::Vec2 screen, engine::Vec2& local);
  // A world point, through the game camera, to a local point of the overlay's rectangle.
  bool WorldToLocal(engine::Camera* camera, engine::Vec3 world, engine::Vec2& local);

 protected:
  void LateUpdate() override;

 private:
  const Container* Find(WorldUIKey key) const;
  engine::GameObject* AddCopy(engine::GameObject& source);

  std::vector<engine::Ref<engine::GameObject>> _elements;
  engine::Ref<engine::Canvas> _rootCanvas;
  mutable engine::RectTransform* _rect = nullptr;
  mutable bool _rectKnown = false;
};

// The game camera the overlay places its elements with; none outside a level.
engine::Camera* GameCamera();

}  // namespace Zolt::UI
