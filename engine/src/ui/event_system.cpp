/*
 * Turns touches into UI pointer events. Process takes the current touches, finds or creates the
 * PointerEventData stored in pointers_ under each finger id, raycasts it against the root canvases
 * and passes the topmost hit through the press, release, move and drag steps. Those steps share
 * state through the PointerEventData: the press picks the press and drag targets, and later steps
 * act on them until release clears them. Handlers run in the middle of this work and may disable
 * the system, so the final release of its pointers then waits until Process is done.
 */
#include "engine/ui/event_system.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_utility.hpp"
#include "ui_service.hpp"

namespace engine {

namespace {
// Presses closer together than this on the same handler count as one multi-click.
constexpr float kMultiClickSeconds = 0.3f;

// Finds the nearest shared ancestor, where an object counts as its own ancestor. The walk goes
// upward from a, so the first match is the deepest one. Null means that an argument was null or
// the two sit in separate trees.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (Transform* t1 = &a->transform(); t1; t1 = t1->parent())
    for (Transform* t2 = &b->transform(); t2; t2 = t2->parent())
      if (t1 == t2) return &t1->gameObject();
  return nullptr;
}

// Collects the hits under one root canvas. The depth counter and hit list are pointers because
// RaycastAll shares them between the walkers of all roots.
struct Walker {
  Vec2 point;
  Canvas* root;
  Camera* camera;
  float layer;
  int* depth;
  std::vector<std::pair<float, RaycastResult>>* hits;

  // Visits a parent before its children and siblings in order, so a later object gets a higher
  // depth. The sorter is passed by value: an overriding canvas changes it for its own subtree and
  // leaves siblings alone.
  void Walk(Transform& t, Canvas* sorter) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy() || go.IsDestroying()) return;
    // Type checks through the registry's descriptors: far cheaper than dynamic_cast across the handler bases.
    static const TypeInfo& canvasType = Canvas::StaticType();
    static const TypeInfo& graphicType = Graphic::StaticType();
    // Canvases need their own pass before the graphics, since a graphic may come before the canvas
    // in the component list and must still be recorded with that canvas as its sorter.
    for (auto& c : go.components())
      if (c->GetType().IsA(canvasType)) {
        auto* canvas = static_cast<Canvas*>(c.get());
        if (!canvas->enabled()) return;  // a switched-off canvas hides its subtree
        if (canvas != root && canvas->overrideSorting) sorter = canvas;
      }
    for (auto& c : go.components()) {
      if (!c->GetType().IsA(graphicType)) continue;
      auto* g = static_cast<Graphic*>(c.get());
      // Counted before the hit test, so misses use up numbers too. Only the order of depths
      // matters, not gaps between them.
      ++*depth;
      if (!g->Raycast(point, camera)) continue;
      RaycastResult r;
      r.gameObject = &go;
      r.graphic = g;
      r.canvas = sorter;
      r.eventCamera = camera;
      r.screenPosition = point;
      r.sortingOrder = sorter->sortingOrder;
      r.depth = *depth;
      RectTransformUtility::ScreenPointToWorldPointInRectangle(g->rectTransform(), point, camera, r.worldPosition);
      if (camera) {
        // Distance along the view direction, not the straight line to the camera, so its sign
        // tells front from back.
        r.distance = glm::dot(r.worldPosition - camera->transform().position(), camera->transform().forward());
        if (r.distance < 0) continue;  // behind the camera
      }
      hits->emplace_back(layer, std::move(r));
    }
    for (Transform* child : t.children()) Walk(*child, sorter);
  }
};
}  // namespace

// A component that is not a Behaviour has no enabled flag to ask, so being alive on an active
// object is enough.
bool ui::ReceivesEvents(const Component& c) {
  if (c.IsDestroying() || !c.gameObject().activeInHierarchy()) return false;
  if (auto* b = dynamic_cast<const Behaviour*>(&c)) return b->enabled();
  return true;
}

// The system that was enabled first among those still enabled, or null when there is no engine, no
// UI service or no enabled system.
EventSystem* EventSystem::current() {
  auto* e = Engine::CurrentOrNull();
  auto* svc = e ? e->FindService<ui::UiService>() : nullptr;
  return svc && !svc->eventSystems.empty() ? svc->eventSystems.front() : nullptr;
}

void EventSystem::OnEnable() { ui::UiService::Get().eventSystems.push_back(this); }

void EventSystem::OnDisable() {
  // A handler called from Process can end up here. Releasing at once would empty pointers_ while
  // Process is still working on it, so only a flag is set and Process releases at its end.
  if (processing_) {
    releaseAfterProcess_ = true;
  } else {
    ReleaseAll();
  }
  if (auto* svc = Engine::Current().FindService<ui::UiService>()) std::erase(svc->eventSystems, this);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  // Negative ids are treated as pointer 0.
  if (pointerId < 0) pointerId = 0;
  if (auto it = pointers_.find(pointerId); it != pointers_.end()) return it->second.pointerEnter.Get() != nullptr;
  // A touch lifted this frame still counts for the rest of the frame.
  if (auto it = releasedOver_.find(pointerId); it != releasedOver_.end()) return it->second.Get() != nullptr;
  return false;
}

// Returns the address of the stored entry, which must not be kept past the pointer's release.
// While Process handles a touch it works on a copy, so this still shows the state from before that
// touch.
const PointerEventData* EventSystem::GetPointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

// Fills results with the topmost hit first and drops whatever they held before.
void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
  results.clear();
  auto* svc = Engine::Current().FindService<ui::UiService>();
  if (!svc) return;
  std::vector<std::pair<float, RaycastResult>> hits;
  int depth = 0;  // counts across canvases, so later canvases lie above earlier ones of equal order
  for (Canvas* root : svc->RootCanvases()) {
    Walker w;
    w.point = data.position;
    w.root = root;
    w.camera = root->eventCamera();
    if (!w.camera && root->effectiveRenderMode() == RenderMode::WorldSpace) continue;  // no camera shows it
    // Overlay canvases lie above everything a camera draws.
    w.layer = w.camera ? w.camera->depth : std::numeric_limits<float>::infinity();
    w.hits = &hits;
    w.depth = &depth;
    w.Walk(root->transform(), root);
  }
  // Layer decides first, then sorting order, then depth. A hit through a camera of depth 1 beats
  // one through a camera of depth 0 even if the latter has sorting order 100. Distance plays no
  // part.
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    if (a.second.sortingOrder != b.second.sortingOrder) return a.second.sortingOrder > b.second.sortingOrder;
    return a.second.depth > b.second.depth;
  });
  for (auto& [layer, r] : hits) results.push_back(std::move(r));
}

void EventSystem::Process() {
  releasedOver_.clear();
  processing_ = true;
  std::vector<Touch> touches;
  for (int i = 0, n = Input::touchCount(); i < n; ++i) touches.push_back(Input::GetTouch(i));
  // Pointers whose touch is gone (multi-touch switched off, say) are released without a click.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool present = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == it->first; });
    if (present) {
      ++it;
      continue;
    }
    // Copied out and erased first, so handlers called by the release no longer find this pointer
    // in the map.
    PointerEventData data = it->second;
    it = pointers_.erase(it);
    ProcessRelease(data, nullptr, true);
  }
  std::vector<RaycastResult> hits;
  for (const Touch& touch : touches) {
    // A handler has disabled the system, so the remaining touches get no events.
    if (releaseAfterProcess_) break;
    auto [it, created] = pointers_.try_emplace(touch.fingerId);
    // The steps below change this copy, which is written back only if the touch goes on.
    PointerEventData data = it->second;
    data.pointerId = touch.fingerId;
    bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    // A touch without stored state counts as a press even when its phase is not Began, so every
    // gesture starts with ProcessPress.
    bool pressed = created || touch.phase == TouchPhase::Began;
    if (pressed) {
      data.position = touch.position;
      data.delta = Vec2(0);
    } else {
      data.delta = touch.position - data.position;
      data.position = touch.position;
    }
    RaycastAll(data, hits);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    if (pressed) ProcessPress(data, over);
    // Not an alternative to the press: a touch that begins and ends within one call goes through
    // both.
    if (released) {
      ProcessRelease(data, over, touch.phase == TouchPhase::Canceled);
      // The release has just cleared pointerEnter, so the object comes from the raycast result
      // instead.
      releasedOver_[touch.fingerId] = data.pointerCurrentRaycast.gameObject;
      pointers_.erase(touch.fingerId);
    } else {
      ProcessMove(data, over);
      ProcessDrag(data);
      pointers_[touch.fingerId] = std::move(data);
    }
  }
  processing_ = false;
  if (releaseAfterProcess_) {
    releaseAfterProcess_ = false;
    ReleaseAll();
  }
}

// Starts a gesture. The press target is the object that took OnPointerDown or, failing that, the
// click handler found from the hit object. The drag target is chosen here as well and stays fixed
// while the finger moves.
void EventSystem::ProcessPress(PointerEventData& data, GameObject* over) {
  data.eligibleForClick = true;
  data.delta = Vec2(0);
  data.dragging = false;
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  // Hover comes before the press, so OnPointerEnter runs ahead of OnPointerDown.
  if (data.pointerEnter.Get() != over) HandlePointerExitAndEnter(data, over);
  GameObject* pressed = ui::ExecuteHierarchy<IPointerDownHandler>(over, data, &IPointerDownHandler::OnPointerDown);
  if (!pressed) pressed = ui::GetEventHandler<IPointerClickHandler>(over);
  float now = Time::unscaledTime;
  if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < kMultiClickSeconds)
    ++data.clickCount;
  else
    data.clickCount = 1;
  data.clickTime = now;
  data.pointerPress = pressed;
  data.lastPress = pressed;
  data.rawPointerPress = over;
  data.pointerDrag = ui::GetEventHandler<IDragHandler>(over);
  if (GameObject* drag = data.pointerDrag.Get())
    ui::Execute<IInitializePotentialDragHandler>(drag, data,
                                                 &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

// Ends a gesture in a fixed order: up, then click or drop, then end of drag, then exit. A canceled
// release skips only click and drop, so handlers can still undo their pressed, dragging and
// hovered states.
void EventSystem::ProcessRelease(PointerEventData& data, GameObject* over, bool canceled) {
  GameObject* press = data.pointerPress.Get();
  ui::Execute<IPointerUpHandler>(press, data, &IPointerUpHandler::OnPointerUp);
  GameObject* upHandler = ui::GetEventHandler<IPointerClickHandler>(over);
  // A click needs the release to be over the same handler as the press. If the dragged object is
  // also the pressed one, it stays eligible during the drag, and releasing over it clicks instead
  // of dropping.
  if (!canceled && press && press == upHandler && data.eligibleForClick)
    ui::Execute<IPointerClickHandler>(press, data, &IPointerClickHandler::OnPointerClick);
  else if (!canceled && data.pointerDrag.Get() && data.dragging)
    ui::ExecuteHierarchy<IDropHandler>(over, data, &IDropHandler::OnDrop);
  data.eligibleForClick = false;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  if (GameObject* drag = data.pointerDrag.Get(); drag && data.dragging)
    ui::Execute<IEndDragHandler>(drag, data, &IEndDragHandler::OnEndDrag);
  data.dragging = false;
  data.pointerDrag = nullptr;
  // A lifted finger is over nothing.
  HandlePointerExitAndEnter(data, nullptr);
}

void EventSystem::ProcessMove(PointerEventData& data, GameObject* over) {
  // The second test covers a hovered object that has gone: pointerEnter then yields null just like
  // over, yet its ancestors in hovered still need their exit.
  if (data.pointerEnter.Get() != over || (!over && !data.hovered.empty())) HandlePointerExitAndEnter(data, over);
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  GameObject* drag = data.pointerDrag.Get();
  if (!data.IsPointerMoving() || !drag) return;
  if (!data.dragging) {
    Vec2 d = data.pressPosition - data.position;
    float threshold = static_cast<float>(pixelDragThreshold);
    // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 36 + 64 =
    // 100 and starts the drag.
    if (!data.useDragThreshold || glm::dot(d, d) >= threshold * threshold) {
      ui::Execute<IBeginDragHandler>(drag, data, &IBeginDragHandler::OnBeginDrag);
      data.dragging = true;
    }
  }
  if (!data.dragging) return;
  // The drag took the pointer over: the press ends here and will not click.
  if (data.pointerPress.Get() != drag) {
    ui::Execute<IPointerUpHandler>(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  // Read again because OnBeginDrag has just run and may have changed the target. The move that
  // starts a drag also sends its first OnDrag.
  ui::Execute<IDragHandler>(data.pointerDrag.Get(), data, &IDragHandler::OnDrag);
}

// Moves the hover from the old object to newEnter and tells only the objects whose state changes.
// Going from Panel/A/Icon to Panel/B, Icon and A get an exit and B an enter, while Panel hears
// nothing.
void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
  if (!newEnter || !data.pointerEnter.Get()) {
    // Iterates over a copy, so a handler that changes data.hovered cannot disturb the loop.
    auto hovered = data.hovered;
    for (auto& h : hovered) ui::Execute<IPointerExitHandler>(h.Get(), data, &IPointerExitHandler::OnPointerExit);
    data.hovered.clear();
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  GameObject* old = data.pointerEnter.Get();
  if (old == newEnter) return;
  GameObject* common = FindCommonRoot(old, newEnter);
  if (old) {
    for (Transform* t = &old->transform(); t && &t->gameObject() != common; t = t->parent()) {
      GameObject* go = &t->gameObject();
      ui::Execute<IPointerExitHandler>(go, data, &IPointerExitHandler::OnPointerExit);
      std::erase_if(data.hovered, [go](const Ref<GameObject>& h) { return h.Raw() == go; });
    }
  }
  data.pointerEnter = newEnter;
  // With no common ancestor this climbs to the root. Entries are added child first, so a later
  // full exit also runs from child to parent.
  for (Transform* t = &newEnter->transform(); t && &t->gameObject() != common; t = t->parent()) {
    ui::Execute<IPointerEnterHandler>(&t->gameObject(), data, &IPointerEnterHandler::OnPointerEnter);
    data.hovered.emplace_back(&t->gameObject());
  }
}

void EventSystem::ReleaseAll() {
  // The map is moved out before handlers run, so they cannot change what is being iterated. The
  // clear is needed because a moved-from map has no guaranteed content.
  auto pointers = std::move(pointers_);
  pointers_.clear();
  for (auto& [id, data] : pointers) ProcessRelease(data, nullptr, true);
}

}  // namespace engine
