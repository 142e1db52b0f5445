#include "scene_builder.hpp"

#include "engine/text/format.hpp"

namespace engine {

namespace {

int LayerOf(const json& v, const std::string& file) {
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_string()) {
    int l = Engine::Current().Project().NameToLayer(v.get<std::string>());
    if (l < 0) throw AssetError(file, "layer", "unknown layer " + v.get<std::string>());
    return l;
  }
  return 0;
}

std::string Where(size_t i, const json& obj) {
  std::string s = "objects[" + std::to_string(i) + "]";
  if (obj.contains("id")) s += " (id " + obj["id"].dump() + ")";
  return s;
}

Component* FindComponentByType(GameObject& go, std::string_view type) {
  const TypeInfo* want = Engine::Types().Find(type);
  for (auto& c : go.components())
    if (want ? c->GetType().IsA(*want) : c->GetType().name == type) return c.get();
  return nullptr;
}

GameObject* BuildOne(const json& obj, size_t index, const BuildTarget& target, ReadContext& ctx,
                     std::vector<GameObject*>& roots);

void Place(GameObject* go, const json& obj, const BuildTarget& target, ReadContext& ctx, std::vector<GameObject*>& roots,
           size_t index) {
  auto& engine = Engine::Current();
  if (obj.contains("parent") && !obj["parent"].is_null()) {
    auto* parent = dynamic_cast<GameObject*>(ctx.Lookup(obj["parent"].get<int64_t>()));
    if (!parent) throw AssetError(ctx.file, Where(index, obj), "parent " + obj["parent"].dump() + " is not an earlier object");
    SceneBuildAccess::SetScene(*go, parent->sceneHandle());
    SceneBuildAccess::SetParent(go->transform(), &parent->transform());
  } else {
    roots.push_back(go);
    if (!target.isTemplate) engine.Scenes().AddRoot(go, target.sceneHandle);
    else SceneBuildAccess::SetScene(*go, kTemplateScene);
  }
}

GameObject* BuildTemplateInstance(const json& obj, size_t index, const BuildTarget& target, ReadContext& ctx,
                                  std::vector<GameObject*>& roots) {
  auto& engine = Engine::Current();
  std::string path = obj["template"].get<std::string>();
  const json* tdoc = engine.Assets().Document(path);
  if (!tdoc) throw AssetError(ctx.file, Where(index, obj), "template " + path + " not found");
  ReadContext inner;
  inner.file = engine.Assets().FileOf(path).string();
  inner.loadAsset = ctx.loadAsset;
  BuildTarget t = target;
  std::vector<GameObject*> innerRoots;
  auto built = SceneBuilder::Build(*tdoc, BuildTarget{-1, true}, inner);
  if (built.size() != 1) throw AssetError(inner.file, "objects", "a template needs exactly one root");
  GameObject* go = built[0];
  // move from the template holder into the target
  SceneBuildAccess::SetTemplate(*go, t.isTemplate);
  std::function<void(GameObject&)> mark = [&](GameObject& g) {
    SceneBuildAccess::SetTemplate(g, t.isTemplate);
    for (auto* c : g.transform().children()) mark(c->gameObject());
  };
  mark(*go);
  Place(go, obj, target, ctx, roots, index);
  if (obj.contains("name")) go->SetName(obj["name"].get<std::string>());
  if (obj.contains("active")) SceneBuildAccess::SetActiveSelf(*go, obj["active"].get<bool>());
  if (obj.contains("transform")) go->transform().ReadFields(obj["transform"], ctx);
  if (obj.contains("rect")) go->transform().ReadFields(obj["rect"], ctx);
  if (obj.contains("overrides")) {
    for (const auto& ov : obj["overrides"]) {
      std::string p = ov.value("path", "");
      Transform* tr = p.empty() ? &go->transform() : go->transform().Find(p);
      if (!tr) throw AssetError(ctx.file, Where(index, obj), "override path " + p + " not found in " + path);
      std::string type = ov.value("component", "");
      if (type.empty() || type == "engine.GameObject") {
        if (ov.contains("active")) SceneBuildAccess::SetActiveSelf(tr->gameObject(), ov["active"].get<bool>());
        if (ov.contains("name")) tr->gameObject().SetName(ov["name"].get<std::string>());
        continue;
      }
      Component* c = FindComponentByType(tr->gameObject(), type);
      if (!c) throw AssetError(ctx.file, Where(index, obj), "override component " + type + " not found at " + p);
      if (ov.contains("enabled"))
        if (auto* b = dynamic_cast<Behaviour*>(c)) SceneBuildAccess::SetEnabled(*b, ov["enabled"].get<bool>());
      if (ov.contains("fields")) {
        ctx.path = Where(index, obj) + ".overrides";
        c->ReadFields(ov["fields"], ctx);
        ctx.path.clear();
      }
    }
  }
  inner.ResolveDeferred();
  return go;
}

GameObject* BuildOne(const json& obj, size_t index, const BuildTarget& target, ReadContext& ctx,
                     std::vector<GameObject*>& roots) {
  auto& engine = Engine::Current();
  if (!obj.is_object()) throw AssetError(ctx.file, Where(index, obj), "not an object");
  if (obj.contains("template")) return BuildTemplateInstance(obj, index, target, ctx, roots);

  std::string ttype = obj.value("transformType", obj.contains("rect") ? std::string("engine.RectTransform") : std::string());
  auto owned = std::make_unique<GameObject>();
  GameObject* go = owned.get();
  go->SetName(obj.value("name", std::string("GameObject")));
  SceneBuildAccess::SetTemplate(*go, target.isTemplate);
  SceneBuildAccess::SetActiveSelf(*go, obj.value("active", true));
  if (obj.contains("layer")) go->SetLayer(LayerOf(obj["layer"], ctx.file));
  if (obj.contains("tag")) go->SetTag(obj["tag"].get<std::string>());
  std::unique_ptr<Component> t;
  if (!ttype.empty() && ttype != "engine.Transform") {
    auto made = Engine::Types().Create(ttype);
    if (!made || !dynamic_cast<Transform*>(made.get()))
      throw AssetError(ctx.file, Where(index, obj), "unknown transform type " + ttype);
    t.reset(static_cast<Component*>(made.release()));
  } else {
    t = std::make_unique<Transform>();
  }
  SceneBuildAccess::AttachTransform(*go, std::move(t));
  engine.impl().Adopt(std::move(owned));
  if (obj.contains("id")) ctx.Register(obj["id"].get<int64_t>(), go);
  Place(go, obj, target, ctx, roots, index);
  try {
    if (obj.contains("transform")) go->transform().ReadFields(obj["transform"], ctx);
    if (obj.contains("rect")) go->transform().ReadFields(obj["rect"], ctx);
  } catch (const SerializationError& e) {
    throw AssetError(ctx.file, Where(index, obj) + ".transform", e.what());
  }
  if (obj.contains("components")) {
    const auto& comps = obj["components"];
    for (size_t k = 0; k < comps.size(); ++k) {
      const auto& cj = comps[k];
      std::string where = Where(index, obj) + ".components[" + std::to_string(k) + "]";
      std::string type = cj.value("type", "");
      auto made = Engine::Types().Create(type);
      auto* comp = dynamic_cast<Component*>(made.get());
      if (!comp) throw AssetError(ctx.file, where, type.empty() ? "component without type" : "unknown component type " + type);
      made.release();
      SceneBuildAccess::AttachComponent(*go, std::unique_ptr<Component>(comp));
      if (cj.contains("id")) ctx.Register(cj["id"].get<int64_t>(), comp);
      if (cj.contains("enabled"))
        if (auto* b = dynamic_cast<Behaviour*>(comp)) SceneBuildAccess::SetEnabled(*b, cj["enabled"].get<bool>());
      if (cj.contains("fields")) {
        try {
          ctx.path = where + ".fields";
          comp->ReadFields(cj["fields"], ctx);
          ctx.path.clear();
        } catch (const AssetError&) {
          throw;
        } catch (const SerializationError& e) {
          ctx.path.clear();
          throw AssetError(ctx.file, where, e.what());
        }
      }
    }
  }
  return go;
}

}  // namespace

void SceneBuilder::ComputeActive(GameObject& root) {
  bool parentActive = root.transform().parent() ? root.transform().parent()->gameObject().activeInHierarchy() : true;
  std::function<void(GameObject&, bool)> walk = [&](GameObject& g, bool pa) {
    bool a = pa && g.activeSelf() && !g.IsTemplate();
    SceneBuildAccess::SetActiveInHierarchy(g, a);
    for (auto* c : g.transform().children()) walk(c->gameObject(), a);
  };
  walk(root, parentActive);
}

std::vector<GameObject*> SceneBuilder::Build(const json& doc, const BuildTarget& target, ReadContext& ctx) {
  std::vector<GameObject*> roots;
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    throw AssetError(ctx.file, "objects", "missing objects array");
  const auto& objs = doc["objects"];
  std::vector<GameObject*> built;
  try {
    for (size_t i = 0; i < objs.size(); ++i) BuildOne(objs[i], i, target, ctx, roots);
  } catch (...) {
    // nothing half-built stays behind
    for (auto* r : roots)
      if (r->IsAlive()) Lifecycle::DestroyNow(r);
    throw;
  }
  for (auto* r : roots) ComputeActive(*r);
  return roots;
}

void SceneBuilder::CollectInside(GameObject& root, WriteContext& ctx) {
  detail::PreOrder(root.transform(), true, [&](GameObject& g) {
    ctx.inside.insert(&g);
    for (auto& c : g.components()) ctx.inside.insert(c.get());
    return true;
  });
}

json SceneBuilder::Write(GameObject& root, WriteContext& ctx) {
  json objs = json::array();
  detail::PreOrder(root.transform(), true, [&](GameObject& g) {
    json o = json::object();
    o["id"] = ctx.IdOf(&g);
    o["name"] = g.Name();
    o["active"] = g.activeSelf();
    o["layer"] = g.layer();
    o["tag"] = g.tag();
    if (&g != &root) o["parent"] = ctx.IdOf(&g.transform().parent()->gameObject());
    if (g.transform().GetType().name != "engine.Transform") o["transformType"] = g.transform().GetType().name;
    json tf = json::object();
    g.transform().WriteFields(tf, ctx);
    o["transform"] = std::move(tf);
    json comps = json::array();
    for (size_t i = 1; i < g.components().size(); ++i) {
      Component* c = g.components()[i].get();
      json cj = json::object();
      cj["id"] = ctx.IdOf(c);
      cj["type"] = c->GetType().name;
      if (auto* b = dynamic_cast<Behaviour*>(c)) cj["enabled"] = b->enabled();
      json f = json::object();
      c->WriteFields(f, ctx);
      cj["fields"] = std::move(f);
      comps.push_back(std::move(cj));
    }
    o["components"] = std::move(comps);
    objs.push_back(std::move(o));
    return true;
  });
  return json{{"format", "zolt-scene/1"}, {"objects", std::move(objs)}};
}

GameObject* InstantiateGameObject(const GameObject& srcConst, Transform* parent, bool worldPositionStays,
                                  const Vec3* pos, const Quat* rot) {
  auto& src = const_cast<GameObject&>(srcConst);
  if (!src.IsAlive()) throw MissingReference("The object you want to instantiate is null.");
  WriteContext w;
  std::vector<Object*> external;
  w.external = &external;
  SceneBuilder::CollectInside(src, w);
  json doc = SceneBuilder::Write(src, w);
  // the copy's root has no parent in the document
  doc["objects"][0].erase("parent");
  ReadContext r;
  r.external = &external;
  r.file = "copy of " + src.Name();
  auto& engine = Engine::Current();
  bool intoTemplate = parent && parent->gameObject().IsTemplate();
  BuildTarget target{parent ? parent->gameObject().sceneHandle() : engine.Scenes().Active(), intoTemplate};
  auto roots = SceneBuilder::Build(doc, target, r);
  GameObject* root = roots.at(0);
  root->SetName(src.Name() + "(Clone)");
  Vec3 wp = src.transform().position();
  Quat wr = src.transform().rotation();
  if (parent) {
    if (!intoTemplate) engine.Scenes().RemoveRoot(root);
    SceneBuildAccess::SetScene(*root, parent->gameObject().sceneHandle());
    SceneBuildAccess::SetParent(root->transform(), parent);
    std::function<void(GameObject&)> setScene = [&](GameObject& g) {
      SceneBuildAccess::SetScene(g, parent->gameObject().sceneHandle());
      for (auto* c : g.transform().children()) setScene(c->gameObject());
    };
    setScene(*root);
  }
  if (pos) {
    root->transform().SetPosition(*pos);
    root->transform().SetRotation(rot ? *rot : Quat(1, 0, 0, 0));
  } else if (!parent || worldPositionStays) {
    root->transform().SetPosition(wp);
    root->transform().SetRotation(wr);
  }
  r.ResolveDeferred();
  SceneBuilder::ComputeActive(*root);
  if (root->activeInHierarchy()) Lifecycle::AwakeTree(*root);
  return root;
}

Object* InstantiateAsset(const Object& src) {
  auto* asset = dynamic_cast<const Asset*>(&src);
  if (!asset) throw std::runtime_error("cannot copy an object of type " + src.GetType().name);
  auto copy = asset->Clone();
  copy->SetName(src.Name() + "(Clone)");
  Object* raw = copy.get();
  Engine::Current().impl().looseObjects.emplace(raw, std::move(copy));
  return raw;
}

}  // namespace engine
