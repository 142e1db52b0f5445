/*
 * Tracks pointer and interactable state for clickable controls and tints their graphic to match,
 * then builds buttons, toggles and toggle groups on that. Pointer events set flags, Evaluate ranks
 * them into one state, and UpdateSelectionState fades the tint when the state changes. A toggle is
 * registered with its group while it is enabled; Toggle::Set and ToggleGroup::NotifyToggleOn call
 * each other to switch the other toggles off, and an active group without allowSwitchOff does not
 * let its last toggle go off.
 */
#include "engine/ui/selectable.hpp"

#include <algorithm>

#include "engine/serial/serial.hpp"
#include "engine/ui/canvas.hpp"
#include "ui_service.hpp"

namespace engine {

// ---------------------------------------------------------------- Selectable

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(transform()); }

// The order is the ranking: a held press outranks hover, so the state stays Pressed when the
// pointer leaves, while a control that cannot be used shows Disabled whatever the pointer does.
SelectionState Selectable::Evaluate() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::ApplyTint(SelectionState s, bool instant) {
  if (transition != SelectableTransition::ColorTint) return;
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  Color c = colors.normalColor;
  switch (s) {
    case SelectionState::Normal:
      c = colors.normalColor;
      break;
    case SelectionState::Highlighted:
      c = colors.highlightedColor;
      break;
    case SelectionState::Pressed:
      c = colors.pressedColor;
      break;
    case SelectionState::Disabled:
      c = colors.disabledColor;
      break;
  }
  g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true, true);
}

void Selectable::UpdateSelectionState(bool instant) {
  SelectionState s = Evaluate();
  // OnDisable resets the state to Normal and clears the tint, so the instant update from OnEnable
  // has to go through even when the state is still Normal.
  if (s == state_ && !instant) return;
  state_ = s;
  ApplyTint(s, instant);
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  ui::UiService::Get().selectables.push_back(this);
  UpdateSelectionState(true);
}

void Selectable::OnDisable() {
  // The list holds raw pointers, so this one must leave it before the object goes away; the
  // service may be absent at this point.
  if (auto* svc = Engine::Current().FindService<ui::UiService>()) std::erase(svc->selectables, this);
  pointerDown_ = pointerInside_ = false;
  state_ = SelectionState::Normal;
  if (transition == SelectableTransition::ColorTint)
    if (Graphic* g = targetGraphic.Get()) g->SetTint(Color::White());
}

void Selectable::OnPointerDown(PointerEventData&) {
  pointerDown_ = true;
  UpdateSelectionState();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pointerDown_ = false;
  UpdateSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  UpdateSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  UpdateSelectionState();
}

// ---------------------------------------------------------------- Button

void Button::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---------------------------------------------------------------- Toggle

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  bool old = isOn_;
  // Set before the group is asked, because the others may switch off only once this one counts as
  // on. With A on and B being switched on, A sees B on, goes off and reports first, then B
  // reports.
  isOn_ = on;
  ToggleGroup* g = group_.Get();
  if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    // Switching off the only active toggle lands here too and is turned back on.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      isOn_ = true;
      g->NotifyToggleOn(*this, notify);
    }
  }
  ShowGraphic(toggleTransition == ToggleTransition::None);
  // Refusing to switch off the group's last toggle is no change, so nothing is reported.
  if (notify && isOn_ != old) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic(bool instant) {
  if (Graphic* g = graphic.Get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (registered_)
    if (ToggleGroup* old = group_.Get()) old->Unregister(this);
  registered_ = false;
  group_ = group;
  // A toggle that is not active joins later, in OnEnable; registered_ keeps the two paths from
  // registering twice or leaving a group that was not joined.
  if (group && isActiveAndEnabled()) {
    group->Register(this);
    registered_ = true;
    if (isOn_ && group->isActiveAndEnabled()) group->NotifyToggleOn(*this);
  }
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.Get(); g && !registered_) {
    g->Register(this);
    registered_ = true;
  }
  ShowGraphic(true);
}

void Toggle::OnDisable() {
  // Once unregistered, a disabled toggle no longer counts in AnyTogglesOn.
  if (registered_)
    if (ToggleGroup* g = group_.Get()) g->Unregister(this);
  registered_ = false;
  Selectable::OnDisable();
}

void Toggle::WriteFields(json& out, WriteContext& ctx) const {
  Selectable::WriteFields(out, ctx);
  WriteField(out, "isOn", isOn_, ctx);
  WriteField(out, "toggleTransition", toggleTransition, ctx);
  WriteField(out, "graphic", graphic, ctx);
  WriteField(out, "group", group_, ctx);
  WriteField(out, "onValueChanged", onValueChanged, ctx);
}

void Toggle::ReadFields(const json& in, ReadContext& ctx) {
  Selectable::ReadFields(in, ctx);
  // Read straight into the field: loading sends no callback and does not consult the group.
  // OnEnable later registers the toggle and brings its graphic in line.
  ReadField(in, "isOn", isOn_, ctx);
  ReadField(in, "toggleTransition", toggleTransition, ctx);
  ReadField(in, "graphic", graphic, ctx);
  ReadField(in, "group", group_, ctx);
  ReadField(in, "onValueChanged", onValueChanged, ctx);
}

// ---------------------------------------------------------------- ToggleGroup

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { std::erase(toggles_, t); }

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles_)
    if (t->isOn()) out.push_back(t);
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  for (Toggle* t : toggles_)
    if (t->isOn()) return t;
  return nullptr;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
  // Callbacks may register or unregister toggles, so the loop runs over a copy.
  auto copy = toggles_;
  for (Toggle* t : copy) {
    if (t == &toggle) continue;
    if (sendCallback)
      t->SetIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool keep = allowSwitchOff;
  // Without this, Toggle::Set would turn the last active toggle back on.
  allowSwitchOff = true;
  auto copy = toggles_;
  for (Toggle* t : copy) {
    if (sendCallback)
      t->SetIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
  allowSwitchOff = keep;
}

// With A off, B on and C on, registered in that order, B stays and C goes off. With none on, the
// first registered toggle is switched on unless allowSwitchOff is set.
void ToggleGroup::EnsureValidState() {
  if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) toggles_.front()->SetIsOn(true);
  auto active = ActiveToggles();
  if (active.size() > 1) {
    Toggle* first = GetFirstActiveToggle();
    for (Toggle* t : active)
      if (t != first) t->SetIsOn(false);
  }
}

void ToggleGroup::Start() { EnsureValidState(); }
void ToggleGroup::OnEnable() {
  // The first check is left to Start; later enables repeat it here.
  if (IsStarted()) EnsureValidState();
}

}  // namespace engine
