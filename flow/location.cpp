#include "flow/location.hpp"

#include "combat/character.hpp"
#include "engine/assets/instantiate.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"

void Location::SetWorld(::World* world) { _world = world; }

void Location::SetCharacter(Zolt::RuntimeFlow::Character* hero) { _character = hero; }

Runtime* Location::Runtime() const { return dynamic_cast<::Runtime*>(agent()); }

ScreenSpace& Location::CreateSpace(float depth) {
  _space = std::make_unique<ScreenSpace>(depth);
  return *_space;
}

World* Location::CreateWorld(const engine::GameObject& tmpl) {
  if (auto* old = _world.Get()) engine::Object::Destroy(&old->gameObject());
  ::Runtime* rt = Runtime();
  engine::Transform* parent = rt ? &rt->transform() : nullptr;
  engine::GameObject* made = engine::Object::Instantiate(tmpl, parent, false);
  _world = made->GetComponent<::World>();
  return _world.Get();
}

Zolt::RuntimeFlow::Character* Location::CreateCharacter(const engine::GameObject& tmpl, engine::Vec3 point) {
  if (auto* old = _character.Get()) engine::Object::Destroy(&old->gameObject());
  _character = nullptr;
  ::Runtime* rt = Runtime();
  if (!rt) return nullptr;
  engine::GameObject* made = engine::Object::Instantiate(tmpl, &rt->transform(), false);
  made->transform().SetPosition(point);
  auto* hero = made->GetComponent<Zolt::RuntimeFlow::Character>();
  _character = hero;
  if (hero) hero->Setup(this);
  return hero;
}
