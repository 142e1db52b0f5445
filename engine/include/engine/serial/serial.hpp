/*
 * Turns C++ values into JSON and back, choosing the form for a type at compile time. WriteValue
 * and ReadValue pick one branch per type and recurse through containers; for a type with fields
 * they pass a FieldWriter or FieldReader to its visitor, which comes back through WriteField or
 * ReadField for a member. The contexts carry the state shared along the way: ids when writing;
 * ids, the current path and deferred fixups when reading. A $ref is only noted while reading, so
 * whoever makes a ReadContext must call ResolveDeferred afterwards, while the context and the
 * values read still stand at the same addresses. The Json struct and the two Record functions do
 * this for a single value.
 */
#pragma once
// Field serialisation over ordered JSON: declaration order, compact text, enums as integers, floats in their
// shortest text (0.3f is written 0.3), references as {"$ref": id} within a file, {"$asset": "path"} across files.
#include <array>
#include <charconv>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/serial/context.hpp"
#include "engine/text/enum.hpp"

namespace engine {

// Declared ahead because FieldWriter and FieldReader below call these two before their
// definitions.
template <class T>
void WriteField(json& out, const char* name, const T& v, WriteContext& ctx);
template <class T>
void ReadField(const json& in, const char* name, T& v, ReadContext& ctx);

namespace detail {
// Compile-time tests of a type's shape, used to pick branches in WriteValue and ReadValue. The
// primary template says false and a partial specialisation says true; allocators, comparers and
// hashers are left as parameters, so containers with custom ones match too.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsDeque : std::false_type {};
template <class T, class A>
struct IsDeque<std::deque<T, A>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T, class A>
struct IsList<std::list<T, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
// True for ordered and unordered maps alike, so both share one JSON form. A multimap matches
// neither specialisation.
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <class T>
struct IsSet : std::false_type {};
template <class K, class C, class A>
struct IsSet<std::set<K, C, A>> : std::true_type {};
template <class K, class H, class E, class A>
struct IsSet<std::unordered_set<K, H, E, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
// The element alias gives the branches the target type, which they need for casting and for error
// messages.
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using element = T;
};
template <class T>
struct IsPoly : std::false_type {};
template <class T>
struct IsPoly<Poly<T>> : std::true_type {
  using element = T;
};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

// The double whose shortest text equals the float's shortest text, so JSON shows 0.3 and not 0.30000001192092896.
double FloatToJsonDouble(float f);

// Reference plumbing that needs the complete object model (defined in the core's sources).
void WriteObjectRef(json& j, const Object* obj, WriteContext& ctx);
const std::string& SerializableTypeName(const Serializable& s);
std::unique_ptr<Serializable> CreateByTypeName(std::string_view name, const ReadContext& ctx);
[[noreturn]] void ThrowMismatch(const ReadContext& ctx, std::string_view expected, const json& got);
[[noreturn]] void ThrowBadValue(const ReadContext& ctx, std::string_view reason);
[[noreturn]] void ThrowBadValueAt(const ReadContext& ctx, const std::string& path, std::string_view reason);
// A reference to an asset that does not exist: throws when references are strict (ReadContext::strictAssets or
// AssetDatabase::SetStrictReferences), otherwise logs a warning naming the file and the place and reads as none.
void MissingAsset(const ReadContext& ctx, const std::string& path);
// A readable name of a C++ type for messages: the registry name when it has one.
std::string TypeLabel(const std::type_info& type);
template <class T>
std::string TypeLabelOf() {
  if constexpr (requires { T::StaticType(); })
    return T::StaticType().name;
  else
    return TypeLabel(typeid(T));
}
// In tolerant mode, runs read() and turns a SerializationError into a recorded error; returns false then.
bool ReadTolerantly(ReadContext& ctx, const std::function<void()>& read);
bool DeeperThan(std::string_view text, int limit);

// Converts a JSON number to D or throws, so a value never wraps silently: 300 read into a uint8_t
// is above 255 and is refused, and so is -1 for any unsigned D.
template <class D>
D CheckedInteger(const json& j, const ReadContext& ctx) {
  // Must come before the is_number_integer test, which is also true for unsigned numbers. A value
  // above the int64_t maximum would turn negative in the signed branch.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<D>::max()))
      ThrowBadValue(ctx, "integer out of range: " + j.dump());
    return static_cast<D>(u);
  }
  if (j.is_number_integer()) {
    int64_t i = j.get<int64_t>();
    if constexpr (std::is_unsigned_v<D>) {
      if (i < 0 || static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<D>::max()))
        ThrowBadValue(ctx, "integer out of range: " + j.dump());
    } else {
      // Both limits of a signed D fit in int64_t, so comparing in that type loses nothing.
      if (i < static_cast<int64_t>(std::numeric_limits<D>::min()) ||
          i > static_cast<int64_t>(std::numeric_limits<D>::max()))
        ThrowBadValue(ctx, "integer out of range: " + j.dump());
    }
    return static_cast<D>(i);
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // whole numbers written as 2.0 are fine; 2.5 or 1e300 are not integers of D
    if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(std::numeric_limits<D>::min()) ||
        d >= static_cast<double>(std::numeric_limits<D>::max()) + 1.0)
      ThrowBadValue(ctx, "not an integer of the field's range: " + j.dump());
    return static_cast<D>(d);
  }
  ThrowMismatch(ctx, "integer", j);
}

// Field visitors: ENGINE_FIELDS, ENGINE_STRUCT_FIELDS and ENGINE_RECORD call them with each field's name and
// member pointer.
template <class S>
struct FieldWriter {
  const S& self;
  json& out;
  WriteContext& ctx;
  template <class M>
  void operator()(const char* name, M member) {
    WriteField(out, name, self.*member, ctx);
  }
};
template <class S>
struct FieldReader {
  S& self;
  const json& in;
  ReadContext& ctx;
  template <class M>
  void operator()(const char* name, M member) {
    ReadField(in, name, self.*member, ctx);
  }
};
// Accepts any name and member pointer and does nothing; it serves only to ask, in the two concepts
// below, whether a type can be visited.
struct AnyFieldVisitor {
  template <class M>
  void operator()(const char*, M) {}
};
// Holds for types with a member EngineVisitFields callable on a const object.
template <class T>
concept VisitsFields = requires(const T& t, AnyFieldVisitor& v) {
  t.EngineVisitFields(v);
};
// Holds for types visited by a free EngineVisitRecord found through a typed pointer. The null
// pointer is never used, as a requires expression is not evaluated.
template <class T>
concept VisitsRecord = requires(AnyFieldVisitor& v) {
  EngineVisitRecord(v, static_cast<const T*>(nullptr));
};

}  // namespace detail

// Declared ahead because the field functions and the value functions call each other.
template <class T>
void WriteValue(json& j, const T& v, WriteContext& ctx);
template <class T>
void ReadValue(const json& j, T& v, ReadContext& ctx);

template <class T>
void WriteField(json& out, const char* name, const T& v, WriteContext& ctx) {
  // Indexing adds the member when it is missing, at the end of the object, which gives declaration
  // order. The slot is filled before another member is added to out, since growing an ordered
  // object may move its members.
  json& slot = out[name];
  WriteValue(slot, v, ctx);
}

template <class T>
void ReadField(const json& in, const char* name, T& v, ReadContext& ctx) {
  // Anything but an object counts as having no members, so v keeps its value and no error is
  // raised.
  if (!in.is_object()) return;
  auto it = in.find(name);
  if (it == in.end()) return;  // missing members keep their defaults
  std::string saved = ctx.path;
  // Builds the place named in error messages: inside "player" the member "hp" becomes "player.hp",
  // and at the top level just "hp".
  ctx.path = saved.empty() ? std::string(name) : saved + "." + name;
  // Only types that can be assigned by copy can be put back after a failed read. For the others an
  // error passes on to the caller even in tolerant mode.
  if constexpr (std::is_copy_assignable_v<T>) {
    if (ctx.tolerant) {
      // the member keeps what it held when its text does not read
      T before = v;
      // References met inside v are queued with the addresses they will fill. When the read fails,
      // those queued since this mark are dropped, or they would later write into a member that has
      // been restored or storage that has been freed.
      size_t mark = ctx.FixupMark();
      if (!detail::ReadTolerantly(ctx, [&] { ReadValue(*it, v, ctx); })) {
        ctx.DropFixupsFrom(mark);
        v = std::move(before);
      }
      ctx.path = std::move(saved);
      return;
    }
  }
  { ReadValue(*it, v, ctx); }
  // Not reached when ReadValue throws, so ctx.path is then left naming the member that failed.
  ctx.path = std::move(saved);
}

template <class T>
void WriteValue(json& j, const T& v, WriteContext& ctx) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    j = v;
  } else if constexpr (std::is_enum_v<D>) {
    j = static_cast<int64_t>(v);
  } else if constexpr (std::is_integral_v<D>) {
    j = v;
  } else if constexpr (std::is_same_v<D, float>) {
    j = detail::FloatToJsonDouble(v);
  } else if constexpr (std::is_floating_point_v<D>) {
    j = static_cast<double>(v);
  } else if constexpr (std::is_same_v<D, std::string>) {
    j = v;
  } else if constexpr (std::is_same_v<D, Vec2>) {
    j = json::array({detail::FloatToJsonDouble(v.x), detail::FloatToJsonDouble(v.y)});
  } else if constexpr (std::is_same_v<D, Vec3>) {
    j = json::array({detail::FloatToJsonDouble(v.x), detail::FloatToJsonDouble(v.y), detail::FloatToJsonDouble(v.z)});
  } else if constexpr (std::is_same_v<D, Vec4>) {
    j = json::array({detail::FloatToJsonDouble(v.x), detail::FloatToJsonDouble(v.y), detail::FloatToJsonDouble(v.z),
                     detail::FloatToJsonDouble(v.w)});
  } else if constexpr (std::is_same_v<D, Vec2Int>) {
    j = json::array({v.x, v.y});
  } else if constexpr (std::is_same_v<D, Vec3Int>) {
    j = json::array({v.x, v.y, v.z});
  } else if constexpr (std::is_same_v<D, Quat>) {
    j = json::array({detail::FloatToJsonDouble(v.x), detail::FloatToJsonDouble(v.y), detail::FloatToJsonDouble(v.z),
                     detail::FloatToJsonDouble(v.w)});
  } else if constexpr (std::is_same_v<D, Color>) {
    j = json::array({detail::FloatToJsonDouble(v.r), detail::FloatToJsonDouble(v.g), detail::FloatToJsonDouble(v.b),
                     detail::FloatToJsonDouble(v.a)});
  } else if constexpr (std::is_same_v<D, Rect>) {
    j = json::array({detail::FloatToJsonDouble(v.x), detail::FloatToJsonDouble(v.y), detail::FloatToJsonDouble(v.width),
                     detail::FloatToJsonDouble(v.height)});
  } else if constexpr (detail::IsVector<D>::value || detail::IsStdArray<D>::value || detail::IsDeque<D>::value ||
                       detail::IsList<D>::value || detail::IsSet<D>::value) {
    // Sequences and sets share one form, a plain array in iteration order. Starting from
    // json::array() makes an empty container come out as [] and not as null.
    j = json::array();
    for (const auto& e : v) {
      json item;
      WriteValue(item, e, ctx);
      j.push_back(std::move(item));
    }
  } else if constexpr (detail::IsOptional<D>::value) {
    if (v)
      WriteValue(j, *v, ctx);
    else
      j = nullptr;
  } else if constexpr (detail::IsPair<D>::value) {
    // A pair is an array of exactly two items, which is also what the reader insists on.
    json a, b;
    WriteValue(a, v.first, ctx);
    WriteValue(b, v.second, ctx);
    j = json::array({std::move(a), std::move(b)});
  } else if constexpr (detail::IsMap<D>::value) {
    using K = typename D::key_type;
    if constexpr (std::is_same_v<K, std::string>) {
      j = json::object();
      // unordered maps are written in key order so that equal maps give equal text
      std::map<std::string, const typename D::mapped_type*> sorted;
      for (const auto& [k, val] : v) sorted.emplace(k, &val);
      for (const auto& [k, val] : sorted) WriteValue(j[k], *val, ctx);
    } else {
      // JSON object keys must be strings, so maps with other keys become an array of [key, value]
      // rows: a map from int to bool holding 3 and true is written [[3,true]].
      j = json::array();
      std::vector<std::pair<json, json>> rows;
      for (const auto& [k, val] : v) {
        json a, b;
        WriteValue(a, k, ctx);
        WriteValue(b, val, ctx);
        rows.emplace_back(std::move(a), std::move(b));
      }
      if constexpr (!detail::IsMap<std::map<K, int>>::value) {
      }
      for (auto& [a, b] : rows) j.push_back(json::array({std::move(a), std::move(b)}));
    }
  } else if constexpr (detail::IsRef<D>::value) {
    using E = typename detail::IsRef<D>::element;
    E* p = v.Get();
    // Stays null both for an empty Ref and for a target that turns out not to be an Object. The
    // dynamic_cast is needed only when E does not derive from Object.
    const Object* obj = nullptr;
    if (p) {
      if constexpr (std::is_base_of_v<Object, E>)
        obj = p;
      else
        obj = dynamic_cast<const Object*>(p);
    }
    detail::WriteObjectRef(j, obj, ctx);
  } else if constexpr (std::is_pointer_v<D>) {
    using E = std::remove_cv_t<std::remove_pointer_t<D>>;
    static_assert(std::is_base_of_v<Serializable, E> || std::is_polymorphic_v<E>,
                  "pointer fields must point at Serializable types");
    if (!v) {
      j = nullptr;
    } else if (auto obj = dynamic_cast<const Object*>(v)) {
      detail::WriteObjectRef(j, obj, ctx);
    } else if (auto s = dynamic_cast<const Serializable*>(v)) {
      // A Serializable that is not an Object is named by its id in this context. The Poly branch
      // below asks the same IdOf for the $id it writes with the owned object, which is how the
      // reader pairs the two.
      j = json{{"$ref", ctx.IdOf(s)}};
    } else {
      j = nullptr;
    }
  } else if constexpr (detail::IsPoly<D>::value) {
    if (!v) {
      j = nullptr;
    } else {
      j = json::object();
      // The reader needs $type to create the object before it can read anything else. The level's
      // own fields then go into the same JSON object, beside $type and $id.
      j["$type"] = detail::SerializableTypeName(*v);
      j["$id"] = ctx.IdOf(v.get());
      v->WriteFields(j, ctx);
    }
  } else if constexpr (detail::VisitsFields<D>) {
    j = json::object();
    detail::FieldWriter<D> w{v, j, ctx};
    v.EngineVisitFields(w);
  } else if constexpr (detail::VisitsRecord<D>) {
    j = json::object();
    detail::FieldWriter<D> w{v, j, ctx};
    EngineVisitRecord(w, &v);
  } else if constexpr (requires(const D& d, json& o, WriteContext& c) { d.EngineWriteFields(o, c); }) {
    j = json::object();
    v.EngineWriteFields(j, ctx);
  } else if constexpr (requires(const D& d, json& o, WriteContext& c) { EngineWrite(o, d, c); }) {
    // Unlike the branches above, j is not made an object first, so a free EngineWrite may choose
    // any JSON form. The matching EngineRead branch makes no object check either.
    EngineWrite(j, v, ctx);
  } else {
    // The condition depends on D, so it fails only when this branch is instantiated for a type
    // that matched nothing above.
    static_assert(sizeof(D) == 0, "type has no serialisation: add ENGINE_STRUCT_FIELDS or ENGINE_RECORD");
  }
}

namespace detail {
template <class F>
F ReadFloat(const json& j, const ReadContext& ctx) {
  if (!j.is_number()) ThrowMismatch(ctx, "number", j);
  const double d = j.get<double>();
  if constexpr (std::is_same_v<F, float>) {
    // A finite double beyond the float range, such as 1e39, cannot be cast to float with a defined
    // result, so it is refused first. A double field skips this check.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      ThrowBadValue(ctx, "number out of the float range: " + j.dump());
  }
  return static_cast<F>(d);
}
template <class T>
void ReadFloats(const json& j, T* dst, size_t n, const ReadContext& ctx) {
  // Extra items are ignored and too few are an error. The length is checked before dst is touched,
  // but a bad item further on leaves the earlier ones already written.
  if (!j.is_array() || j.size() < n) ThrowMismatch(ctx, "array of " + std::to_string(n) + " numbers", j);
  for (size_t i = 0; i < n; ++i) dst[i] = ReadFloat<T>(j[i], ctx);
}
// Reads either kind of reference: with rawOut set the raw pointer is filled and out is ignored,
// otherwise out is. Of the keys $ref, $ptr and $asset, the first found in that order decides.
template <class T>
void ReadReference(const json& j, Ref<T>& out, T** rawOut, ReadContext& ctx) {
  auto assign = [&out, rawOut](T* p) {
    if (rawOut)
      *rawOut = p;
    else
      out = Ref<T>(p);
  };
  if (j.is_null()) {
    assign(nullptr);
    return;
  }
  if (!j.is_object()) ThrowMismatch(ctx, "reference", j);
  if (auto it = j.find("$ref"); it != j.end()) {
    if (!it->is_number_integer()) ThrowMismatch(ctx, "integer $ref", *it);
    int64_t id = it->get<int64_t>();
    ReadContext* c = &ctx;
    // A copy's text refers to values outside the copied set by ids it never defines: those read as null.
    ctx.Defer([c, id, rawOut, o = &out, path = ctx.path] {
      Serializable* s = c->Lookup(id);
      T* p = CastReference<T>(s);
      // An object of the wrong type is an error in every case; an unknown id is one only when
      // there is no external list.
      if (!p && (s || !c->external))
        ThrowBadValueAt(*c, path,
                        s ? "object " + std::to_string(id) + " is not a " + TypeLabelOf<T>()
                          : "no object with id " + std::to_string(id) + " in the file");
      if (rawOut)
        *rawOut = p;
      else
        *o = Ref<T>(p);
    });
    return;
  }
  if (auto it = j.find("$ptr"); it != j.end()) {
    if (!it->is_number_unsigned() && !it->is_number_integer()) ThrowMismatch(ctx, "integer $ptr", *it);
    size_t n = it->get<size_t>();
    // $ptr is an index into the external list. Without a list, or with an index past its end, the
    // reference reads as null; -1 converts to the largest size_t and so ends up null too.
    Object* o = (ctx.external && n < ctx.external->size()) ? (*ctx.external)[n] : nullptr;
    assign(CastReference<T>(o));
    return;
  }
  if (auto it = j.find("$asset"); it != j.end()) {
    if (!it->is_string()) ThrowMismatch(ctx, "asset path", *it);
    const std::string& path = it->get_ref<const std::string&>();
    Object* asset = ctx.LoadAsset(path);
    if (!asset) {
      MissingAsset(ctx, path);
      assign(nullptr);
      return;
    }
    T* p = CastReference<T>(asset);
    // Unlike a missing asset, one of the wrong type throws whether references are strict or not.
    if (!p) ThrowBadValue(ctx, "asset " + path + " is not a " + TypeLabelOf<T>());
    assign(p);
    return;
  }
  ThrowMismatch(ctx, "reference", j);
}
}  // namespace detail

template <class T>
void ReadValue(const json& j, T& v, ReadContext& ctx) {
  using D = T;
  // Tested before the integral branch because bool is an integral type, and CheckedInteger would
  // refuse true and false. Integers are accepted as well: 0 is false, any other is true.
  if constexpr (std::is_same_v<D, bool>) {
    if (j.is_boolean())
      v = j.get<bool>();
    else if (j.is_number_integer())
      v = j.get<int64_t>() != 0;
    else
      detail::ThrowMismatch(ctx, "bool", j);
  } else if constexpr (std::is_enum_v<D>) {
    if (!j.is_number()) detail::ThrowMismatch(ctx, "integer", j);
    D e = static_cast<D>(detail::CheckedInteger<std::underlying_type_t<D>>(j, ctx));
    if constexpr (ReflectedEnum<D>) {
      // An enum declared with ENGINE_ENUM accepts only its listed values, so 3 is refused when
      // just 1 and 2 are listed. Other enums take any number their underlying type can hold.
      if (!EnumIsDefined(e)) detail::ThrowBadValue(ctx, "unknown enum value " + j.dump());
    }
    v = e;
  } else if constexpr (std::is_integral_v<D>) {
    v = detail::CheckedInteger<D>(j, ctx);
  } else if constexpr (std::is_floating_point_v<D>) {
    v = detail::ReadFloat<D>(j, ctx);
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (!j.is_string()) detail::ThrowMismatch(ctx, "string", j);
    v = j.get<std::string>();
  } else if constexpr (std::is_same_v<D, Vec2> || std::is_same_v<D, Vec3> || std::is_same_v<D, Vec4>) {
    // Fills the vector through the address of x, so the type must hold nothing but consecutive
    // floats; the size then gives the count, 12 / 4 = 3 for three floats.
    detail::ReadFloats(j, &v.x, sizeof(D) / sizeof(float), ctx);
  } else if constexpr (std::is_same_v<D, Vec2Int> || std::is_same_v<D, Vec3Int>) {
    constexpr size_t n = sizeof(D) / sizeof(int);
    if (!j.is_array() || j.size() < n) detail::ThrowMismatch(ctx, "integer array", j);
    for (size_t i = 0; i < n; ++i) (&v.x)[i] = detail::CheckedInteger<int>(j[i], ctx);
  } else if constexpr (std::is_same_v<D, Quat>) {
    float f[4];
    detail::ReadFloats(j, f, 4, ctx);
    // The text holds x, y, z, w but the constructor takes w first: [0,0,0,1] becomes Quat(1, 0, 0,
    // 0).
    v = Quat(f[3], f[0], f[1], f[2]);
  } else if constexpr (std::is_same_v<D, Color>) {
    // Three numbers are a colour without alpha, which is then 1. Any other form must have at least
    // four.
    if (j.is_array() && j.size() == 3) {
      float f[3];
      detail::ReadFloats(j, f, 3, ctx);
      v = Color(f[0], f[1], f[2], 1);
    } else {
      detail::ReadFloats(j, &v.r, 4, ctx);
    }
  } else if constexpr (std::is_same_v<D, Rect>) {
    detail::ReadFloats(j, &v.x, 4, ctx);
  } else if constexpr (detail::IsVector<D>::value || detail::IsDeque<D>::value || detail::IsList<D>::value) {
    if (!j.is_array()) detail::ThrowMismatch(ctx, "array", j);
    v.clear();
    // Needed for correctness, not just speed: deferred references keep the addresses of elements,
    // and growth of the vector would move them. A deque or a list does not move its elements when
    // one is added at the end.
    if constexpr (detail::IsVector<D>::value) v.reserve(j.size());
    size_t index = 0;
    std::string saved = ctx.path;
    for (const auto& e : j) {
      // The index counts items of the text, not elements kept. If the second of three items fails
      // in tolerant mode, the result has two elements, but the third is still reported as [2].
      ctx.path = saved + "[" + std::to_string(index++) + "]";
      v.emplace_back();
      if (ctx.tolerant) {
        size_t mark = ctx.FixupMark();
        if (!detail::ReadTolerantly(ctx, [&] { ReadValue(e, v.back(), ctx); })) {
          ctx.DropFixupsFrom(mark);
          v.pop_back();
        }
      } else {
        ReadValue(e, v.back(), ctx);
      }
    }
    ctx.path = std::move(saved);
  } else if constexpr (detail::IsStdArray<D>::value) {
    if (!j.is_array()) detail::ThrowMismatch(ctx, "array", j);
    // Lengths need not match: surplus items are ignored, and elements without an item keep what
    // they held.
    for (size_t i = 0; i < v.size() && i < j.size(); ++i) ReadValue(j[i], v[i], ctx);
  } else if constexpr (detail::IsSet<D>::value) {
    if (!j.is_array()) detail::ThrowMismatch(ctx, "array", j);
    v.clear();
    for (const auto& e : j) {
      typename D::value_type item{};
      if (ctx.tolerant) {
        if (!detail::ReadTolerantly(ctx, [&] { ReadValue(e, item, ctx); })) continue;
      } else {
        ReadValue(e, item, ctx);
      }
      v.insert(std::move(item));
    }
  } else if constexpr (detail::IsOptional<D>::value) {
    if (j.is_null()) {
      v.reset();
    } else {
      v.emplace();  // in place: deferred references keep the member's address
      ReadValue(j, *v, ctx);
    }
  } else if constexpr (detail::IsPair<D>::value) {
    if (!j.is_array() || j.size() != 2) detail::ThrowMismatch(ctx, "pair", j);
    ReadValue(j[0], v.first, ctx);
    ReadValue(j[1], v.second, ctx);
  } else if constexpr (detail::IsMap<D>::value) {
    using K = typename D::key_type;
    v.clear();
    if constexpr (std::is_same_v<K, std::string>) {
      if (!j.is_object()) detail::ThrowMismatch(ctx, "object", j);
      // The value is read in place inside the map. Entries of these maps keep their address as
      // others are added, so deferred references into them stay valid.
      for (auto it = j.begin(); it != j.end(); ++it) ReadValue(it.value(), v[it.key()], ctx);
    } else {
      if (!j.is_array()) detail::ThrowMismatch(ctx, "array of [key, value]", j);
      for (const auto& row : j) {
        if (!row.is_array() || row.size() != 2) detail::ThrowMismatch(ctx, "[key, value]", row);
        K k{};
        ReadValue(row[0], k, ctx);
        // A key given in two rows reads into the same entry again, so the later row is applied
        // over the earlier one.
        ReadValue(row[1], v[k], ctx);
      }
    }
  } else if constexpr (detail::IsRef<D>::value) {
    using E = typename detail::IsRef<D>::element;
    detail::ReadReference<E>(j, v, nullptr, ctx);
  } else if constexpr (std::is_pointer_v<D>) {
    using E = std::remove_pointer_t<D>;
    // Only fills the Ref parameter; with the address of v passed as rawOut it is not written.
    Ref<E> unused;
    detail::ReadReference<E>(j, unused, &v, ctx);
  } else if constexpr (detail::IsPoly<D>::value) {
    using E = typename detail::IsPoly<D>::element;
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_object() || !j.contains("$type") || !j["$type"].is_string())
      detail::ThrowMismatch(ctx, "object with a $type name", j);
    const std::string& type = j["$type"].get_ref<const std::string&>();
    auto made = detail::CreateByTypeName(type, ctx);
    // The type is checked while made still owns the object, so a mismatch frees it as the
    // exception leaves. Only then does ownership pass to v.
    E* typed = dynamic_cast<E*>(made.get());
    if (!typed) detail::ThrowBadValue(ctx, "type " + type + " is not a " + detail::TypeLabelOf<E>());
    made.release();
    v.reset(typed);
    if (auto id = j.find("$id"); id != j.end()) {
      if (!id->is_number_integer()) detail::ThrowMismatch(ctx, "integer $id", *id);
      ctx.Register(id->get<int64_t>(), typed);
    }
    typed->ReadFields(j, ctx);
  } else if constexpr (detail::VisitsFields<D>) {
    if (!j.is_object()) detail::ThrowMismatch(ctx, "object", j);
    detail::FieldReader<D> r{v, j, ctx};
    v.EngineVisitFields(r);
  } else if constexpr (detail::VisitsRecord<D>) {
    if (!j.is_object()) detail::ThrowMismatch(ctx, "object", j);
    detail::FieldReader<D> r{v, j, ctx};
    // The pointer serves to find the right EngineVisitRecord; the writes go through the non-const
    // reference in r.
    EngineVisitRecord(r, static_cast<const D*>(&v));
  } else if constexpr (requires(D & d, const json& i, ReadContext& c) { d.EngineReadFields(i, c); }) {
    if (!j.is_object()) detail::ThrowMismatch(ctx, "object", j);
    v.EngineReadFields(j, ctx);
  } else if constexpr (requires(D & d, const json& i, ReadContext& c) { EngineRead(i, d, c); }) {
    EngineRead(j, v, ctx);
  } else {
    static_assert(sizeof(D) == 0, "type has no serialisation: add ENGINE_STRUCT_FIELDS or ENGINE_RECORD");
  }
}

namespace detail {
// Adds the fields to out as it stands, where WriteValue would start a new object, so members
// already there, such as $type and $id, are kept.
template <class Json, class T>
void WriteVisitedFields(const T& self, Json& out, WriteContext& ctx) {
  static_assert(std::is_same_v<Json, json>, "fields are written to engine::json");
  FieldWriter<T> w{self, out, ctx};
  self.EngineVisitFields(w);
}
template <class Json, class T>
void ReadVisitedFields(T& self, const Json& in, ReadContext& ctx) {
  static_assert(std::is_same_v<Json, json>, "fields are read from engine::json");
  FieldReader<T> r{self, in, ctx};
  self.EngineVisitFields(r);
}
template <class Json, class T>
void RecordToJson(Json& j, const T& value) {
  WriteContext ctx;
  json out;
  WriteValue(out, value, ctx);
  if constexpr (std::is_same_v<Json, json>)
    j = std::move(out);
  else
    j = Json::parse(out.dump());
}
template <class Json, class T>
void RecordFromJson(const Json& j, T& value) {
  ReadContext ctx;
  if constexpr (std::is_same_v<Json, json>) {
    ReadValue(j, value, ctx);
  } else {
    json in = json::parse(j.dump());
    ReadValue(in, value, ctx);
  }
  // Must run before returning: the queued references point at the local ctx and would be lost with
  // it.
  ctx.ResolveDeferred();
}
}  // namespace detail

namespace detail {
template <class T>
struct ValueReader {
  static void Read(const json& j, T& v, ReadContext& ctx) { ReadValue(j, v, ctx); }
};
}  // namespace detail

// Records and other values as text: compact, declaration order.
struct Json {
  template <class T>
  static std::string ToJson(const T& value) {
    WriteContext ctx;
    json j;
    WriteValue(j, value, ctx);
    return j.dump();
  }
  template <class T>
  static T FromJson(std::string_view text) {
    // T must be default constructible; members missing from the text keep the values set here.
    T value{};
    FromJsonOverwrite(text, value);
    return value;
  }
  // Members present in the text replace those of value; missing ones stay. Throws SerializationError.
  template <class T>
  static void FromJsonOverwrite(std::string_view text, T& value) {
    // Parsing comes first, so malformed text throws before value is touched. An error found later,
    // while reading, can leave value partly overwritten.
    json j = Parse(text, "json");
    ReadContext ctx;
    ctx.file = "json";
    ReadValue(j, value, ctx);
    ctx.ResolveDeferred();
  }
  // Texts nested deeper than this are refused: nothing the game authors or saves comes near it.
  static constexpr int kMaxDepth = 256;
  // Parses text; throws SerializationError naming the source, line and column.
  static json Parse(std::string_view text, std::string_view source);
  // Outside texts: never throws, gives a discarded value on error (too deep included).
  static json ParseOrDiscard(std::string_view text);
};

}  // namespace engine

#include "engine/serial/copy.hpp"
