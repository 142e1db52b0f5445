#include "engine/core/object.hpp"

#include <mutex>

#include "engine/core/messages.hpp"
#include "engine_internal.hpp"

namespace engine {

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->parent)
    if (t == &other) return true;
  return false;
}

std::string_view TypeInfo::ShortName() const {
  std::string_view n = name;
  auto dot = n.rfind('.');
  return dot == std::string_view::npos ? n : n.substr(dot + 1);
}

namespace detail {
const TypeInfo& StoreTypeInfo(std::unique_ptr<TypeInfo> info) {
  static std::vector<std::unique_ptr<TypeInfo>> all;
  all.push_back(std::move(info));
  return *all.back();
}
}  // namespace detail

const TypeInfo& Serializable::StaticType() {
  static const TypeInfo& info = []() -> const TypeInfo& {
    auto t = std::make_unique<TypeInfo>();
    t->name = "engine.Serializable";
    t->cpp = typeid(Serializable);
    t->hooks = 0;
    return detail::StoreTypeInfo(std::move(t));
  }();
  return info;
}

const TypeInfo& Object::StaticType() {
  static const TypeInfo& info = []() -> const TypeInfo& {
    auto t = std::make_unique<TypeInfo>();
    t->name = "engine.Object";
    t->parent = &Serializable::StaticType();
    t->cpp = typeid(Object);
    t->hooks = 0;
    return detail::StoreTypeInfo(std::move(t));
  }();
  return info;
}

const MethodTable& Object::StaticMethods() {
  static const MethodTable empty;
  return empty;
}
const MethodTable& Object::Methods() const { return StaticMethods(); }

Object::Object() : life_(std::make_shared<detail::Life>()) {
  life_->object = this;
  if (auto* e = Engine::CurrentOrNull()) instanceId_ = e->NextInstanceId();
}

Object::~Object() {
  life_->alive = false;
  life_->object = nullptr;
}

void TypeRegistry::Add(const TypeInfo& info) { types_[info.name] = &info; }

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

std::unique_ptr<Serializable> TypeRegistry::Create(std::string_view name) const {
  auto* t = Find(name);
  if (!t || !t->factory) return nullptr;
  return t->factory();
}

std::vector<std::string> TypeRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : types_) out.push_back(n);
  return out;
}

void TypeRegistry::SetExecutionOrder(std::string_view name, int order) { orders_[std::string(name)] = order; }

int TypeRegistry::ExecutionOrder(const TypeInfo& info) const {
  if (auto it = orders_.find(info.name); it != orders_.end()) return it->second;
  return info.executionOrder;
}

}  // namespace engine
