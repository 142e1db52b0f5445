/*
 * Turns objects into JSON and back, and copies them directly where a type allows it. Writing gives
 * ids to objects and puts references down as tagged JSON; reading registers objects under those
 * ids and leaves fixups for ResolveDeferred. CopyContext maps sources to their copies and runs a
 * type's own copy function, or writes the fields to JSON and reads them straight back when there
 * is none. Map the copies first, copy the fields next and call Finish last, since pointers are
 * only patched there. The Json functions check nesting depth before they parse.
 */
#include "engine/serial/serial.hpp"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>
#include <vector>

#include "../core/engine_internal.hpp"
#include "engine/serial/level_copy.hpp"

namespace engine {

// The message joins the parts with colons and leaves out an empty place: "a.json", "" and "bad"
// give "a.json: bad". The base class is initialised first, so it reads the strings before they are
// moved into the members.
SerializationError::SerializationError(std::string f, std::string w, std::string r)
    : std::runtime_error(f + (w.empty() ? std::string() : ": " + w) + ": " + r),
      file(std::move(f)),
      where(std::move(w)),
      reason(std::move(r)) {}

// The first request for an object gives it the next number, and later ones return the same number.
// Use HasId to ask without handing one out.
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

// The context's own loader takes precedence over the current engine's assets. With neither, the
// result is null.
Object* ReadContext::LoadAsset(std::string_view p) const {
  if (loadAsset) return loadAsset(p);
  if (auto* e = Engine::CurrentOrNull()) return e->Assets().Load(p);
  return nullptr;
}

namespace {
// The text contexts of the copies in progress on this thread. A copy's text gives an id only to the objects of the
// copied set that it refers to, when it first refers to them, rather than to every object of the set up front.
struct TextOfCopy {
  const WriteContext* w;
  ReadContext* r;
  const detail::PointerMap* objects;
};
// Holds raw pointers into live CopyContexts, which add themselves in TextContexts and leave in
// their destructor. Being per thread, it needs a context to be destroyed on the thread that used
// it.
thread_local std::vector<TextOfCopy> textsOfCopies;

struct HandCopy {
  LevelTextWriter writer;
  LevelCopy copy;
};
// A function-local static is built on first use, so copies can be registered during static
// initialisation, whatever order the files are initialised in.
std::vector<HandCopy>& HandCopies() {
  static std::vector<HandCopy> copies;
  return copies;
}

// Contexts are matched by address, newest first, since a copy may start inside another. Null means
// the context belongs to an ordinary write.
const TextOfCopy* CopyWrittenBy(const WriteContext& w) {
  for (auto it = textsOfCopies.rbegin(); it != textsOfCopies.rend(); ++it)
    if (it->w == &w) return &*it;
  return nullptr;
}
}  // namespace

namespace detail {

// Goes through the shortest decimal text that reads back as the same float, so 0.1f is written as
// 0.1 and not 0.10000000149011612. Infinities and NaN have no such text to parse and pass through
// by a plain cast.
double FloatToJsonDouble(float f) {
  if (!std::isfinite(f)) return static_cast<double>(f);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  *r.ptr = '\0';
  return std::strtod(buf, nullptr);
}

// The order of the cases matters: objects in the copied or written set become $ref, then outside
// objects go to the external list if there is one, then assets go by path. Whatever is left is
// written as null.
void WriteObjectRef(json& j, const Object* obj, WriteContext& ctx) {
  if (!obj) {
    j = nullptr;
    return;
  }
  if (const TextOfCopy* copy = textsOfCopies.empty() ? nullptr : CopyWrittenBy(ctx)) {
    if (copy->objects->Get(obj)) {
      if (auto* t = dynamic_cast<const Transform*>(obj)) obj = &t->gameObject();
      const bool first = !ctx.HasId(obj);
      const int64_t id = ctx.IdOf(obj);
      // The reader must know the id before the text is read back, so the copy is registered as
      // soon as the id is given out. The lookup is repeated because a transform has been swapped
      // for its game object.
      if (first) copy->r->Register(id, static_cast<Object*>(copy->objects->Get(obj)));
      j = json{{"$ref", id}};
      return;
    }
  } else if (ctx.inside.count(obj)) {
    // A transform has no id of its own in the written hierarchy; its object's id reads back as the transform.
    if (auto* t = dynamic_cast<const Transform*>(obj)) obj = &t->gameObject();
    j = json{{"$ref", ctx.IdOf(obj)}};
    return;
  }
  if (ctx.external) {
    ctx.external->push_back(const_cast<Object*>(obj));
    // The number is the object's index in the external list: the third one added is written as 2.
    // An object referred to twice is added twice.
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

// Never returns null: an unknown name throws with the file and place from ctx.
std::unique_ptr<Serializable> CreateByTypeName(std::string_view name, const ReadContext& ctx) {
  auto made = Engine::Types().Create(name);
  if (!made) ThrowBadValue(ctx, "unknown type " + std::string(name));
  return made;
}

std::string TypeLabel(const std::type_info& type) {
  int status = 0;
  // The demangled name is allocated with malloc, so it must be released with free, which also
  // accepts null. If demangling fails, the raw name is used.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

namespace {
std::string FileOf(const ReadContext& ctx) { return ctx.file.empty() ? std::string("json") : ctx.file; }
std::string PlaceOf(const std::string& path) { return path.empty() ? std::string("(root)") : path; }

// A short text of a value without walking all of it: values from outside may be huge or deeply nested.
void Preview(const json& j, std::string& out, int depth) {
  if (out.size() > 60) return;
  if (j.is_object() || j.is_array()) {
    // Containers at the fourth level are cut short, so [1,[2,[3,[4]]]] shows as [1,[2,[3,[...]]]].
    if (depth >= 3 || j.empty()) {
      out += j.is_object() ? (j.empty() ? "{}" : "{...}") : (j.empty() ? "[]" : "[...]");
      return;
    }
    bool obj = j.is_object();
    out += obj ? '{' : '[';
    bool first = true;
    for (auto it = j.begin(); it != j.end() && out.size() <= 60; ++it) {
      if (!first) out += ',';
      first = false;
      if (obj) out += json(it.key()).dump() + ":";
      Preview(it.value(), out, depth + 1);
    }
    out += obj ? '}' : ']';
    return;
  }
  out += j.dump();
}
}  // namespace

void ThrowMismatch(const ReadContext& ctx, std::string_view expected, const json& got) {
  std::string what;
  Preview(got, what, 0);
  // A single long string can pass the limit in one step, so the text is cut here: 75 characters
  // become the first 57 plus three dots, 60 in all.
  if (what.size() > 60) what = what.substr(0, 57) + "...";
  throw SerializationError(FileOf(ctx), PlaceOf(ctx.path), "expected " + std::string(expected) + ", got " + what);
}

void ThrowBadValue(const ReadContext& ctx, std::string_view reason) { ThrowBadValueAt(ctx, ctx.path, reason); }

void ThrowBadValueAt(const ReadContext& ctx, const std::string& path, std::string_view reason) {
  throw SerializationError(FileOf(ctx), PlaceOf(path), std::string(reason));
}

// Returns only when missing assets are tolerated, and the caller then reads the reference as none.
// Strictness set on either the context or the engine is enough to throw.
void MissingAsset(const ReadContext& ctx, const std::string& path) {
  Engine* engine = Engine::CurrentOrNull();
  if (ctx.strictAssets || (engine && engine->Assets().StrictReferences()))
    ThrowBadValue(ctx, "asset " + path + " not found");
  Log::Warning(FileOf(ctx) + ": " + PlaceOf(ctx.path) + ": asset " + path + " not found, read as none");
}

// Only SerializationError is recorded and swallowed; other exceptions go on to the caller. Nothing
// that read() had set before failing is undone.
bool ReadTolerantly(ReadContext& ctx, const std::function<void()>& read) {
  try {
    read();
    return true;
  } catch (const SerializationError& e) {
    ctx.errors.push_back(e.what());
    return false;
  }
}

// Nesting depth of a JSON text, counted outside strings; stops counting once past limit.
bool DeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // brackets inside strings are not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace detail

// ---------------------------------------------------------------- registered field levels

namespace detail {

void WriteFieldsOfLevel(const TypeInfo& level, const Serializable& self, json& out, WriteContext& ctx) {
  if (!level.ops || !level.ops->write)
    throw SerializationError("type " + level.name + " is not registered, so its fields cannot be written");
  level.ops->write(self, out, ctx);
}

void ReadFieldsOfLevel(const TypeInfo& level, Serializable& self, const json& in, ReadContext& ctx) {
  if (!level.ops || !level.ops->read)
    ThrowBadValue(ctx, "type " + level.name + " is not registered, so its fields cannot be read");
  level.ops->read(self, in, ctx);
}

// ---------------------------------------------------------------- copies

void PointerMap::Reserve(size_t n) {
  // The table size is a power of two and at least twice n, so Hash(key) & mask picks a slot and at
  // least half the slots stay empty. For n = 20 it grows from 16 to 64.
  size_t want = 16;
  while (want < n * 2) want <<= 1;
  if (want <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(want, Slot{});
  count_ = 0;
  // Every entry is put in anew, because its slot depends on the table size.
  for (const auto& s : old)
    if (s.key) Put(s.key, s.value);
}

void PointerMap::Put(const void* key, void* value) {
  // Grows before the table is more than half full: with 16 slots, the ninth entry makes it 32. The
  // empty slots are what end the probing here and in Get.
  if ((count_ + 1) * 2 > slots_.size()) Reserve(count_ + 1);
  size_t mask = slots_.size() - 1;
  for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
    // A null key marks an empty slot, so null cannot be used as a key.
    if (!slots_[i].key) {
      slots_[i] = {key, value};
      ++count_;
      return;
    }
    if (slots_[i].key == key) {
      slots_[i].value = value;
      return;
    }
  }
}

void* PointerMap::Get(const void* key) const {
  if (slots_.empty()) return nullptr;
  size_t mask = slots_.size() - 1;
  for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
    if (slots_[i].key == key) return slots_[i].value;
    if (!slots_[i].key) return nullptr;
  }
}

std::unique_ptr<Serializable> NewOfSameType(const Serializable& src) {
  const TypeInfo& type = src.GetType();
  if (!type.factory) throw SerializationError("type " + type.name + " cannot be copied: it has no default constructor");
  return type.factory();
}

// The source is mapped to its copy before any field is copied, so a pointer back to the value
// itself leads to the copy. References to objects that are not assets are dropped, as AssetsOnly
// asks.
std::unique_ptr<Serializable> CloneValue(const Serializable& src) {
  auto copy = NewOfSameType(src);
  CopyContext ctx(CopyContext::Outside::AssetsOnly, "copy of a " + src.GetType().name);
  ctx.MapValue(&src, copy.get());
  CopyAllFields(*copy, src, ctx);
  ctx.Finish();
  return copy;
}

}  // namespace detail

CopyContext::CopyContext(Outside outside, std::string label) : outside_(outside), label_(std::move(label)) {}
CopyContext::~CopyContext() {
  if (!text_) return;
  // The entry is found by address and not popped from the end, so contexts need not end in reverse
  // order. Left in place, it would point into freed memory.
  for (auto it = textsOfCopies.begin(); it != textsOfCopies.end(); ++it)
    if (it->w == &text_->w) {
      textsOfCopies.erase(it);
      break;
    }
}

void CopyContext::MapObject(const Object* src, Object* dst) { objects_.Put(src, dst); }

// Before the text contexts exist, the map alone is enough, since TextContexts registers all its
// values when it starts. After that, each new value has to be registered here.
void CopyContext::MapValue(const Serializable* src, Serializable* dst) {
  values_.Put(src, dst);
  if (text_) text_->r.Register(text_->w.IdOf(src), dst);
}

// An object in the copied set gives its copy, even if it is an asset. Outside the set, Keep
// returns the object itself, while AssetsOnly keeps assets and turns other objects into null.
Object* CopyContext::Counterpart(const Object* obj) const {
  if (void* to = objects_.Get(obj)) return static_cast<Object*>(to);
  if (outside_ == Outside::Keep || !obj->AssetPath().empty()) return const_cast<Object*>(obj);
  // a component of a template root goes by the template's path, as in a written reference
  if (auto* c = dynamic_cast<const Component*>(obj)) {
    GameObject& go = c->gameObject();
    if (go.IsTemplate() && !go.AssetPath().empty()) return &go;
  }
  return nullptr;
}

CopyContext::Text& CopyContext::TextContexts() {
  if (text_) return *text_;
  text_ = std::make_unique<Text>();
  Text& t = *text_;
  t.r.file = label_;
  t.r.external = &t.external;  // a copy: ids the text never defines are values outside it
  // Without an external list, WriteObjectRef falls through to asset paths or null, which is how
  // AssetsOnly takes effect in text.
  if (outside_ == Outside::Keep) t.w.external = &t.external;
  textsOfCopies.push_back({&t.w, &t.r, &objects_});
  // Values get their ids now, while objects wait until WriteObjectRef first meets them.
  values_.ForEach([&t](const void* key, void* value) {
    t.r.Register(t.w.IdOf(static_cast<const Serializable*>(key)), static_cast<Serializable*>(value));
  });
  return t;
}

// The writer function's address is the key, so registering the same writer again replaces its copy
// function.
bool RegisterLevelCopy(LevelTextWriter writer, LevelCopy copy) {
  for (auto& h : HandCopies())
    if (h.writer == writer) {
      h.copy = copy;
      return true;
    }
  HandCopies().push_back({writer, copy});
  return true;
}

// A copy function registered for this writer is used in place of the JSON round trip. Both text
// contexts last as long as the CopyContext, so ids stay the same from one level or object to the
// next.
void CopyContext::CopyFieldsThroughText(Serializable& dst, const Serializable& src,
                                        void (*write)(const Serializable&, json&, WriteContext&),
                                        void (*read)(Serializable&, const json&, ReadContext&)) {
  for (const auto& h : HandCopies())
    if (h.writer == write) {
      h.copy(dst, src, *this);
      return;
    }
  Text& t = TextContexts();
  json j = json::object();
  write(src, j, t.w);
  read(dst, j, t.r);
}

// Pointers wait until here because their target may be copied after the field that points to it. A
// target with no copy is assigned null.
void CopyContext::Finish() {
  for (const auto& p : pointers_) {
    auto* to = static_cast<Serializable*>(values_.Get(p.target));
    // Values created while reading text are known only by id. HasId is asked first, because IdOf
    // would give a new id to a target that was never written.
    if (!to && text_ && text_->w.HasId(p.target)) to = text_->r.Lookup(text_->w.IdOf(p.target));
    p.assign(p.slot, to);
  }
  pointers_.clear();
  if (text_) text_->r.ResolveDeferred();
}

// The type of src picks the copy function, so dst must be of the same type, as NewOfSameType makes
// it.
void CopyAllFields(Serializable& dst, const Serializable& src, CopyContext& ctx) {
  const TypeInfo& type = src.GetType();
  if (type.ops && type.ops->copy) {
    type.ops->copy(dst, src, ctx);
    return;
  }
  ctx.CopyFieldsThroughText(
      dst, src, [](const Serializable& s, json& j, WriteContext& w) { s.WriteFields(j, w); },
      [](Serializable& d, const json& j, ReadContext& r) { d.ReadFields(j, r); });
}

json Json::Parse(std::string_view text, std::string_view source) {
  if (detail::DeeperThan(text, kMaxDepth))
    throw SerializationError(std::string(source), "", "nested deeper than " + std::to_string(kMaxDepth) + " levels");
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
    // Drops the library's own prefix, since the position is already given in front.
    if (pos != std::string::npos) reason = reason.substr(pos);
    // The one-string constructor keeps the source:line:column form without a space after the
    // source, which the three-part one would add. The fields are therefore filled in by hand.
    SerializationError error(std::string(source) + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " +
                             reason);
    error.file = std::string(source);
    error.where = std::to_string(line) + ":" + std::to_string(col);
    error.reason = reason;
    throw error;
  }
}

// Never throws for bad text: input that is malformed or nested too deep gives a discarded value,
// which the caller must test for.
json Json::ParseOrDiscard(std::string_view text) {
  if (detail::DeeperThan(text, kMaxDepth)) return json(json::value_t::discarded);
  return json::parse(text.begin(), text.end(), nullptr, false);
}

// ---------------------------------------------------------------- JsonValue

JsonValue::JsonValue() : value_(std::make_unique<json>(json::object())) {}
JsonValue::JsonValue(const json& value) : value_(std::make_unique<json>(value)) {}
JsonValue::JsonValue(json&& value) : value_(std::make_unique<json>(std::move(value))) {}
JsonValue::JsonValue(const JsonValue& other) : value_(std::make_unique<json>(*other.value_)) {}
// Moves the content into a new allocation and leaves other with its own, so value_ is never null
// and a moved-from JsonValue can still be copied, assigned or indexed.
JsonValue::JsonValue(JsonValue&& other) : value_(std::make_unique<json>(std::move(*other.value_))) {}
JsonValue& JsonValue::operator=(const JsonValue& other) {
  *value_ = *other.value_;
  return *this;
}
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  *value_ = std::move(*other.value_);
  return *this;
}
JsonValue::~JsonValue() = default;
// A missing key is added with a null value, and a null value turns into an object first. Other
// kinds of value, such as arrays or numbers, make the library throw.
json& JsonValue::operator[](const std::string& key) { return (*value_)[key]; }

}  // namespace engine
