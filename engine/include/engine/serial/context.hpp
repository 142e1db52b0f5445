#pragma once
// What a header needs to name serialised data without the JSON library: the read and write contexts, the error,
// owning polymorphic values, reference casts and JsonValue. The readers and writers are in engine/serial/serial.hpp.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

// Bad serialised data. file and where (the member path) are empty when the thrower did not know them.
struct SerializationError : std::runtime_error {
  explicit SerializationError(const std::string& message) : std::runtime_error(message), reason(message) {}
  SerializationError(std::string file, std::string where, std::string reason);
  std::string file, where, reason;
};

class WriteContext {
 public:
  // Objects written in this document; references to them become {"$ref": id}.
  std::unordered_set<const Object*> inside;
  // Clone mode: references to objects outside the copied set go into this table as {"$ptr": n}.
  std::vector<Object*>* external = nullptr;
  int64_t IdOf(const Serializable* s);
  bool HasId(const Serializable* s) const { return ids_.count(s) != 0; }

 private:
  std::unordered_map<const Serializable*, int64_t> ids_;
  int64_t next_ = 1;
};

class ReadContext {
 public:
  std::string file;                                // named in errors
  const std::vector<Object*>* external = nullptr;  // clone mode, see WriteContext
  void Register(int64_t id, Serializable* s) { ids_[id] = s; }
  Serializable* Lookup(int64_t id) const;
  // References inside a file may point forward; they are bound once the whole file is built.
  void Defer(std::function<void()> fixup) { fixups_.push_back(std::move(fixup)); }
  void ResolveDeferred();
  // Loads another asset by path (templates, data assets); defaults to the running engine's asset database.
  std::function<Object*(std::string_view path)> loadAsset;
  Object* LoadAsset(std::string_view path) const;
  std::string path;  // current member path for error messages
  // A reference to an asset that does not exist is an error rather than a logged none (see detail::MissingAsset).
  bool strictAssets = false;
  // Tolerant reading (saved values): a member that fails to read keeps its value and a list element, set item or
  // map entry that fails is dropped; each failure is recorded as "path: reason" instead of thrown.
  bool tolerant = false;
  std::vector<std::string> errors;
  size_t FixupMark() const { return fixups_.size(); }
  void DropFixupsFrom(size_t mark) {
    if (mark < fixups_.size()) fixups_.resize(mark);
  }

 private:
  std::unordered_map<int64_t, Serializable*> ids_;
  std::vector<std::function<void()>> fixups_;
};

// Owning polymorphic value, written as {"$type": "Name", "$id": n, ...fields}.
template <class Base>
class Poly {
 public:
  Poly() = default;
  explicit Poly(std::unique_ptr<Base> p) : p_(std::move(p)) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<Base, T>>>
  Poly(std::unique_ptr<T> p) : p_(std::move(p)) {}
  Poly(Poly&&) noexcept = default;
  Poly& operator=(Poly&&) noexcept = default;
  Poly(const Poly& o) { *this = o; }
  Poly& operator=(const Poly& o);  // deep copy through the fields (defined in serial_impl)
  Base* get() const { return p_.get(); }
  Base* operator->() const { return p_.get(); }
  Base& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset(Base* p = nullptr) { p_.reset(p); }
  std::unique_ptr<Base>& ptr() { return p_; }

 private:
  std::unique_ptr<Base> p_;
};

namespace detail {
// Reference plumbing that needs the complete object model (defined in the core's sources).
GameObject* GameObjectOf(Serializable* s);  // a GameObject itself, or a component's object
Serializable* FindComponentIf(GameObject* go, bool (*test)(Serializable*));

template <class T>
T* CastReference(Serializable* s) {
  if (!s) return nullptr;
  if (auto t = dynamic_cast<T*>(s)) return t;
  if constexpr (std::is_same_v<T, GameObject>) {
    return GameObjectOf(s);
  } else {
    GameObject* go = GameObjectOf(s);
    if (!go) return nullptr;
    return dynamic_cast<T*>(FindComponentIf(go, [](Serializable* x) { return dynamic_cast<T*>(x) != nullptr; }));
  }
}

// A deep copy of a polymorphic value (defined with the copier).
std::unique_ptr<Serializable> CloneValue(const Serializable& src);

// Reads a value; engine/serial/serial.hpp defines it. A header template that reads literals names it, so a file
// that instantiates such a template without the readers fails to compile instead of linking to another's copy.
template <class T>
struct ValueReader;
}  // namespace detail

template <class Base>
Poly<Base>& Poly<Base>::operator=(const Poly& o) {
  if (this == &o) return *this;
  if (!o.p_) {
    p_.reset();
    return *this;
  }
  p_.reset(dynamic_cast<Base*>(detail::CloneValue(*o.p_).release()));
  return *this;
}

// A json member of a type declared in a header, held by pointer so that the header needs only the JSON
// declarations; where the JSON library is included it converts to json&. Copies are deep; a new one is an empty
// object.
class JsonValue {
 public:
  JsonValue();
  JsonValue(const json& value);  // NOLINT: implicit, it stands in for a json
  JsonValue(json&& value);       // NOLINT
  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other);
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue();
  json& get() { return *value_; }
  const json& get() const { return *value_; }
  operator json&() { return *value_; }              // NOLINT
  operator const json&() const { return *value_; }  // NOLINT
  json& operator[](const std::string& key);

 private:
  std::unique_ptr<json> value_;  // always set: a moved-from one holds a JSON null
};

}  // namespace engine
