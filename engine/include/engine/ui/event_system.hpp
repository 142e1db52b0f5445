#pragma once
// Pointer events: the event system raycasts every touch against the canvases in the UI input phase (F6) and sends
// enter, exit, down, up, click and drag events to handler components.
//
// Raycasts: overlay canvases lie above camera and world canvases (those order by their camera's depth); then higher
// canvas sortingOrder (nested canvases with overrideSorting sort by their own) is on top, then later in the
// hierarchy is on top. A graphic is hit when it is enabled, a raycastTarget, contains the point, is not clipped by
// a Mask or RectMask2D above it and no canvas group above it (up to one that ignores its parents) has
// blocksRaycasts off. Only the top hit counts; the event goes to the nearest object at or above it that handles it.
//
// Pointers: down, up and click go to one object. A click needs press and release on the same handler. Once a press
// has moved pixelDragThreshold pixels the drag starts on the nearest drag handler above the pressed object; when that
// is another object than the press handler, the press gets its up at once and no click follows. A touch that is
// cancelled releases without clicking. With Input::multiTouchEnabled off, only the first touch takes part.
// A handler that throws is logged; the other events of the frame still go out.
#include <map>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/core/guard.hpp"
#include "engine/log/log.hpp"
#include "engine/render/camera.hpp"

namespace engine {

class Canvas;
class Graphic;

struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  Ref<Canvas> canvas;       // the canvas that sorts it
  Ref<Camera> eventCamera;  // null for overlay canvases
  Vec3 worldPosition{0};
  Vec2 screenPosition{0};
  float distance = 0;  // from the camera, 0 for overlay canvases
  int sortingOrder = 0;
  int depth = 0;  // hierarchy order of the graphic, later is larger
  bool isValid() const { return gameObject.Get() != nullptr; }
};

struct PointerEventData {
  int pointerId = 0;  // the touch's finger id; 0 is also the mouse
  Vec2 position{0};
  Vec2 delta{0};
  Vec2 pressPosition{0};
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0;  // unscaled time of the last press
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;     // the object that handled the press (down handler, else click handler)
  Ref<GameObject> rawPointerPress;  // the object hit by the press
  Ref<GameObject> lastPress;
  Ref<GameObject> pointerDrag;
  std::vector<Ref<GameObject>> hovered;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool used = false;

  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
  Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera.Get(); }
  Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera.Get(); }
  void Use() { used = true; }
};

struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData&) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData&) = 0;
};
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData&) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData&) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData&) = 0;
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData&) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData&) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData&) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData&) = 0;
};
struct IDropHandler {
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData&) = 0;
};

namespace ui {
// A component takes events while it is enabled and active (other components: while not destroyed).
bool ReceivesEvents(const Component& c);

// Calls fn on every component of go that implements H; true when there was one.
template <class H>
bool Execute(GameObject* go, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
  if (!go || go->IsDestroying() || !go->IsAlive()) return false;
  std::vector<Ref<Component>> targets;
  for (auto& c : go->components())
    if (dynamic_cast<H*>(c.get()) && ReceivesEvents(*c)) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.Get();
    if (!c || !ReceivesEvents(*c)) continue;
    Guarded(
        [&] {
          Component* still = r.Get();  // the handler may have destroyed itself
          return "pointer event handler" + (still ? " of " + still->GetType().name + " '" + still->Name() + "'" : "");
        },
        [&] { (dynamic_cast<H*>(c)->*fn)(data); });
  }
  return !targets.empty();
}

template <class H>
bool HasHandler(const GameObject* go) {
  if (!go) return false;
  for (auto& c : go->components())
    if (dynamic_cast<H*>(c.get()) && ReceivesEvents(*c)) return true;
  return false;
}

// The nearest object at or above go with a handler of H.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (HasHandler<H>(&t->gameObject())) return &t->gameObject();
  return nullptr;
}

// Sends the event to the nearest handler at or above go; returns that object.
template <class H>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
  GameObject* handler = GetEventHandler<H>(go);
  if (handler) Execute<H>(handler, data, fn);
  return handler;
}
}  // namespace ui

class EventSystem : public Behaviour {
  ENGINE_TYPE(EventSystem, Behaviour, "engine.EventSystem")
 public:
  // The first enabled event system; the only one that handles pointers.
  static EventSystem* current();
  int pixelDragThreshold = 10;
  ENGINE_FIELDS(pixelDragThreshold)
 public:
  // Whether the pointer (a finger id; -1 for the mouse, finger 0) is over a UI object.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // Every hit at the data's position, topmost first.
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;
  // The state of a pointer that is down, or null.
  const PointerEventData* GetPointer(int pointerId) const;

  // One frame of pointer handling; the UI input phase calls it on the current event system.
  void Process();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ProcessPress(PointerEventData& data, GameObject* over);
  void ProcessRelease(PointerEventData& data, GameObject* over, bool canceled);
  void ProcessMove(PointerEventData& data, GameObject* over);
  void ProcessDrag(PointerEventData& data);
  void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);
  void ReleaseAll();
  std::map<int, PointerEventData> pointers_;
  std::map<int, Ref<GameObject>> releasedOver_;  // touches lifted this frame and what they were over
  bool processing_ = false;
  bool releaseAfterProcess_ = false;
};

}  // namespace engine
