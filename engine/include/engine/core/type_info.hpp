#pragma once
// Type descriptors made by ENGINE_TYPE, and the registry that creates objects by name.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.hpp"

namespace engine {

namespace detail {
struct HookProbe {
  template <class T>
  static uint32_t Mask() {
    uint32_t m = 0;
    if constexpr (requires { &T::Update; })
      if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) m |= kHookUpdate;
    if constexpr (requires { &T::FixedUpdate; })
      if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) m |= kHookFixedUpdate;
    if constexpr (requires { &T::LateUpdate; })
      if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) m |= kHookLateUpdate;
    return m;
  }
};

const TypeInfo& StoreTypeInfo(std::unique_ptr<TypeInfo> info);
// Fills in the field readers, writers and copier of T and of its bases (engine/serial/serial.hpp defines it, so a
// file that registers types includes that header).
template <class T>
void InstallTypeOps();

template <class T>
const TypeInfo& MakeTypeInfo(std::string_view name, const TypeInfo* parent, int order) {  // NOLINT
  auto info = std::make_unique<TypeInfo>();
  info->name = std::string(name);
  info->parent = parent;
  info->cpp = typeid(T);
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info->factory = [] { return std::unique_ptr<Serializable>(new T()); };
  info->hooks = HookProbe::Mask<T>();
  info->executionOrder = order;
  if constexpr (requires { T::kEngineExecutionOrder; }) info->executionOrder = T::kEngineExecutionOrder;
  return StoreTypeInfo(std::move(info));
}
}  // namespace detail

class TypeRegistry {
 public:
  template <class T>
  void Register() {
    detail::InstallTypeOps<T>();
    Add(T::StaticType());
  }
  void Add(const TypeInfo& info);
  const TypeInfo* Find(std::string_view name) const;
  std::unique_ptr<Serializable> Create(std::string_view name) const;  // nullptr for unknown or abstract types
  std::vector<std::string> Names() const;
  // Run order within each phase for a type (default 0); lower first.
  void SetExecutionOrder(std::string_view name, int order);
  int ExecutionOrder(const TypeInfo& info) const;

 private:
  std::map<std::string, const TypeInfo*, std::less<>> types_;
  std::map<std::string, int, std::less<>> orders_;
};

}  // namespace engine

// Inside a class body: runs the type's callbacks before (negative) or after (positive) the default 0 in each phase.
#define ENGINE_EXECUTION_ORDER(N) \
 public:                          \
  static constexpr int kEngineExecutionOrder = N;
