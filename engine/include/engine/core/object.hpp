#pragma once
// The object model's root: Serializable (fields to and from JSON, run-time type), Object (name, id, deferred
// destruction) and Ref<T>, the weak reference that turns absent once its object has been destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/pp.hpp"
#include "engine/math/math.hpp"

namespace engine {

using json = nlohmann::ordered_json;

class Serializable;
class Object;
class GameObject;
class Component;
class Behaviour;
class Transform;
class WriteContext;
class ReadContext;
class MethodTable;
class TypeInfo;
struct Lifecycle;

struct MissingReference : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CopyContext;

namespace detail {
// What a registered type does with its authored fields; filled in by TypeRegistry::Register.
struct TypeOps {
  // This type's level of WriteFields and ReadFields: the base's, then the fields its ENGINE_FIELDS names.
  void (*write)(const Serializable& self, json& out, WriteContext& ctx) = nullptr;
  void (*read)(Serializable& self, const json& in, ReadContext& ctx) = nullptr;
  // Every authored field of an object of exactly this type onto another one (Instantiate, asset copies).
  void (*copy)(Serializable& dst, const Serializable& src, CopyContext& ctx) = nullptr;
};
// Friend of every ENGINE_TYPE class: how the field machinery reaches protected overrides and members.
struct FieldAccess;
}  // namespace detail

// Hook bits: which per-frame callbacks a type overrides, so that empty ones cost nothing.
enum HookBits : uint32_t {
  kHookUpdate = 1u << 0,
  kHookFixedUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookAll = 0xffffffffu,
};

class TypeInfo {
 public:
  std::string name;  // registry name: dotted full name ("Zolt.UI.UIManager")
  const TypeInfo* parent = nullptr;
  std::type_index cpp = typeid(void);
  std::function<std::unique_ptr<class Serializable>()> factory;  // empty for abstract types
  uint32_t hooks = kHookAll;
  int executionOrder = 0;
  mutable const detail::TypeOps* ops = nullptr;  // set when the type is registered
  bool IsA(const TypeInfo& other) const;
  std::string_view ShortName() const;  // after the last '.'
};

class Serializable {
 public:
  virtual ~Serializable() = default;
  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const { return StaticType(); }
  // Authored fields, bases first, in declaration order.
  virtual void WriteFields(json& out, WriteContext& ctx) const {}
  virtual void ReadFields(const json& in, ReadContext& ctx) {}
};

namespace detail {
struct Life {
  Object* object = nullptr;
  bool alive = true;
};
// Per-type hook detection; friend of every ENGINE_TYPE class so protected overrides are visible.
struct HookProbe;
}  // namespace detail

class Object : public Serializable {
 public:
  Object();
  ~Object() override;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }

  virtual const std::string& Name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }
  int GetInstanceID() const { return instanceId_; }
  // False once the destruction pass has run for this object.
  bool IsAlive() const { return life_->alive; }
  // True from the Destroy call on: the object gets no more callbacks but still tests present.
  bool IsDestroying() const { return destroying_; }
  const std::shared_ptr<detail::Life>& LifeToken() const { return life_; }

  // Where a data asset or template root was loaded from ("templates/hero"); empty for scene and run-time objects.
  const std::string& AssetPath() const { return assetPath_; }
  void SetAssetPath(std::string p) { assetPath_ = std::move(p); }

  static void Destroy(Object* obj, float delaySeconds = 0);  // deferred; the delay is scaled time
  static void DestroyImmediate(Object* obj);                 // tools and tests only
  static void DontDestroyOnLoad(Object* obj);

  // Defined in engine/assets/instantiate.hpp.
  template <class T>
  static T* Instantiate(const T& original);
  template <class T>
  static T* Instantiate(const T& original, Transform* parent, bool worldPositionStays = false);
  template <class T>
  static T* Instantiate(const T& original, Vec3 position, Quat rotation, Transform* parent = nullptr);

  // Defined in engine/core/find.hpp.
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

  static const MethodTable& StaticMethods();
  virtual const MethodTable& Methods() const;

 protected:
  friend class Engine;
  friend struct Lifecycle;
  std::string name_;
  int instanceId_ = 0;
  bool destroying_ = false;
  std::string assetPath_;
  std::shared_ptr<detail::Life> life_;
};

// A weak, liveness-testing reference. T may be an interface type implemented by an Object subclass.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    if (o.Get()) Reset(o.Get());
  }
  void Reset(T* p = nullptr) {
    ptr_ = p;
    life_.reset();
    if (!p) return;
    const Object* obj;
    if constexpr (std::is_base_of_v<Object, T>)
      obj = p;
    else
      obj = dynamic_cast<const Object*>(p);
    if (obj)
      life_ = obj->LifeToken();
    else
      ptr_ = nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = Get();
    if (!p)
      throw MissingReference("The object of type " + TypeLabel() +
                             " has been destroyed but you are still trying to access it.");
    return p;
  }
  T& operator*() const { return *operator->(); }
  // The raw pointer even when dead; for identity only (never dereference).
  T* Raw() const { return ptr_; }
  friend bool operator==(const Ref& r, std::nullptr_t) { return r.Get() == nullptr; }
  friend bool operator!=(const Ref& r, std::nullptr_t) { return r.Get() != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  static std::string TypeLabel() { return typeid(T).name(); }
  T* ptr_ = nullptr;
  std::shared_ptr<detail::Life> life_;
};

template <class T>
Ref<T> MakeRef(T* p) {
  return Ref<T>(p);
}

namespace detail {
template <class T>
const TypeInfo& MakeTypeInfo(std::string_view name, const TypeInfo* parent, int order = 0);
// The ENGINE_FIELDS overrides: run the registered level of the named type (throws for an unregistered one).
void WriteFieldsOfLevel(const TypeInfo& level, const Serializable& self, json& out, WriteContext& ctx);
void ReadFieldsOfLevel(const TypeInfo& level, Serializable& self, const json& in, ReadContext& ctx);
// Bodies in engine/serial/serial.hpp; templates so that a header naming them needs no JSON.
template <class Json, class T>
void WriteVisitedFields(const T& self, Json& out, WriteContext& ctx);
template <class Json, class T>
void ReadVisitedFields(T& self, const Json& in, ReadContext& ctx);
template <class Json, class T>
void RecordToJson(Json& j, const T& value);
template <class Json, class T>
void RecordFromJson(const Json& j, T& value);
}  // namespace detail

}  // namespace engine

// Declares a registered type: its registry name, base and per-frame hooks. Use once in every class that the
// engine creates, serialises or dispatches to; a subclass without it would inherit its base's hook mask.
#define ENGINE_TYPE(T, BASE, NAME)                                                                        \
 public:                                                                                                  \
  using Super [[maybe_unused]] = BASE;                                                                    \
  friend struct ::engine::detail::HookProbe;                                                              \
  friend struct ::engine::detail::FieldAccess;                                                            \
  const T* EngineTypeOwner() const;                                                                       \
  static const ::engine::TypeInfo& StaticType() {                                                         \
    static const ::engine::TypeInfo& info = ::engine::detail::MakeTypeInfo<T>(NAME, &BASE::StaticType()); \
    return info;                                                                                          \
  }                                                                                                       \
  const ::engine::TypeInfo& GetType() const override { return StaticType(); }                             \
                                                                                                          \
 private:

// Field lists are visitors: EngineVisitFields(v) calls v("name", &Class::name) for each listed field, in order.
// Readers, writers and the copier are visitors instantiated where a type is registered (engine/serial), so a class
// body names no JSON code.
#define ENGINE_FIELD_VISIT_(unused, f) v(#f, &EngineSelf_::f);
#define ENGINE_VISIT_FIELDS_(...)                             \
  template <class EngineVisitor_>                             \
  void EngineVisitFields(EngineVisitor_& v) const {           \
    using EngineSelf_ = std::remove_cvref_t<decltype(*this)>; \
    ENGINE_PP_FOR_EACH(ENGINE_FIELD_VISIT_, _, __VA_ARGS__)   \
  }

// Authored fields of a Serializable subclass, in declaration order; bases' fields come first. The class needs its
// own ENGINE_TYPE, and the type must be registered before its fields are read, written or copied.
#define ENGINE_FIELDS(...)                                                            \
 public:                                                                              \
  ENGINE_VISIT_FIELDS_(__VA_ARGS__)                                                   \
  auto EngineFieldsOwner() const->decltype(this);                                     \
  void WriteFields(::engine::json& out, ::engine::WriteContext& ctx) const override { \
    ::engine::detail::WriteFieldsOfLevel(StaticType(), *this, out, ctx);              \
  }                                                                                   \
  void ReadFields(const ::engine::json& in, ::engine::ReadContext& ctx) override {    \
    ::engine::detail::ReadFieldsOfLevel(StaticType(), *this, in, ctx);                \
  }                                                                                   \
                                                                                      \
 private:

// Fields of a plain struct or class (no virtuals, no base fields) used as a value inside other fields.
#define ENGINE_STRUCT_FIELDS(...)   \
 public:                            \
  ENGINE_VISIT_FIELDS_(__VA_ARGS__) \
  ENGINE_STRUCT_FIELDS_IO_()

// The same for a struct that extends another listed struct: BASE's fields first, then these.
#define ENGINE_STRUCT_FIELDS_AFTER(BASE, ...)                 \
 public:                                                      \
  template <class EngineVisitor_>                             \
  void EngineVisitFields(EngineVisitor_& v) const {           \
    BASE::EngineVisitFields(v);                               \
    using EngineSelf_ = std::remove_cvref_t<decltype(*this)>; \
    ENGINE_PP_FOR_EACH(ENGINE_FIELD_VISIT_, _, __VA_ARGS__)   \
  }                                                           \
  ENGINE_STRUCT_FIELDS_IO_()

// The listed fields as members of a JSON object, for hand-written WriteFields and ReadFields.
#define ENGINE_STRUCT_FIELDS_IO_()                                              \
  template <class EngineJson_>                                                  \
  void EngineWriteFields(EngineJson_& out, ::engine::WriteContext& ctx) const { \
    ::engine::detail::WriteVisitedFields(*this, out, ctx);                      \
  }                                                                             \
  template <class EngineJson_>                                                  \
  void EngineReadFields(const EngineJson_& in, ::engine::ReadContext& ctx) {    \
    ::engine::detail::ReadVisitedFields(*this, in, ctx);                        \
  }

// Non-intrusive form for saved records: ENGINE_RECORD(Completion, level, wave) after the struct, in its namespace.
#define ENGINE_RECORD_VISIT_(T, f) v(#f, &T::f);
#define ENGINE_RECORD(T, ...)                                \
  template <class EngineVisitor_>                            \
  void EngineVisitRecord(EngineVisitor_& v, const T*) {      \
    ENGINE_PP_FOR_EACH(ENGINE_RECORD_VISIT_, T, __VA_ARGS__) \
  }                                                          \
  template <class BasicJson>                                 \
  void to_json(BasicJson& j, const T& value) {               \
    ::engine::detail::RecordToJson(j, value);                \
  }                                                          \
  template <class BasicJson>                                 \
  void from_json(const BasicJson& j, T& value) {             \
    ::engine::detail::RecordFromJson(j, value);              \
  }

#include "engine/core/type_info.hpp"
