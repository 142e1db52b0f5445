#pragma once
// Selectables: the interactive controls. A selectable is interactable when its own switch is on and no canvas group
// above it (up to one that ignores its parents) turns interaction off. A non-interactable control still catches the
// pointer events that reach it, so it blocks what lies below, but it never acts on them.
//
// Colour tint: the target graphic's tint follows the state (normal, highlighted while a pointer is over it, pressed
// while held, disabled when not interactable), fading over colors.fadeDuration seconds of real time.
#include <vector>

#include "engine/core/messages.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };
enum class SelectableTransition { None = 0, ColorTint = 1 };

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
  ENGINE_STRUCT_FIELDS(normalColor, highlightedColor, pressedColor, disabledColor, colorMultiplier, fadeDuration)
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  ENGINE_TYPE(Selectable, Behaviour, "engine.Selectable")
 public:
  bool interactable = true;
  SelectableTransition transition = SelectableTransition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // the graphic on the same object when not set
  ENGINE_FIELDS(interactable, transition, colors, targetGraphic)
 public:
  bool IsInteractable() const;
  SelectionState currentSelectionState() const { return state_; }
  // Re-evaluates the state (the UI service calls it every frame, so switches and groups take effect).
  void UpdateSelectionState(bool instant = false);

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  SelectionState Evaluate() const;
  void ApplyTint(SelectionState s, bool instant);
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  SelectionState state_ = SelectionState::Normal;
};

class Button : public Selectable, public IPointerClickHandler {
  ENGINE_TYPE(Button, Selectable, "engine.Button")
 public:
  UiEvent<> onClick;
  ENGINE_FIELDS(onClick)
 public:
  void OnPointerClick(PointerEventData& data) override;
};

class ToggleGroup;

enum class ToggleTransition { None = 0, Fade = 1 };

// The check mark (graphic) shows while the toggle is on. In a group without allowSwitchOff, the last toggle on
// cannot be switched off, and switching one on switches the others off.
class Toggle : public Selectable, public IPointerClickHandler {
  ENGINE_TYPE(Toggle, Selectable, "engine.Toggle")
 public:
  ToggleTransition toggleTransition = ToggleTransition::Fade;
  Ref<Graphic> graphic;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Calls onValueChanged only when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& data) override;

  // Authored as "isOn", "group", "toggleTransition", "graphic", "onValueChanged".
  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic(bool instant);
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
  bool registered_ = false;
};

class ToggleGroup : public Behaviour {
  ENGINE_TYPE(ToggleGroup, Behaviour, "engine.ToggleGroup")
 public:
  bool allowSwitchOff = false;
  ENGINE_FIELDS(allowSwitchOff)
 public:
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  Toggle* GetFirstActiveToggle() const;
  void SetAllTogglesOff(bool sendCallback = true);
  // Switches every other toggle of the group off.
  void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
  // Without allowSwitchOff, one toggle is on: the first that is, else the first registered.
  void EnsureValidState();
  const std::vector<Toggle*>& toggles() const { return toggles_; }

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  std::vector<Toggle*> toggles_;
};

}  // namespace engine
