/*
 * Builds error text for callbacks: one function logs an exception's message behind the place it
 * came from, the other names a hook, its type and, when given, its object.
 */
#include "engine/core/guard.hpp"

#include <string>

#include "engine/core/type_info.hpp"
#include "engine/log/log.hpp"
#include "engine_internal.hpp"

namespace engine::detail {

void LogGuardedException(std::string_view where, const std::exception* e) {
  std::string text(where);
  text += ": ";
  // A null e means there is no what() to read.
  text += e ? e->what() : "unknown exception";
  Log::Exception(text);
}

}  // namespace engine::detail

namespace engine {

std::string CallbackLabel(std::string_view hook, const TypeInfo& type, const Object* obj) {
  std::string text(hook);
  text += " of ";
  text += type.name;
  if (obj) {
    text += " '";
    text += obj->Name();
    text += "'";
  }
  return text;
}

}  // namespace engine
