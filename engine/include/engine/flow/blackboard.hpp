#pragma once
// Named values shared along a flow graph: the Blackboard (variables of a graph's owner) and the Flow (parameters
// travelling with one activation through the graph's outputs).
//
// Both store any value by key. Reading a key that was never written, or that holds a value of an unrelated type,
// gives T{} (0, false, empty, none); numbers convert between int, float, double, int64 and bool.
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/object.hpp"

namespace engine {

namespace detail {
template <class T>
T AnyTo(const std::any& a) {
  if (const T* v = std::any_cast<T>(&a)) return *v;
  if constexpr (std::is_arithmetic_v<T>) {
    if (auto* v = std::any_cast<int>(&a)) return static_cast<T>(*v);
    if (auto* v = std::any_cast<float>(&a)) return static_cast<T>(*v);
    if (auto* v = std::any_cast<double>(&a)) return static_cast<T>(*v);
    if (auto* v = std::any_cast<int64_t>(&a)) return static_cast<T>(*v);
    if (auto* v = std::any_cast<bool>(&a)) return static_cast<T>(*v);
  }
  return T{};
}
// Keeps string literals as std::string, so Get<std::string> finds them.
template <class T>
using Stored =
    std::conditional_t<std::is_convertible_v<T, std::string_view> && !std::is_same_v<std::decay_t<T>, std::string>,
                       std::string, std::decay_t<T>>;
}  // namespace detail

class Blackboard {
 public:
  template <class T>
  T Get(std::string_view key) const {
    auto it = vars_.find(key);
    return it == vars_.end() ? T{} : detail::AnyTo<T>(it->second);
  }
  template <class T>
  void Set(std::string_view key, T value) {
    vars_[std::string(key)] = detail::Stored<T>(std::move(value));
  }
  bool Has(std::string_view key) const { return vars_.find(key) != vars_.end(); }
  void Remove(std::string_view key) {
    if (auto it = vars_.find(key); it != vars_.end()) vars_.erase(it);
  }
  void Clear() { vars_.clear(); }
  size_t size() const { return vars_.size(); }

  // Authored variables: a JSON object of booleans, integers, numbers (float) and texts.
  void EngineWriteFields(json& out, WriteContext& ctx) const;
  void EngineReadFields(const json& in, ReadContext& ctx);

 private:
  std::map<std::string, std::any, std::less<>> vars_;
};

// Copies share one parameter map, so a key written by a downstream node is seen by every holder upstream.
class Flow {
 public:
  Flow() : params_(std::make_shared<Map>()) {}
  static Flow New() { return Flow(); }  // an empty map of its own
  template <class T>
  T ReadParameter(std::string_view key) const {
    auto it = params_->find(key);
    return it == params_->end() ? T{} : detail::AnyTo<T>(it->second);
  }
  template <class T>
  void WriteParameter(std::string_view key, T value) {
    (*params_)[std::string(key)] = detail::Stored<T>(std::move(value));
  }
  bool HasParameter(std::string_view key) const { return params_->find(key) != params_->end(); }
  void RemoveParameter(std::string_view key) {
    if (auto it = params_->find(key); it != params_->end()) params_->erase(it);
  }
  bool SharesWith(const Flow& other) const { return params_ == other.params_; }

 private:
  using Map = std::map<std::string, std::any, std::less<>>;
  std::shared_ptr<Map> params_;
};

}  // namespace engine
