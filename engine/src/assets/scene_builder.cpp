/*
 * Turns a parsed scene document into live game objects, in three stages: construct, bind
 * references, compute active state. Build walks the objects array in order, and each entry becomes
 * either a plain object or an instance of a template document, which runs Build again with its own
 * context. The ReadContext is the shared state: it maps ids to what was made, holds references
 * awaiting binding, and carries the place to name in an error. Parents must precede their
 * children, because a parent is looked up among what is already registered. Roots are collected as
 * they appear, so that a failure can destroy what was built so far.
 */
#include "scene_builder.hpp"

#include <cstdint>
#include <optional>

#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace engine {

namespace {

// The scene layout's own members are read with the types the format gives them; anything else is an error naming
// the file, the place and the reason (never a library exception, never a silently wrapped number).
[[noreturn]] void Fail(const std::string& file, const std::string& where, std::string reason) {
  throw AssetError(file, where, std::move(reason));
}

// Absence is reported as nullptr, so callers can tell a missing key from one that holds null. The
// pointer refers into obj and is valid only as long as that document is.
const json* Member(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// Keeps error messages short: text over 40 bytes is cut to its first 37 plus three dots, so the
// result is never longer than 40. Strings are shown without quotes, other values as JSON.
std::string Short(const json& v) {
  std::string s = v.is_string() ? v.get<std::string>() : v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// The fallback covers only a missing key. A key that is present with another type, null included,
// is an error.
std::string TextMember(const json& obj, const char* key, std::string fallback, const std::string& file,
                       const std::string& where) {
  const json* v = Member(obj, key);
  if (!v) return fallback;
  if (!v->is_string()) Fail(file, where + "." + key, "expected a text, got " + Short(*v));
  return v->get<std::string>();
}

bool FlagMember(const json& obj, const char* key, bool fallback, const std::string& file, const std::string& where) {
  const json* v = Member(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean()) Fail(file, where + "." + key, "expected true or false, got " + Short(*v));
  return v->get<bool>();
}

// JSON integers may be stored as unsigned, so a value such as 9223372036854775808, one past
// INT64_MAX, would wrap to a negative id in get<int64_t>. It is refused here instead, as are
// fractions.
int64_t IdValue(const json& v, const std::string& file, const std::string& where) {
  if (v.is_number_integer() && (!v.is_number_unsigned() || v.get<uint64_t>() <= INT64_MAX)) return v.get<int64_t>();
  Fail(file, where, "expected an integer id, got " + Short(v));
}

// Returns nullptr when the key is absent and throws when it holds something else, so a non-null
// result can be used as an object unchecked. Some callers ignore the result and call it for the
// check alone.
const json* ObjectMember(const json& obj, const char* key, const std::string& file, const std::string& where) {
  const json* v = Member(obj, key);
  if (v && !v->is_object()) Fail(file, where + "." + key, "expected an object, got " + Short(*v));
  return v;
}

const json* ArrayMember(const json& obj, const char* key, const std::string& file, const std::string& where) {
  const json* v = Member(obj, key);
  if (v && !v->is_array()) Fail(file, where + "." + key, "expected an array, got " + Short(*v));
  return v;
}

// Accepts a number in 0..31 or a layer name known to the current project. The range is tested on
// the stored 64-bit value before narrowing to int, so 4294967296 is refused rather than becoming
// layer 0.
int LayerOf(const json& v, const std::string& file, const std::string& where) {
  if (v.is_number_integer()) {
    bool inRange = v.is_number_unsigned() ? v.get<uint64_t>() <= 31 : v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31;
    if (!inRange) Fail(file, where, "layer " + v.dump() + " is outside 0..31");
    return v.get<int>();
  }
  if (v.is_string()) {
    int l = Engine::Current().Project().NameToLayer(v.get<std::string>());
    if (l < 0) Fail(file, where, "unknown layer " + v.get<std::string>());
    return l;
  }
  Fail(file, where, "expected a layer number or name, got " + Short(v));
}

// Gives the place used in errors, for instance "objects[3] (id 12)". It runs before the entry has
// been validated, so it copes with an entry that is not an object and with an id that is missing
// or not an integer.
std::string Where(size_t i, const json& obj) {
  std::string s = "objects[" + std::to_string(i) + "]";
  if (const json* id = obj.is_object() ? Member(obj, "id") : nullptr; id && id->is_number_integer())
    s += " (id " + id->dump() + ")";
  return s;
}

// Rethrows the exception in flight as a load error; where is the place when the error does not name one.
[[noreturn]] void RethrowAsLoadError(const ReadContext& ctx, const std::string& where) {
  // The bare throw needs an exception being handled, so this may be called only from inside a
  // catch block; elsewhere it would terminate the program.
  try {
    throw;
  } catch (const AssetError&) {
    // Already names its file and place, perhaps those of a nested template, so it passes through
    // unchanged.
    throw;
  } catch (const SerializationError& e) {
    // The error's own place is the most exact. Failing that, ctx.path is used when a reader has
    // set it, and the caller's where comes last.
    if (!e.where.empty()) throw AssetError(e.file.empty() ? ctx.file : e.file, e.where, e.reason);
    throw AssetError(ctx.file, ctx.path.empty() ? where : ctx.path, e.reason);
  } catch (const std::exception& e) {
    throw AssetError(ctx.file, ctx.path.empty() ? where : ctx.path, e.what());
  }
}

// The object's id: required, an integer, unique in the file.
int64_t NewId(const json& obj, const ReadContext& ctx, const std::string& where) {
  const json* v = Member(obj, "id");
  if (!v) Fail(ctx.file, where, "missing id");
  int64_t id = IdValue(*v, ctx.file, where + ".id");
  // Components register in the same context as objects, so an object id also collides with the id
  // of an earlier component.
  if (ctx.Lookup(id)) Fail(ctx.file, where + ".id", "duplicate id " + std::to_string(id));
  return id;
}

// The parent named by "parent", which must be an object listed earlier; nullptr for a root.
GameObject* ParentOf(const json& obj, const ReadContext& ctx, const std::string& where) {
  const json* v = Member(obj, "parent");
  if (!v || v->is_null()) return nullptr;
  int64_t id = IdValue(*v, ctx.file, where + ".parent");
  // The cast yields nullptr both for an id not seen yet and for one that belongs to a component,
  // so both end in the same error. Requiring an earlier object also rules out parent cycles.
  auto* parent = dynamic_cast<GameObject*>(ctx.Lookup(id));
  if (!parent) Fail(ctx.file, where + ".parent", "parent " + std::to_string(id) + " is not an earlier object");
  return parent;
}

// When the type is registered, a component of a derived type matches too; otherwise only an exact
// type name does. The first match in component order wins, so a second component of the same type
// cannot be reached this way.
Component* FindComponentByType(GameObject& go, std::string_view type) {
  const TypeInfo* want = Engine::Types().Find(type);
  for (auto& c : go.components())
    if (want ? c->GetType().IsA(*want) : c->GetType().name == type) return c.get();
  return nullptr;
}

// Covers the whole subtree, because a template instance arrives with its children already
// attached.
void SetSceneBelow(GameObject& go, int handle) {
  SceneBuildAccess::SetScene(go, handle);
  for (auto* c : go.transform().children()) SetSceneBelow(c->gameObject(), handle);
}

// A child takes its scene from its parent, while a root goes to the target's scene or, for
// templates, to kTemplateScene. Only roots enter the list, since children are destroyed and
// activated through them.
void Place(GameObject* go, GameObject* parent, const BuildTarget& target, std::vector<GameObject*>& roots) {
  auto& engine = Engine::Current();
  if (parent) {
    SetSceneBelow(*go, parent->sceneHandle());
    SceneBuildAccess::SetParent(go->transform(), &parent->transform());
  } else {
    roots.push_back(go);
    if (!target.isTemplate)
      engine.Scenes().AddRoot(go, target.sceneHandle);
    else
      SetSceneBelow(*go, kTemplateScene);
  }
}

// Both keys write to the same transform, "transform" first, so where they set the same field
// "rect" has the last word. ctx.path tells the field readers where they are and must be cleared
// afterwards, or a later error would name this place.
void ReadTransform(GameObject& go, const json& obj, ReadContext& ctx, const std::string& where) {
  for (const char* key : {"transform", "rect"}) {
    const json* tf = Member(obj, key);
    if (!tf) continue;
    ctx.path = where + "." + key;
    try {
      go.transform().ReadFields(*tf, ctx);
    } catch (...) {
      RethrowAsLoadError(ctx, where + "." + key);
    }
    ctx.path.clear();
  }
}

// Builds the named template as a separate subtree, places it like a plain object, then applies the
// entry's own values and finally its overrides. Later steps win: an override that targets the root
// can replace the name or active flag given by the entry itself.
GameObject* BuildTemplateInstance(const json& obj, size_t index, const BuildTarget& target, ReadContext& ctx,
                                  std::vector<GameObject*>& roots) {
  auto& engine = Engine::Current();
  const std::string& file = ctx.file;
  std::string where = Where(index, obj);
  const json& tv = obj["template"];
  if (!tv.is_string()) Fail(file, where + ".template", "expected a template path, got " + Short(tv));
  std::string path = tv.get<std::string>();
  int64_t id = NewId(obj, ctx, where);
  GameObject* parent = ParentOf(obj, ctx, where);
  std::string name = TextMember(obj, "name", "", file, where);
  // Presence is remembered apart from the value, because an entry that leaves out "active" must
  // keep the template's own setting rather than be forced to true.
  bool hasActive = obj.contains("active");
  bool active = FlagMember(obj, "active", true, file, where);
  // Called only for the type check, so that a malformed entry is refused before the template is
  // built.
  ObjectMember(obj, "transform", file, where);
  ObjectMember(obj, "rect", file, where);
  const json* overrides = ArrayMember(obj, "overrides", file, where);
  const json* tdoc = engine.Assets().Document(path);
  if (!tdoc) Fail(file, where + ".template", "template " + path + " not found");
  // A fresh context gives the template its own id space: its ids may repeat those of the enclosing
  // file, or of another instance of the same template, without clashing.
  ReadContext inner;
  inner.file = engine.Assets().FileOf(path).string();
  inner.loadAsset = ctx.loadAsset;
  // The template's own references are bound inside Build, before any override replaces what they point into.
  auto built = SceneBuilder::Build(*tdoc, BuildTarget{-1, true}, inner);
  if (built.size() != 1) {
    // These roots belong to a finished inner Build and are not in the outer roots list, so the
    // outer cleanup would miss them. They have to be destroyed here before failing.
    for (auto* r : built) Lifecycle::DestroyNow(r);
    Fail(inner.file, "objects", "a template needs exactly one root, found " + std::to_string(built.size()));
  }
  GameObject* go = built[0];
  // The subtree was built with isTemplate set. Each object in it takes the flag of the real target
  // now, because ComputeActive holds anything flagged as a template inactive.
  std::function<void(GameObject&)> mark = [&](GameObject& g) {
    SceneBuildAccess::SetTemplate(g, target.isTemplate);
    for (auto* c : g.transform().children()) mark(c->gameObject());
  };
  mark(*go);
  // Only the instance's root gets an id in the enclosing file; objects inside the template are
  // reached through override paths.
  ctx.Register(id, go);
  Place(go, parent, target, roots);
  if (obj.contains("name")) go->SetName(name);
  if (hasActive) SceneBuildAccess::SetActiveSelf(*go, active);
  ReadTransform(*go, obj, ctx, where);
  if (!overrides) return go;
  for (size_t k = 0; k < overrides->size(); ++k) {
    const json& ov = (*overrides)[k];
    std::string owhere = where + ".overrides[" + std::to_string(k) + "]";
    if (!ov.is_object()) Fail(file, owhere, "expected an object, got " + Short(ov));
    std::string p = TextMember(ov, "path", "", file, owhere);
    // Paths are relative to the instance root, and an empty or missing path means the root itself.
    Transform* tr = p.empty() ? &go->transform() : go->transform().Find(p);
    if (!tr) Fail(file, owhere + ".path", "path " + p + " not found in " + path);
    std::string type = TextMember(ov, "component", "", file, owhere);
    // An override without a component type addresses the game object, where only "active" and
    // "name" are applied.
    if (type.empty() || type == "engine.GameObject") {
      if (ov.contains("active"))
        SceneBuildAccess::SetActiveSelf(tr->gameObject(), FlagMember(ov, "active", true, file, owhere));
      if (ov.contains("name")) tr->gameObject().SetName(TextMember(ov, "name", "", file, owhere));
      continue;
    }
    Component* c = FindComponentByType(tr->gameObject(), type);
    if (!c) Fail(file, owhere + ".component", "component " + type + " not found at " + (p.empty() ? "the root" : p));
    // The flag is read even when absent so that its type is checked, but it is applied only when
    // authored. On a component that is not a Behaviour it has no effect.
    bool enabled = FlagMember(ov, "enabled", true, file, owhere);
    if (ov.contains("enabled"))
      if (auto* b = dynamic_cast<Behaviour*>(c)) SceneBuildAccess::SetEnabled(*b, enabled);
    if (const json* fields = ObjectMember(ov, "fields", file, owhere)) {
      ctx.path = owhere + ".fields";
      try {
        // Reads with the enclosing file's context, not the template's, so ids in an override refer
        // to objects of the enclosing file.
        c->ReadFields(*fields, ctx);
      } catch (...) {
        RethrowAsLoadError(ctx, owhere);
      }
      ctx.path.clear();
    }
  }
  return go;
}

// Creates one object with its transform, hands it to the engine, places it, and then adds its
// components in file order. Entries with a "template" key take the other route.
GameObject* BuildOne(const json& obj, size_t index, const BuildTarget& target, ReadContext& ctx,
                     std::vector<GameObject*>& roots) {
  auto& engine = Engine::Current();
  const std::string& file = ctx.file;
  std::string where = Where(index, obj);
  if (!obj.is_object()) Fail(file, where, "expected an object, got " + Short(obj));
  if (obj.contains("template")) return BuildTemplateInstance(obj, index, target, ctx, roots);

  // Everything that can be refused without building is checked before the object joins the engine.
  int64_t id = NewId(obj, ctx, where);
  GameObject* parent = ParentOf(obj, ctx, where);
  std::string name = TextMember(obj, "name", "GameObject", file, where);
  bool active = FlagMember(obj, "active", true, file, where);
  int layer = obj.contains("layer") ? LayerOf(obj["layer"], file, where + ".layer") : 0;
  bool hasTag = obj.contains("tag");
  std::string tag = TextMember(obj, "tag", "", file, where);
  ObjectMember(obj, "transform", file, where);
  ObjectMember(obj, "rect", file, where);
  const json* comps = ArrayMember(obj, "components", file, where);
  // A "rect" block implies a RectTransform when no type is named; an explicit transformType takes
  // precedence.
  std::string ttype = TextMember(obj, "transformType", obj.contains("rect") ? "engine.RectTransform" : "", file, where);
  std::unique_ptr<Component> t;
  if (!ttype.empty() && ttype != "engine.Transform") {
    auto made = Engine::Types().Create(ttype);
    // Ownership stays with made until the type is confirmed, so a refused object is freed by the
    // throw.
    if (!made || !dynamic_cast<Transform*>(made.get()))
      Fail(file, where + ".transformType", "unknown transform type " + ttype);
    t.reset(static_cast<Component*>(made.release()));
  } else {
    t = std::make_unique<Transform>();
  }

  auto owned = std::make_unique<GameObject>();
  GameObject* go = owned.get();
  go->SetName(std::move(name));
  SceneBuildAccess::SetTemplate(*go, target.isTemplate);
  SceneBuildAccess::SetActiveSelf(*go, active);
  go->SetLayer(layer);
  if (hasTag) go->SetTag(std::move(tag));
  // The transform is attached before Adopt and Place, since placing works through go->transform().
  SceneBuildAccess::AttachTransform(*go, std::move(t));
  engine.impl().Adopt(std::move(owned));
  ctx.Register(id, go);
  Place(go, parent, target, roots);
  // From here on the object is reachable from the roots, so a failure takes it down with them.
  ReadTransform(*go, obj, ctx, where);
  if (!comps) return go;
  for (size_t k = 0; k < comps->size(); ++k) {
    const json& cj = (*comps)[k];
    std::string cwhere = where + ".components[" + std::to_string(k) + "]";
    if (!cj.is_object()) Fail(file, cwhere, "expected an object, got " + Short(cj));
    std::string type = TextMember(cj, "type", "", file, cwhere);
    if (type.empty()) Fail(file, cwhere, "component without type");
    std::optional<int64_t> cid;
    // A component's id is optional; without one, nothing in the file can refer to it by id.
    if (const json* v = Member(cj, "id")) {
      cid = IdValue(*v, file, cwhere + ".id");
      if (ctx.Lookup(*cid)) Fail(file, cwhere + ".id", "duplicate id " + std::to_string(*cid));
    }
    bool hasEnabled = cj.contains("enabled");
    bool enabled = FlagMember(cj, "enabled", true, file, cwhere);
    const json* fields = ObjectMember(cj, "fields", file, cwhere);
    auto made = Engine::Types().Create(type);
    auto* comp = dynamic_cast<Component*>(made.get());
    if (!comp)
      Fail(file, cwhere + ".type", made ? "type " + type + " is not a component" : "unknown component type " + type);
    made.release();
    SceneBuildAccess::AttachComponent(*go, std::unique_ptr<Component>(comp));
    // Registered before its fields are read, so its id is already taken when a later entry tries
    // to reuse it.
    if (cid) ctx.Register(*cid, comp);
    if (hasEnabled)
      if (auto* b = dynamic_cast<Behaviour*>(comp)) SceneBuildAccess::SetEnabled(*b, enabled);
    if (fields) {
      ctx.path = cwhere + ".fields";
      try {
        comp->ReadFields(*fields, ctx);
      } catch (...) {
        RethrowAsLoadError(ctx, cwhere);
      }
      ctx.path.clear();
    }
  }
  return go;
}

}  // namespace

// An object is active only if it and all its ancestors are active, and templates never are. With
// an active root, an inactive child and an active grandchild, the results are true, false, false.
// The walk starts from the parent's stored state, which must therefore be up to date.
void SceneBuilder::ComputeActive(GameObject& root) {
  bool parentActive = root.transform().parent() ? root.transform().parent()->gameObject().activeInHierarchy() : true;
  std::function<void(GameObject&, bool)> walk = [&](GameObject& g, bool pa) {
    bool a = pa && g.activeSelf() && !g.IsTemplate();
    SceneBuildAccess::SetActiveInHierarchy(g, a);
    for (auto* c : g.transform().children()) walk(c->gameObject(), a);
  };
  walk(root, parentActive);
}

// The header and the objects array are checked first, so a document of another format fails before
// anything is created.
std::vector<GameObject*> SceneBuilder::Build(const json& doc, const BuildTarget& target, ReadContext& ctx) {
  if (!doc.is_object()) Fail(ctx.file, "", "expected a scene document, got " + Short(doc));
  const json* format = Member(doc, "format");
  if (!format) Fail(ctx.file, "format", "missing format");
  if (*format != "zolt-scene/1") Fail(ctx.file, "format", "not a scene: format " + Short(*format));
  const json* objs = Member(doc, "objects");
  if (!objs || !objs->is_array()) Fail(ctx.file, "objects", "missing objects array");
  std::vector<GameObject*> roots;
  // Marks where this build's pending references start, so a failure drops those and leaves earlier
  // ones in the same context alone.
  size_t mark = ctx.FixupMark();
  try {
    for (size_t i = 0; i < objs->size(); ++i) BuildOne((*objs)[i], i, target, ctx, roots);
    try {
      // Runs after all objects exist, which lets a field refer to an object listed later in the
      // file.
      ctx.ResolveDeferred();
    } catch (...) {
      RethrowAsLoadError(ctx, "");
    }
  } catch (...) {
    // nothing half-built stays behind: not in the engine's lists, not in a scene, not in a pending binding
    ctx.path.clear();
    ctx.DropFixupsFrom(mark);
    // A root may already be dead by the time its turn comes, hence the IsAlive test. Destroying a
    // root takes its children with it.
    for (auto* r : roots)
      if (r->IsAlive()) Lifecycle::DestroyNow(r);
    throw;
  }
  // Left until the end because parents, flags and overrides all affect the result, and one pass
  // per root then covers the whole tree.
  for (auto* r : roots) ComputeActive(*r);
  return roots;
}

}  // namespace engine
