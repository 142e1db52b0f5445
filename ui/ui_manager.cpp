#include "ui/ui_manager.hpp"

#include <algorithm>

#include "engine/assets/instantiate.hpp"
#include "powers/ability_combo_counter.hpp"

namespace Zolt::UI {

void UIManager::Setup() {
  // A manager registered again after a reset must not answer twice.
  if (listening_) return;
  listening_ = true;
  using Zolt::RuntimeFlow::Hud;
  const engine::Ref<engine::Object> self(this);
  Hud::PanelWanted.Add(self, [this](Hud::PanelRequest& request) {
    if (request.panel || !IsCurrent()) return;
    if (HPOverlay* overlay = hpOverlay.Get()) request.panel = overlay->AddPanel(request.key);
  });
  Hud::PanelReleased.Add(self, [this](engine::GameObject& panel) {
    if (HPOverlay* overlay = hpOverlay.Get()) overlay->Remove(panel);
  });
  // Hits count only while the main HUD shows.
  AbilityComboCounter::OnCountingAsked.Add(self, [this](bool& counts) {
    if (IsCurrent()) counts = currentComposition == Composition::GAME_HUD_MAIN;
  });
  AbilityComboCounter::OnShow.Add(self, [this] {
    if (ComboCounter* display = IsCurrent() ? comboCounter.Get() : nullptr) display->Show();
  });
  AbilityComboCounter::OnCount.Add(self, [this](int count, int max) {
    if (ComboCounter* display = IsCurrent() ? comboCounter.Get() : nullptr) display->UpdateCounter(count, max);
  });
  AbilityComboCounter::OnMilestone.Add(self, [this](const AbilityComboCounter::ComboCounterProgression& milestone) {
    if (!IsCurrent()) return;
    if (ComboCounter* display = comboCounter.Get()) {
      display->IncreaseTextSize();
      display->SetGradient(milestone.gradient);
    }
    if (Announcer* flyer = announcer.Get(); flyer && milestone.hasAnnouncer) {
      flyer->Init(milestone.announcer);
      flyer->Fly();
    }
  });
  AbilityComboCounter::OnDrop.Add(self, [this] {
    if (ComboCounter* display = IsCurrent() ? comboCounter.Get() : nullptr) {
      display->Hide();
      display->Reset();
    }
  });
}

void HealthBar::Track(engine::Transform& target, engine::Vec3 offset, ::Health* health, bool isHardEnemy) {
  _target = &target;
  _offset = offset;
  _health = health;
  _isHard = isHardEnemy;
  LateUpdate();
}

void HealthBar::LateUpdate() {
  if (auto* t = _target.Get()) transform().SetPosition(t->position() + _offset);
}

engine::GameObject* HPOverlay::AddPanel(WorldUIKey key) {
  for (const auto& c : containers) {
    if (c.key != key || !c.panel) continue;
    engine::GameObject* made = engine::Object::Instantiate(*c.panel, &transform(), false);
    panels_.push_back(made);
    return made;
  }
  return nullptr;
}

void HPOverlay::Remove(engine::Component* panel) {
  if (!panel) return;
  engine::GameObject* go = &panel->gameObject();
  std::erase_if(panels_, [go](const engine::Ref<engine::GameObject>& p) { return !p || p.Get() == go; });
  engine::Object::Destroy(go);
}

void HPOverlay::Remove(engine::GameObject& panel) {
  const bool mine = std::any_of(panels_.begin(), panels_.end(), [&](const auto& p) { return p.Get() == &panel; });
  std::erase_if(panels_, [&](const engine::Ref<engine::GameObject>& p) { return !p || p.Get() == &panel; });
  if (mine) engine::Object::Destroy(&panel);
}

}  // namespace Zolt::UI

void UpBarCounter::Track(engine::Transform& target, engine::Vec3 offset) {
  _target = &target;
  _offset = offset;
  LateUpdate();
}

void UpBarCounter::ChangeCounter(int value) { _value = value; }

void UpBarCounter::LateUpdate() {
  if (auto* t = _target.Get()) transform().SetPosition(t->position() + _offset);
}

void ButtonSuperPunch::Awake() {
  _instance = this;
  Zolt::RuntimeFlow::Hud::SuperPunchEnabled.Add(engine::Ref<engine::Object>(this),
                                                [this](bool on) { EnableSuperPunch(on); });
}
