/*
 * Carries one loosely typed argument from stored data to a method call. Reading picks the
 * variant's type from the kind of JSON value, and small converters turn it into what a receiver
 * wants, falling back to a default when it doesn't fit. A persistent call joins a target, a method
 * name and such an argument, and looks the name up each time it is invoked.
 */
#include "engine/core/messages.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"
#include "engine_internal.hpp"

namespace engine {
namespace detail {

// An empty argument or an object reference gives empty text.
std::string MessageArgText(const MessageArg& a) {
  if (auto s = std::get_if<std::string>(&a)) return *s;
  if (auto i = std::get_if<int>(&a)) return std::to_string(*i);
  if (auto f = std::get_if<float>(&a)) return text::ToText(*f);
  if (auto b = std::get_if<bool>(&a)) return text::ToText(*b);
  return {};
}
float MessageArgFloat(const MessageArg& a) {
  if (auto f = std::get_if<float>(&a)) return *f;
  if (auto i = std::get_if<int>(&a)) return static_cast<float>(*i);
  if (auto s = std::get_if<std::string>(&a)) {
    try {
      // stof throws on text that doesn't start with a number or is out of range; both become 0.
      return std::stof(*s);
    } catch (...) {
      return 0;
    }
  }
  return 0;
}
int MessageArgInt(const MessageArg& a) {
  if (auto i = std::get_if<int>(&a)) return *i;
  // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto f = std::get_if<float>(&a)) return static_cast<int>(*f);
  if (auto b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  if (auto s = std::get_if<std::string>(&a)) {
    try {
      return std::stoi(*s);
    } catch (...) {
      return 0;
    }
  }
  return 0;
}
bool MessageArgBool(const MessageArg& a) {
  if (auto b = std::get_if<bool>(&a)) return *b;
  if (auto i = std::get_if<int>(&a)) return *i != 0;
  // Only these three spellings count as true; "yes" or "TRUE" give false.
  if (auto s = std::get_if<std::string>(&a)) return *s == "true" || *s == "True" || *s == "1";
  return false;
}
Object* MessageArgObject(const MessageArg& a) {
  if (auto r = std::get_if<Ref<Object>>(&a)) return r->Get();
  return nullptr;
}

}  // namespace detail

// Does nothing when the target is gone or no method is named. SetActive and set_enabled are
// matched by name before the method table is used. A game object passes other names to all its
// components and stays silent if none has them, while other targets log a warning.
void PersistentCall::Invoke() const {
  Object* t = target.Get();
  if (!t || method.empty()) return;
  if (auto* go = dynamic_cast<GameObject*>(t)) {
    // the few GameObject members that authored wiring uses
    if (method == "SetActive") {
      go->SetActive(detail::MessageArgBool(arg));
      return;
    }
    go->SendMessage(method, arg, false);
    return;
  }
  if (auto* b = dynamic_cast<Behaviour*>(t); b && method == "set_enabled") {
    b->SetEnabled(detail::MessageArgBool(arg));
    return;
  }
  if (auto fn = t->Methods().Find(method)) {
    fn(t, arg);
    return;
  }
  Log::Warning(text::Format("persistent call: {0} has no method {1}", t->Name(), method));
}

// A float is wrapped as an object with the key "float", so its type is explicit and a whole number
// such as 2 can't come back as an int.
void EngineWrite(json& j, const MessageArg& a, WriteContext& ctx) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          j = nullptr;
        else if constexpr (std::is_same_v<V, float>)
          j = json{{"float", detail::FloatToJsonDouble(v)}};
        else
          WriteValue(j, v, ctx);
      },
      a);
}

// The "float" wrapper is tested before the general object case, which would take it for an object
// reference. An array matches no case and leaves the argument as it was.
void EngineRead(const json& j, MessageArg& a, ReadContext& ctx) {
  if (j.is_null())
    a = std::monostate{};
  else if (j.is_boolean())
    a = j.get<bool>();
  else if (j.is_number_integer())
    a = j.get<int>();
  else if (j.is_number_float())
    a = static_cast<float>(j.get<double>());
  else if (j.is_string())
    a = j.get<std::string>();
  else if (j.is_object() && j.contains("float"))
    a = static_cast<float>(j["float"].get<double>());
  else if (j.is_object()) {
    // The variant must hold a reference before std::get can return one; otherwise it would throw.
    a = Ref<Object>();
    ReadValue(j, std::get<Ref<Object>>(a), ctx);
  }
}

void EngineWrite(json& j, const PersistentCall& c, WriteContext& ctx) {
  j = json::object();
  WriteField(j, "target", c.target, ctx);
  WriteField(j, "method", c.method, ctx);
  // An empty argument writes no key, and the reader leaves the argument untouched when the key is
  // absent.
  if (!std::holds_alternative<std::monostate>(c.arg)) EngineWrite(j["arg"], c.arg, ctx);
}

void EngineRead(const json& j, PersistentCall& c, ReadContext& ctx) {
  if (!j.is_object()) detail::ThrowMismatch(ctx, "persistent call", j);
  ReadField(j, "target", c.target, ctx);
  ReadField(j, "method", c.method, ctx);
  if (j.contains("arg")) EngineRead(j["arg"], c.arg, ctx);
}

}  // namespace engine
