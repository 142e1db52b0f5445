#pragma once
// Authored pointer callbacks: each entry runs its callback when its event reaches this object. Like every handler,
// an EventTrigger catches the events it implements (all pointer events) for the objects under it, entries or not.
#include <functional>
#include <vector>

#include "engine/core/messages.hpp"
#include "engine/ui/event_system.hpp"

namespace engine {

// Numbered as authored files store them.
enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
};

class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
  ENGINE_TYPE(EventTrigger, Behaviour, "engine.EventTrigger")
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    UiEvent<PointerEventData&> callback;
    ENGINE_STRUCT_FIELDS(eventID, callback)
  };
  std::vector<Entry> triggers;
  ENGINE_FIELDS(triggers)
 public:
  // Adds a run-time listener to the entry for id, making the entry when there is none.
  Subscription AddListener(EventTriggerType id, std::function<void(PointerEventData&)> fn);

  void OnPointerEnter(PointerEventData& d) override { Fire(EventTriggerType::PointerEnter, d); }
  void OnPointerExit(PointerEventData& d) override { Fire(EventTriggerType::PointerExit, d); }
  void OnPointerDown(PointerEventData& d) override { Fire(EventTriggerType::PointerDown, d); }
  void OnPointerUp(PointerEventData& d) override { Fire(EventTriggerType::PointerUp, d); }
  void OnPointerClick(PointerEventData& d) override { Fire(EventTriggerType::PointerClick, d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Fire(EventTriggerType::InitializePotentialDrag, d); }
  void OnBeginDrag(PointerEventData& d) override { Fire(EventTriggerType::BeginDrag, d); }
  void OnDrag(PointerEventData& d) override { Fire(EventTriggerType::Drag, d); }
  void OnEndDrag(PointerEventData& d) override { Fire(EventTriggerType::EndDrag, d); }
  void OnDrop(PointerEventData& d) override { Fire(EventTriggerType::Drop, d); }

 private:
  void Fire(EventTriggerType id, PointerEventData& data);
};

}  // namespace engine
