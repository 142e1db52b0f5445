#pragma once
// Copies of authored fields without a text round trip (Instantiate, data-asset copies, Poly copies), and the field
// operations a type gets when it is registered. A copy follows the rules of writing a value and reading it back:
// only authored fields travel (run-time fields keep the fresh object's defaults, and so do the unlisted members of
// listed structs), references into the copied set point into the copy, and references out of it are kept (live and
// template copies) or kept only when they name an asset (asset and value copies). Types with their own WriteFields
// and ReadFields, or their own struct writer and reader, are copied through their text, with the same rules.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/serial/serial.hpp"

namespace engine {

namespace detail {
// Open-addressing map from pointers to pointers: the copy's counterpart of every object of the copied set.
class PointerMap {
 public:
  void Reserve(size_t n);
  void Put(const void* key, void* value);
  void* Get(const void* key) const;
  size_t Size() const { return count_; }
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& s : slots_)
      if (s.key) f(s.key, s.value);
  }

 private:
  struct Slot {
    const void* key = nullptr;
    void* value = nullptr;
  };
  static size_t Hash(const void* p) {
    auto x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return static_cast<size_t>(x);
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
};
}  // namespace detail

class CopyContext {
 public:
  enum class Outside {
    Keep,        // live objects and templates: references out of the copied set stay as they are
    AssetsOnly,  // data assets and values: only references to assets stay, others become null
  };
  CopyContext(Outside outside, std::string label);
  ~CopyContext();
  CopyContext(const CopyContext&) = delete;
  CopyContext& operator=(const CopyContext&) = delete;

  void Reserve(size_t objects) { objects_.Reserve(objects); }
  // dst is the copy of src; every object of the copied set is mapped before any field is copied.
  void MapObject(const Object* src, Object* dst);
  // What a reference to obj becomes in the copy: its counterpart, obj itself when it stays, or nullptr.
  Object* Counterpart(const Object* obj) const;
  // A Poly value and its copy, so that pointers to the value point to the copy.
  void MapValue(const Serializable* src, Serializable* dst);
  // Points slot at the copy of target once the whole copy is made (a pointer may refer to a later value).
  template <class E>
  void DeferValuePointer(E*& slot, const Serializable* target) {
    pointers_.push_back({&slot, target, [](void* s, Serializable* t) {
                           *static_cast<E**>(s) = detail::CastReference<std::remove_cv_t<E>>(t);
                         }});
  }
  // Through the text, with the copy's mapping: for values with their own writer and reader.
  template <class T>
  void CopyThroughText(T& dst, const T& src) {
    Text& t = TextContexts();
    json j;
    WriteValue(j, src, t.w);
    ReadValue(j, dst, t.r);
  }
  // One class level through its own WriteFields and ReadFields.
  void CopyFieldsThroughText(Serializable& dst, const Serializable& src,
                             void (*write)(const Serializable&, json&, WriteContext&),
                             void (*read)(Serializable&, const json&, ReadContext&));
  // Binds what was deferred; the copy is complete after it.
  void Finish();

 private:
  struct Text {
    WriteContext w;
    ReadContext r;
    std::vector<Object*> external;
  };
  struct Pointer {
    void* slot;
    const Serializable* target;
    void (*assign)(void* slot, Serializable* target);
  };
  Text& TextContexts();
  Outside outside_;
  std::string label_;
  detail::PointerMap objects_;
  detail::PointerMap values_;
  std::vector<Pointer> pointers_;
  std::unique_ptr<Text> text_;
};

template <class T>
void CopyValue(T& dst, const T& src, CopyContext& ctx);

// Every authored field of src onto dst, an object of the same type: through the type's registered copier, or
// through its text when the type has none.
void CopyAllFields(Serializable& dst, const Serializable& src, CopyContext& ctx);

namespace detail {

struct FieldAccess {
  template <class T>
  static constexpr bool OwnsFields = requires(const T& t) {
    { t.EngineFieldsOwner() } -> std::same_as<const T*>;
  };
  template <class T>
  static constexpr bool HasOwnType = requires(const T& t) {
    { t.EngineTypeOwner() } -> std::same_as<const T*>;
  };
  // The next class up with authored fields, if any: the base T's ENGINE_TYPE names, or, for a class without an
  // ENGINE_TYPE of its own, the nearest one that has it.
  template <class T>
  static auto NextLevelOf() {
    if constexpr (HasOwnType<T>)
      return std::type_identity<typename T::Super>{};
    else if constexpr (requires(const T& t) { t.EngineTypeOwner(); })
      return std::type_identity<
          std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<const T&>().EngineTypeOwner())>>>{};
    else
      return std::type_identity<void>{};
  }
  template <class T>
  using NextLevel = typename decltype(NextLevelOf<T>())::type;
  // T itself declares WriteFields or ReadFields by hand.
  template <class T>
  static constexpr bool DeclaresFieldIO =
      std::is_same_v<decltype(&T::WriteFields), void (T::*)(json&, WriteContext&) const> ||
      std::is_same_v<decltype(&T::ReadFields), void (T::*)(const json&, ReadContext&)>;

  template <class T>
  static void WriteBase(const T& t, json& out, WriteContext& ctx) {
    using S = typename T::Super;
    t.S::WriteFields(out, ctx);
  }
  template <class T>
  static void ReadBase(T& t, const json& in, ReadContext& ctx) {
    using S = typename T::Super;
    t.S::ReadFields(in, ctx);
  }
  // T's level as T declares it, without virtual dispatch.
  template <class T>
  static void WriteLevel(const Serializable& s, json& out, WriteContext& ctx) {
    static_cast<const T&>(s).T::WriteFields(out, ctx);
  }
  template <class T>
  static void ReadLevel(Serializable& s, const json& in, ReadContext& ctx) {
    static_cast<T&>(s).T::ReadFields(in, ctx);
  }
  // A plain transform's authored fields are its local pose, copied exactly (defined with Instantiate).
  static void CopyLocalPose(Transform& dst, const Transform& src);
};

// A fresh object of src's registered type; throws SerializationError for a type that cannot be made.
std::unique_ptr<Serializable> NewOfSameType(const Serializable& src);

template <class S>
struct FieldCopier {
  S& dst;
  const S& src;
  CopyContext& ctx;
  template <class M>
  void operator()(const char*, M member) {
    CopyValue(dst.*member, src.*member, ctx);
  }
};

// The authored fields of T's level and its bases', from src onto dst.
template <class T>
void CopyFieldsOf(T& dst, const T& src, CopyContext& ctx) {
  using Next = FieldAccess::NextLevel<T>;
  if constexpr (FieldAccess::OwnsFields<T>) {
    if constexpr (!std::is_void_v<Next>) CopyFieldsOf<Next>(dst, src, ctx);
    FieldCopier<T> c{dst, src, ctx};
    src.EngineVisitFields(c);
  } else if constexpr (FieldAccess::DeclaresFieldIO<T>) {
    // hand-written fields: this level's text holds its bases' fields too
    ctx.CopyFieldsThroughText(dst, src, &FieldAccess::WriteLevel<T>, &FieldAccess::ReadLevel<T>);
  } else if constexpr (!std::is_void_v<Next>) {
    CopyFieldsOf<Next>(dst, src, ctx);
  }
}

template <class T>
void CopyAllFieldsOf(Serializable& dst, const Serializable& src, CopyContext& ctx) {
  CopyFieldsOf<T>(static_cast<T&>(dst), static_cast<const T&>(src), ctx);
}

template <class T>
void WriteFieldsLevelOf(const Serializable& s, json& out, WriteContext& ctx) {
  const T& self = static_cast<const T&>(s);
  FieldAccess::WriteBase(self, out, ctx);
  FieldWriter<T> w{self, out, ctx};
  self.EngineVisitFields(w);
}

template <class T>
void ReadFieldsLevelOf(Serializable& s, const json& in, ReadContext& ctx) {
  T& self = static_cast<T&>(s);
  FieldAccess::ReadBase(self, in, ctx);
  FieldReader<T> r{self, in, ctx};
  self.EngineVisitFields(r);
}

template <class T>
constexpr TypeOps MakeTypeOps() {
  TypeOps ops;
  if constexpr (FieldAccess::OwnsFields<T>) {
    ops.write = &WriteFieldsLevelOf<T>;
    ops.read = &ReadFieldsLevelOf<T>;
  }
  ops.copy = &CopyAllFieldsOf<T>;
  return ops;
}

template <class T>
inline constexpr TypeOps kTypeOps = MakeTypeOps<T>();

template <class T>
void InstallTypeOps() {
  static_assert(!FieldAccess::OwnsFields<T> || FieldAccess::HasOwnType<T>,
                "a class with ENGINE_FIELDS needs its own ENGINE_TYPE");
  if constexpr (FieldAccess::HasOwnType<T>) T::StaticType().ops = &kTypeOps<T>;
  // bases with fields of their own are reached through their ENGINE_FIELDS overrides, so they need theirs too
  using Next = FieldAccess::NextLevel<T>;
  if constexpr (!std::is_void_v<Next>) InstallTypeOps<Next>();
}

template <class E>
void CopyReference(Ref<E>& dst, const Ref<E>& src, CopyContext& ctx) {
  E* p = src.Get();
  const Object* obj = nullptr;
  if (p) {
    if constexpr (std::is_base_of_v<Object, E>)
      obj = p;
    else
      obj = dynamic_cast<const Object*>(p);
  }
  Object* to = obj ? ctx.Counterpart(obj) : nullptr;
  dst = Ref<E>(to ? CastReference<E>(to) : nullptr);
}

template <class P>
void CopyPointer(P& dst, P src, CopyContext& ctx) {
  using E = std::remove_pointer_t<P>;
  dst = nullptr;
  if (!src) return;
  if (auto* obj = dynamic_cast<const Object*>(src)) {
    Object* to = ctx.Counterpart(obj);
    dst = to ? CastReference<std::remove_cv_t<E>>(to) : nullptr;
  } else if (auto* s = dynamic_cast<const Serializable*>(src)) {
    ctx.DeferValuePointer(dst, s);
  }
}

template <class E>
void CopyPoly(Poly<E>& dst, const Poly<E>& src, CopyContext& ctx) {
  if (!src) {
    dst.reset();
    return;
  }
  E* typed = dynamic_cast<E*>(NewOfSameType(*src).release());
  dst.reset(typed);
  ctx.MapValue(src.get(), typed);
  CopyAllFields(*typed, *src, ctx);
}

}  // namespace detail

template <class T>
void CopyValue(T& dst, const T& src, CopyContext& ctx) {
  using D = T;
  if constexpr (std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_same_v<D, std::string> ||
                std::is_same_v<D, Vec2> || std::is_same_v<D, Vec3> || std::is_same_v<D, Vec4> ||
                std::is_same_v<D, Vec2Int> || std::is_same_v<D, Vec3Int> || std::is_same_v<D, Quat> ||
                std::is_same_v<D, Color> || std::is_same_v<D, Rect>) {
    dst = src;
  } else if constexpr (detail::IsVector<D>::value || detail::IsDeque<D>::value || detail::IsList<D>::value) {
    dst.clear();
    // in place and without moving: deferred pointers keep the element's address
    if constexpr (detail::IsVector<D>::value) dst.reserve(src.size());
    for (const auto& e : src) {
      dst.emplace_back();
      CopyValue(dst.back(), e, ctx);
    }
  } else if constexpr (detail::IsStdArray<D>::value) {
    for (size_t i = 0; i < src.size(); ++i) CopyValue(dst[i], src[i], ctx);
  } else if constexpr (detail::IsSet<D>::value) {
    dst.clear();
    for (const auto& e : src) {
      typename D::value_type item{};
      CopyValue(item, e, ctx);
      dst.insert(std::move(item));
    }
  } else if constexpr (detail::IsOptional<D>::value) {
    if (!src) {
      dst.reset();
    } else {
      dst.emplace();
      CopyValue(*dst, *src, ctx);
    }
  } else if constexpr (detail::IsPair<D>::value) {
    CopyValue(dst.first, src.first, ctx);
    CopyValue(dst.second, src.second, ctx);
  } else if constexpr (detail::IsMap<D>::value) {
    dst.clear();
    for (const auto& [k, v] : src) {
      typename D::key_type key{};
      CopyValue(key, k, ctx);
      CopyValue(dst[key], v, ctx);
    }
  } else if constexpr (detail::IsRef<D>::value) {
    detail::CopyReference(dst, src, ctx);
  } else if constexpr (std::is_pointer_v<D>) {
    detail::CopyPointer(dst, src, ctx);
  } else if constexpr (detail::IsPoly<D>::value) {
    detail::CopyPoly(dst, src, ctx);
  } else if constexpr (detail::VisitsFields<D>) {
    detail::FieldCopier<D> c{dst, src, ctx};
    src.EngineVisitFields(c);
  } else if constexpr (detail::VisitsRecord<D>) {
    detail::FieldCopier<D> c{dst, src, ctx};
    EngineVisitRecord(c, &src);
  } else {
    // a type with its own writer and reader
    ctx.CopyThroughText(dst, src);
  }
}

}  // namespace engine
