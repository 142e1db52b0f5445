#include "ui/hp_overlay.hpp"

#include <algorithm>
#include <cstddef>
#include <typeinfo>

#include "engine/assets/instantiate.hpp"
#include "engine/core/find.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_utility.hpp"
#include "foundation/scratch_copy.hpp"
#include "fx/eye.hpp"

namespace Zolt::UI {

namespace {

// Whether a class is a world element depends on the class alone, and so does where its element interface sits
// within it: the classes already met (by their type_info object; a class met through two of them takes two
// entries) keep the answer and the interface's offset from the component, so that neither a bar's images and texts
// nor the bars themselves take a cross-cast each frame.
IWorldUI* AsWorldUI(engine::Component& c) {
  struct Known {
    const std::type_info* type;
    bool element;
    std::ptrdiff_t offset;
  };
  static std::vector<Known> known;
  const std::type_info& type = typeid(c);
  char* const base = reinterpret_cast<char*>(&c);
  for (const Known& k : known)
    if (k.type == &type) return k.element ? reinterpret_cast<IWorldUI*>(base + k.offset) : nullptr;
  IWorldUI* element = dynamic_cast<IWorldUI*>(&c);
  known.push_back({&type, element != nullptr, element ? reinterpret_cast<char*>(element) - base : 0});
  return element;
}

}  // namespace

engine::Camera* GameCamera() {
  Eye* eye = Eye::HasInstance() ? Eye::Instance() : engine::Object::FindObjectOfType<Eye>();
  if (eye) return eye->Camera();
  return engine::Camera::main();
}

void HPOverlay::InitializeScreen() { screenType = ScreenType::WIDGET_HP_OVERLAY; }

const HPOverlay::Container* HPOverlay::Find(WorldUIKey key) const {
  for (const auto& c : containers)
    if (c.key == key) return &c;
  return nullptr;
}

engine::GameObject* HPOverlay::AddPanel(WorldUIKey key) {
  const Container* c = Find(key);
  if (!c || !c->panel) return nullptr;
  return AddCopy(*c->panel);
}

engine::GameObject* HPOverlay::AddCopy(engine::GameObject& source) {
  engine::GameObject* made = engine::Object::Instantiate(source, &transform(), false);
  if (made) _elements.emplace_back(made);
  return made;
}

void HPOverlay::Remove(engine::GameObject& panel) {
  const bool mine = std::any_of(_elements.begin(), _elements.end(), [&](const auto& p) { return p.Get() == &panel; });
  std::erase_if(_elements, [&](const engine::Ref<engine::GameObject>& p) { return !p || p.Get() == &panel; });
  if (mine) engine::Object::Destroy(&panel);
}

int HPOverlay::Count() const {
  return static_cast<int>(std::count_if(_elements.begin(), _elements.end(), [](const auto& p) { return p.Get(); }));
}

engine::RectTransform* HPOverlay::rectTransform() const {
  // An object keeps the transform it was made with; every bar placed asks.
  if (!_rectKnown) {
    _rect = dynamic_cast<engine::RectTransform*>(&transform());
    _rectKnown = true;
  }
  return _rect;
}

engine::Canvas* HPOverlay::RootCanvas() {
  if (!_rootCanvas)
    if (auto* canvas = gameObject().GetComponentInParent<engine::Canvas>()) _rootCanvas = canvas->rootCanvas();
  return _rootCanvas.Get();
}

bool HPOverlay::ScreenToLocal(engine::Vec2 screen, engine::Vec2& local) {
  engine::RectTransform* rect = rectTransform();
  if (!rect) {
    local = screen;
    return true;
  }
  engine::Canvas* canvas = RootCanvas();
  return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
      *rect, screen, canvas ? canvas->eventCamera() : nullptr, local);
}

bool HPOverlay::WorldToLocal(engine::Camera* camera, engine::Vec3 world, engine::Vec2& local) {
  if (!camera) return false;
  const engine::Vec3 screen = camera->WorldToScreenPoint(world);
  return ScreenToLocal(engine::Vec2(screen.x, screen.y), local);
}

void HPOverlay::LateUpdate() {
  RootCanvas();
  engine::Camera* camera = GameCamera();
  std::erase_if(_elements, [](const engine::Ref<engine::GameObject>& p) { return !p; });
  // A copy: an element may remove itself or another while it is placed.
  struct PlaceWalk;
  for (const auto& e : Zolt::ScratchCopy<PlaceWalk, engine::Ref<engine::GameObject>>(_elements)) {
    engine::GameObject* go = e.Get();
    if (!go || !go->activeInHierarchy()) continue;
    // By index over the live list: placing never adds components, and this walk runs per bar per frame. The
    // registry's type test passes over the transform and the other plain components without a cast.
    const auto& components = go->components();
    for (size_t i = 0; i < components.size(); ++i) {
      engine::Component* c = components[i].get();
      if (!c->GetType().IsA(engine::Behaviour::StaticType()) || c->IsDestroying()) continue;
      if (IWorldUI* element = AsWorldUI(*c)) element->Process(camera, *this);
    }
  }
}

}  // namespace Zolt::UI
