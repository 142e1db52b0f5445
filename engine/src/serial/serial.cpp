#include "engine/serial/serial.hpp"

#include <charconv>
#include <cstdlib>

#include "../core/engine_internal.hpp"

namespace engine {

int64_t WriteContext::IdOf(const Serializable* s) {
  auto [it, added] = ids_.emplace(s, next_);
  if (added) ++next_;
  return it->second;
}

Serializable* ReadContext::Lookup(int64_t id) const {
  auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second;
}

void ReadContext::ResolveDeferred() {
  // fixups may add more (a resolved reference never does today, but keep it safe)
  while (!fixups_.empty()) {
    auto list = std::move(fixups_);
    fixups_.clear();
    for (auto& f : list) f();
  }
}

Object* ReadContext::LoadAsset(std::string_view p) const {
  if (loadAsset) return loadAsset(p);
  if (auto* e = Engine::CurrentOrNull()) return e->Assets().Load(p);
  return nullptr;
}

namespace detail {

double FloatToJsonDouble(float f) {
  if (!std::isfinite(f)) return static_cast<double>(f);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  *r.ptr = '\0';
  return std::strtod(buf, nullptr);
}

void WriteObjectRef(json& j, const Object* obj, WriteContext& ctx) {
  if (!obj) {
    j = nullptr;
    return;
  }
  if (ctx.inside.count(obj)) {
    // A transform has no id of its own in the written hierarchy; its object's id reads back as the transform.
    if (auto* t = dynamic_cast<const Transform*>(obj)) obj = &t->gameObject();
    j = json{{"$ref", ctx.IdOf(obj)}};
    return;
  }
  if (ctx.external) {
    ctx.external->push_back(const_cast<Object*>(obj));
    j = json{{"$ptr", ctx.external->size() - 1}};
    return;
  }
  if (!obj->AssetPath().empty()) {
    j = json{{"$asset", obj->AssetPath()}};
    return;
  }
  if (auto* c = dynamic_cast<const Component*>(obj)) {
    const GameObject& go = c->gameObject();
    if (!go.AssetPath().empty() && go.IsTemplate()) {
      j = json{{"$asset", go.AssetPath()}};
      return;
    }
  }
  j = nullptr;
}

const std::string& SerializableTypeName(const Serializable& s) { return s.GetType().name; }

std::unique_ptr<Serializable> CreateByTypeName(std::string_view name, const ReadContext& ctx) {
  auto made = Engine::Types().Create(name);
  if (!made) throw SerializationError(ctx.file + ": " + ctx.path + ": unknown type " + std::string(name));
  return made;
}

void ThrowMismatch(const ReadContext& ctx, std::string_view expected, const json& got) {
  std::string what = got.dump();
  if (what.size() > 60) what = what.substr(0, 57) + "...";
  throw SerializationError((ctx.file.empty() ? std::string("json") : ctx.file) + ": " +
                           (ctx.path.empty() ? std::string("(root)") : ctx.path) + ": expected " +
                           std::string(expected) + ", got " + what);
}

}  // namespace detail

json Json::Parse(std::string_view text, std::string_view source) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // e.byte is the offset; turn it into line and column for people
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string reason = e.what();
    auto pos = reason.find("syntax error");
    if (pos != std::string::npos) reason = reason.substr(pos);
    throw SerializationError(std::string(source) + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + reason);
  }
}

json Json::ParseOrDiscard(std::string_view text) { return json::parse(text.begin(), text.end(), nullptr, false); }

}  // namespace engine
