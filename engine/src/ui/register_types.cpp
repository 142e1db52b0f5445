/*
 * Registers the UI component types with the type registry. ui::NewObject throws when
 * engine.RectTransform is not registered, so this has to run before UI objects are created through
 * it.
 */
#include "engine/core/type_info.hpp"
#include "engine/serial/serial.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

void Register_ui_Types(TypeRegistry& r) {
  r.Register<RectTransform>();
  r.Register<Canvas>();
  r.Register<CanvasScaler>();
  r.Register<CanvasGroup>();
  r.Register<Graphic>();
  r.Register<Image>();
  r.Register<RawImage>();
  r.Register<Text>();
  r.Register<Mask>();
  r.Register<RectMask2D>();
  r.Register<Selectable>();
  r.Register<Button>();
  r.Register<Toggle>();
  r.Register<ToggleGroup>();
  r.Register<LayoutElement>();
  r.Register<LayoutGroup>();
  r.Register<HorizontalOrVerticalLayoutGroup>();
  r.Register<HorizontalLayoutGroup>();
  r.Register<VerticalLayoutGroup>();
  r.Register<GridLayoutGroup>();
  r.Register<ContentSizeFitter>();
  r.Register<ScrollRect>();
  r.Register<EventSystem>();
  r.Register<EventTrigger>();
}

}  // namespace engine
