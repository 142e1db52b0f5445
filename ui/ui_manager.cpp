#include "ui/ui_manager.hpp"

#include <algorithm>

#include "engine/assets/instantiate.hpp"

namespace Zolt::UI {

HealthBar* HealthBar::Track(engine::Transform& target, engine::Vec3 offset, ::Health* health, bool isHardEnemy) {
  _target = &target;
  _offset = offset;
  _health = health;
  _isHard = isHardEnemy;
  LateUpdate();
  return this;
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

}  // namespace Zolt::UI

UpBarCounter* UpBarCounter::Track(engine::Transform& target, engine::Vec3 offset) {
  _target = &target;
  _offset = offset;
  LateUpdate();
  return this;
}

void UpBarCounter::ChangeCounter(int value) { _value = value; }

void UpBarCounter::LateUpdate() {
  if (auto* t = _target.Get()) transform().SetPosition(t->position() + _offset);
}
