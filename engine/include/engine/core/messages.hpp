/*
 * Turns a method name and one loosely typed argument into a typed member call. The macros build a
 * static table per class, linked to its base's table, whose entries are plain function pointers. A
 * caller looks a name up in the target's own table and passes the object and a MessageArg; the
 * entry casts the object to its class and CallWithArg converts the argument to the parameter type.
 * UiEvent combines such stored calls with listeners added in code.
 */
#pragma once
// Calls by method name. One table per class serves host messages, Invoke timers, clip events and authored
// persistent calls. ENGINE_MESSAGES(Class, Method, ...) goes inside the class body after ENGINE_TYPE.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
// The JSON readers and writers of these types live in engine/serial; only their declarations are needed here.

namespace engine {

using MessageArg = std::variant<std::monostate, std::string, int, float, bool, Ref<Object>>;

class MethodTable {
 public:
  using Adapter = void (*)(Object* self, const MessageArg& arg);
  MethodTable() = default;
  // The parent is borrowed, so it must outlive this table; the macro passes a function-local
  // static.
  MethodTable(const MethodTable* parent) : parent_(parent) {}
  void Add(std::string name, Adapter fn) { methods_[std::move(name)] = fn; }
  // The class's own entry hides a base entry of the same name; null means that no table up the
  // chain has it.
  Adapter Find(std::string_view name) const {
    if (auto it = methods_.find(name); it != methods_.end()) return it->second;
    return parent_ ? parent_->Find(name) : nullptr;
  }

 private:
  const MethodTable* parent_ = nullptr;
  std::map<std::string, Adapter, std::less<>> methods_;
};

namespace detail {
std::string MessageArgText(const MessageArg& a);
float MessageArgFloat(const MessageArg& a);
int MessageArgInt(const MessageArg& a);
bool MessageArgBool(const MessageArg& a);
Object* MessageArgObject(const MessageArg& a);

template <class T, class C, class R>
void CallWithArg(T* self, R (C::*fn)(), const MessageArg&) {
  (self->*fn)();
}
// Chooses the conversion at compile time from the decayed parameter type, so `const std::string&`
// is handled as std::string. A const method that takes a parameter matches no overload and does
// not compile.
template <class T, class C, class R, class P>
void CallWithArg(T* self, R (C::*fn)(P), const MessageArg& a) {
  {
    using Param = std::decay_t<P>;
    // The text is a temporary that lasts only for this call, so a method taking a string_view must
    // not keep it. Bool is tested before the integral branch because it is an integral type too.
    if constexpr (std::is_same_v<Param, std::string> || std::is_same_v<Param, std::string_view>)
      (self->*fn)(MessageArgText(a));
    else if constexpr (std::is_same_v<Param, bool>)
      (self->*fn)(MessageArgBool(a));
    else if constexpr (std::is_integral_v<Param> || std::is_enum_v<Param>)
      (self->*fn)(static_cast<Param>(MessageArgInt(a)));
    else if constexpr (std::is_floating_point_v<Param>)
      (self->*fn)(MessageArgFloat(a));
    else if constexpr (std::is_pointer_v<Param>)
      (self->*fn)(dynamic_cast<Param>(MessageArgObject(a)));
    else
      static_assert(sizeof(Param) == 0, "unsupported message parameter type");
  }
}
template <class T, class C, class R>
void CallWithArg(T* self, R (C::*fn)() const, const MessageArg&) {
  (self->*fn)();
}
}  // namespace detail

// A call authored in a file: target object, method name, one argument.
struct PersistentCall {
  Ref<Object> target;
  std::string method;
  MessageArg arg;
  void Invoke() const;
};

template <class... A>
class UiEvent {
 public:
  std::vector<PersistentCall> persistent;
  Event<A...> runtime;
  // Persistent calls first, then run-time listeners.
  void Invoke(A... a) {
    // These get their stored arg, not the event's: invoking a UiEvent<float> with 0.5 passes 0.5
    // to the run-time listeners only.
    for (const auto& call : persistent) call.Invoke();
    runtime.Invoke(a...);
  }
  Subscription AddListener(std::function<void(A...)> fn) { return runtime.Add(std::move(fn)); }
  // Authored persistent calls stay and still run on the next Invoke.
  void RemoveAllListeners() { runtime.Clear(); }
  // Authored as {"persistent": [...]}; run-time listeners are not fields.
  template <class V>
  void EngineVisitFields(V& v) const {
    v("persistent", &UiEvent::persistent);
  }
};

void EngineWrite(json& j, const MessageArg& a, WriteContext& ctx);
void EngineRead(const json& j, MessageArg& a, ReadContext& ctx);
void EngineWrite(json& j, const PersistentCall& c, WriteContext& ctx);
void EngineRead(const json& j, PersistentCall& c, ReadContext& ctx);

}  // namespace engine

// The static_cast is unchecked, so self must really be a T, which holds when the entry came from
// self's own Methods().
#define ENGINE_MESSAGE_ADD_(T, m)                                       \
  t.Add(#m, [](::engine::Object* self, const ::engine::MessageArg& a) { \
    ::engine::detail::CallWithArg(static_cast<T*>(self), &T::m, a);     \
  });
// Needs Super from ENGINE_TYPE, and leaves the class body in a private section.
#define ENGINE_MESSAGES(T, ...)                                                     \
 public:                                                                            \
  static const ::engine::MethodTable& StaticMethods() {                             \
    static const ::engine::MethodTable table = [] {                                 \
      ::engine::MethodTable t(&Super::StaticMethods());                             \
      ENGINE_PP_FOR_EACH(ENGINE_MESSAGE_ADD_, T, __VA_ARGS__)                       \
      return t;                                                                     \
    }();                                                                            \
    return table;                                                                   \
  }                                                                                 \
  const ::engine::MethodTable& Methods() const override { return StaticMethods(); } \
                                                                                    \
 private:
