#pragma once
// The object model's root: Serializable (fields to and from JSON, run-time type), Object (name, id, deferred
// destruction) and Ref<T>, the weak reference that turns absent once its object has been destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/pp.hpp"
#include "engine/math/math.hpp"

namespace engine {

using json = nlohmann::ordered_json;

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

// Hook bits: which per-frame callbacks a type overrides, so that empty ones cost nothing.
enum HookBits : uint32_t {
  kHookUpdate = 1u << 0,
  kHookFixedUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookAll = 0xffffffffu,
};

class TypeInfo {
 public:
  std::string name;                       // registry name: dotted full name ("Zolt.UI.UIManager")
  const TypeInfo* parent = nullptr;
  std::type_index cpp = typeid(void);
  std::function<std::unique_ptr<class Serializable>()> factory;  // empty for abstract types
  uint32_t hooks = kHookAll;
  int executionOrder = 0;
  bool IsA(const TypeInfo& other) const;
  std::string_view ShortName() const;     // after the last '.'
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
    if constexpr (std::is_base_of_v<Object, T>) obj = p;
    else obj = dynamic_cast<const Object*>(p);
    if (obj) life_ = obj->LifeToken();
    else ptr_ = nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = Get();
    if (!p) throw MissingReference("The object of type " + TypeLabel() + " has been destroyed but you are still trying to access it.");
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
}

}  // namespace engine

// Declares a registered type: its registry name, base and per-frame hooks. Use once in every class that the
// engine creates, serialises or dispatches to; a subclass without it would inherit its base's hook mask.
#define ENGINE_TYPE(T, BASE, NAME)                                                                      \
 public:                                                                                                \
  using Super [[maybe_unused]] = BASE;                                                                  \
  friend struct ::engine::detail::HookProbe;                                                            \
  static const ::engine::TypeInfo& StaticType() {                                                       \
    static const ::engine::TypeInfo& info = ::engine::detail::MakeTypeInfo<T>(NAME, &BASE::StaticType()); \
    return info;                                                                                        \
  }                                                                                                     \
  const ::engine::TypeInfo& GetType() const override { return StaticType(); }                          \
                                                                                                        \
 private:

// Authored fields of a Serializable subclass, in declaration order; bases' fields come first.
#define ENGINE_FIELD_WRITE_(obj, f) ::engine::WriteField(out, #f, f, ctx);
#define ENGINE_FIELD_READ_(obj, f) ::engine::ReadField(in, #f, f, ctx);
#define ENGINE_FIELDS(...)                                                                  \
 public:                                                                                    \
  void WriteFields(::engine::json& out, ::engine::WriteContext& ctx) const override {      \
    Super::WriteFields(out, ctx);                                                           \
    ENGINE_PP_FOR_EACH(ENGINE_FIELD_WRITE_, _, __VA_ARGS__)                                 \
  }                                                                                         \
  void ReadFields(const ::engine::json& in, ::engine::ReadContext& ctx) override {          \
    Super::ReadFields(in, ctx);                                                             \
    ENGINE_PP_FOR_EACH(ENGINE_FIELD_READ_, _, __VA_ARGS__)                                  \
  }                                                                                         \
                                                                                            \
 private:

// Fields of a plain struct or class (no virtuals, no base fields) used as a value inside other fields.
#define ENGINE_STRUCT_FIELDS(...)                                                           \
 public:                                                                                    \
  void EngineWriteFields(::engine::json& out, ::engine::WriteContext& ctx) const {         \
    ENGINE_PP_FOR_EACH(ENGINE_FIELD_WRITE_, _, __VA_ARGS__)                                 \
  }                                                                                         \
  void EngineReadFields(const ::engine::json& in, ::engine::ReadContext& ctx) {             \
    ENGINE_PP_FOR_EACH(ENGINE_FIELD_READ_, _, __VA_ARGS__)                                  \
  }

// Non-intrusive form for saved records: ENGINE_RECORD(Completion, level, wave) after the struct, in its namespace.
#define ENGINE_RECORD_WRITE_(v, f) ::engine::WriteField(out, #f, v.f, ctx);
#define ENGINE_RECORD_READ_(v, f) ::engine::ReadField(in, #f, v.f, ctx);
#define ENGINE_RECORD(T, ...)                                                                            \
  inline void EngineWriteRecord(::engine::json& out, const T& value, ::engine::WriteContext& ctx) {      \
    ENGINE_PP_FOR_EACH(ENGINE_RECORD_WRITE_, value, __VA_ARGS__)                                         \
  }                                                                                                      \
  inline void EngineReadRecord(const ::engine::json& in, T& value, ::engine::ReadContext& ctx) {          \
    ENGINE_PP_FOR_EACH(ENGINE_RECORD_READ_, value, __VA_ARGS__)                                          \
  }                                                                                                      \
  template <class BasicJson>                                                                             \
  void to_json(BasicJson& j, const T& value) {                                                           \
    ::engine::WriteContext ctx;                                                                          \
    ::engine::json out = ::engine::json::object();                                                       \
    EngineWriteRecord(out, value, ctx);                                                                  \
    if constexpr (std::is_same_v<BasicJson, ::engine::json>) j = std::move(out);                         \
    else j = BasicJson::parse(out.dump());                                                               \
  }                                                                                                      \
  template <class BasicJson>                                                                             \
  void from_json(const BasicJson& j, T& value) {                                                         \
    ::engine::ReadContext ctx;                                                                           \
    if constexpr (std::is_same_v<BasicJson, ::engine::json>) EngineReadRecord(j, value, ctx);            \
    else EngineReadRecord(::engine::json::parse(j.dump()), value, ctx);                                  \
  }

#include "engine/core/type_info.hpp"
