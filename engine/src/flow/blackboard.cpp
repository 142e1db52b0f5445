/*
 * Saves a blackboard's variables as one JSON object, keyed by variable name, and loads them back.
 */
#include "engine/flow/blackboard.hpp"

#include "engine/serial/serial.hpp"

namespace engine {

// any_cast matches the exact stored type, so each supported type needs its own branch.
void Blackboard::EngineWriteFields(json& out, WriteContext&) const {
  for (const auto& [key, v] : vars_) {
    if (auto* b = std::any_cast<bool>(&v))
      out[key] = *b;
    else if (auto* i = std::any_cast<int>(&v))
      out[key] = *i;
    else if (auto* l = std::any_cast<int64_t>(&v))
      out[key] = *l;
    else if (auto* f = std::any_cast<float>(&v))
      out[key] = detail::FloatToJsonDouble(*f);
    else if (auto* d = std::any_cast<double>(&v))
      out[key] = *d;
    else if (auto* s = std::any_cast<std::string>(&v))
      out[key] = *s;
    // other values are run-time only
  }
}

void Blackboard::EngineReadFields(const json& in, ReadContext& ctx) {
  // Entries are merged: a key in the input replaces that variable, and variables it does not name
  // stay as they are.
  for (auto it = in.begin(); it != in.end(); ++it) {
    const json& v = it.value();
    if (v.is_boolean())
      vars_[it.key()] = v.get<bool>();
    else if (v.is_number_integer() || v.is_number_unsigned())
      vars_[it.key()] = static_cast<int>(v.get<int64_t>());
    else if (v.is_number_float())
      vars_[it.key()] = static_cast<float>(v.get<double>());
    else if (v.is_string())
      vars_[it.key()] = v.get<std::string>();
    else {
      ReadContext& c = ctx;
      std::string saved = c.path;
      // Extends the path so the error names the entry: key "speed" under "fields" gives
      // "fields.speed".
      c.path = saved.empty() ? it.key() : saved + "." + it.key();
      detail::ThrowMismatch(c, "bool, number or text", v);
    }
  }
}

}  // namespace engine
