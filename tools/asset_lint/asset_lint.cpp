#include "tools/asset_lint/asset_lint.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>

#include "bootstrap.hpp"
#include "data/base_data.hpp"
#include "engine/anim/controller.hpp"
#include "engine/engine.hpp"
#include "engine/flow/graph.hpp"
#include "engine/flow/node.hpp"
#include "engine/scene/scene_system.hpp"
#include "engine/serial/serial.hpp"

namespace zolt::tools {

std::string LintItem::Line() const { return file + ": " + (place.empty() ? std::string() : place + ": ") + reason; }

namespace {

namespace fs = std::filesystem;
using engine::json;

constexpr const char* kScene = "zolt-scene/1";
constexpr const char* kAsset = "zolt-asset/1";

std::string Member(const std::string& place, const std::string& key) { return place.empty() ? key : place + "." + key; }
std::string Index(const std::string& place, size_t i) { return place + "[" + std::to_string(i) + "]"; }

// The loader's own name for an entry of "objects" or "nodes": "objects[3] (id 4)".
std::string Entry(const std::string& array, size_t i, const json& entry) {
  std::string s = Index(array, i);
  if (entry.is_object() && entry.contains("id")) s += " (id " + entry["id"].dump() + ")";
  return s;
}

bool IsReference(const json& j) {
  return j.is_object() && (j.contains("$ref") || j.contains("$asset") || j.contains("$ptr"));
}

std::string FormatOf(const json& doc) {
  return doc.is_object() && doc.contains("format") && doc["format"].is_string() ? doc["format"].get<std::string>() : "";
}

// ---------------------------------------------------------------- one file

class FileCheck {
 public:
  FileCheck(engine::Engine& engine, std::string path, json doc, std::vector<LintItem>& items)
      : engine_(engine),
        path_(std::move(path)),
        file_(engine.Assets().FileOf(path_).string()),
        doc_(std::move(doc)),
        items_(items) {}

  const std::string& File() const { return file_; }

  // The text on its own; true when it found a broken item.
  bool CheckText() {
    const std::string format = FormatOf(doc_);
    if (format != kScene && format != kAsset) {
      Report("format", format.empty() ? "missing format" : "unknown format " + format);
      return true;
    }
    formatKnown_ = true;
    isScene_ = format == kScene;
    CollectIds();
    if (isScene_)
      WalkObjects();
    else
      WalkAsset();
    Walk(doc_, "");
    return !walked_.empty();
  }

  // Through the engine. The loader stops at the first fault of a file and names it in its own words: a file whose
  // text already showed broken items reports those alone, whether it fails itself or while another file loads it.
  void CheckLoad(const std::set<std::string>& brokenText) {
    if (!formatKnown_) return;
    brokenText_ = &brokenText;
    Load();
  }

 private:
  void Report(const std::string& place, const std::string& reason) {
    LintItem item{file_, place, reason};
    if (std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    items_.push_back(std::move(item));
    walked_.insert(place);
  }

  // The registered type a name gives, which must be a kind of base (any type when base is null).
  const engine::TypeInfo* Type(const json& name, const std::string& place, const engine::TypeInfo* base,
                               const char* what) {
    if (!name.is_string()) {
      Report(place, "a type name must be a text, got " + name.dump());
      return nullptr;
    }
    const std::string text = name.get<std::string>();
    const engine::TypeInfo* info = engine::Engine::Types().Find(text);
    if (!info)
      Report(place, "unknown type " + text);
    else if (base && !info->IsA(*base))
      Report(place, text + " is not " + what);
    return info;
  }

  // ---- ids

  void CollectIds() {
    auto add = [&](const json& id, const std::string& place) {
      if (!id.is_number_integer()) {
        Report(place, "an id must be a whole number, got " + id.dump());
        return;
      }
      if (!ids_.insert(id.get<int64_t>()).second) Report(place, "id " + id.dump() + " is used twice in this file");
    };
    if (isScene_ && doc_.contains("objects") && doc_["objects"].is_array()) {
      const json& objects = doc_["objects"];
      for (size_t i = 0; i < objects.size(); ++i) {
        const json& obj = objects[i];
        if (!obj.is_object()) continue;
        const std::string at = Entry("objects", i, obj);
        if (obj.contains("id")) add(obj["id"], Member(at, "id"));
        if (obj.contains("components") && obj["components"].is_array())
          for (size_t k = 0; k < obj["components"].size(); ++k) {
            const json& c = obj["components"][k];
            if (c.is_object() && c.contains("id")) add(c["id"], Member(Index(Member(at, "components"), k), "id"));
          }
      }
    }
    std::function<void(const json&, const std::string&)> tagged = [&](const json& j, const std::string& place) {
      if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
          if (it.key() == "$id")
            add(it.value(), Member(place, "$id"));
          else
            tagged(it.value(), Member(place, it.key()));
        }
      } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) tagged(j[i], Index(place, i));
      }
    };
    tagged(doc_, "");
  }

  // ---- the structure of each format

  void WalkObjects() {
    if (!doc_.contains("objects") || !doc_["objects"].is_array()) return;  // the loader names it
    const json& objects = doc_["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
      const json& obj = objects[i];
      if (!obj.is_object()) continue;
      const std::string at = Entry("objects", i, obj);
      if (obj.contains("template")) CheckTemplate(obj["template"], Member(at, "template"));
      if (obj.contains("transformType"))
        Type(obj["transformType"], Member(at, "transformType"), &engine::Transform::StaticType(), "a transform");
      if (obj.contains("components") && obj["components"].is_array()) {
        const json& comps = obj["components"];
        for (size_t k = 0; k < comps.size(); ++k) {
          const std::string where = Index(Member(at, "components"), k);
          if (!comps[k].is_object() || !comps[k].contains("type")) {
            Report(where, "a component without type");
            continue;
          }
          Type(comps[k]["type"], Member(where, "type"), &engine::Component::StaticType(), "a component");
        }
      }
      if (obj.contains("overrides") && obj["overrides"].is_array()) {
        const json& overrides = obj["overrides"];
        for (size_t m = 0; m < overrides.size(); ++m) {
          const json& ov = overrides[m];
          if (!ov.is_object() || !ov.contains("component")) continue;
          if (ov["component"].is_string() && (ov["component"] == "" || ov["component"] == "engine.GameObject"))
            continue;
          Type(ov["component"], Member(Index(Member(at, "overrides"), m), "component"),
               &engine::Component::StaticType(), "a component");
        }
      }
    }
  }

  void WalkAsset() {
    if (!doc_.contains("type")) {
      Report("type", "missing type");
      return;
    }
    const engine::TypeInfo* type = Type(doc_["type"], "type", &engine::Asset::StaticType(), "an asset type");
    if (doc_.contains("nodes") && doc_["nodes"].is_array()) {
      const json& nodes = doc_["nodes"];
      for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].is_object() && nodes[i].contains("type"))
          Type(nodes[i]["type"], Member(Entry("nodes", i, nodes[i]), "type"), &engine::FlowNode::StaticType(),
               "a flow node");
    }
    if (type && type->IsA(engine::AnimatorController::StaticType()) && doc_.contains("layers") &&
        doc_["layers"].is_array()) {
      const json& layers = doc_["layers"];
      for (size_t l = 0; l < layers.size(); ++l) {
        if (!layers[l].is_object() || !layers[l].contains("states") || !layers[l]["states"].is_array()) continue;
        const json& states = layers[l]["states"];
        for (size_t s = 0; s < states.size(); ++s) {
          if (!states[s].is_object() || !states[s].contains("behaviours") || !states[s]["behaviours"].is_array())
            continue;
          const json& behaviours = states[s]["behaviours"];
          for (size_t b = 0; b < behaviours.size(); ++b)
            if (behaviours[b].is_object() && behaviours[b].contains("type"))
              Type(behaviours[b]["type"],
                   Member(Index(Member(Index(Member(Index("layers", l), "states"), s), "behaviours"), b), "type"),
                   &engine::StateMachineBehaviour::StaticType(), "a state machine behaviour");
        }
      }
    }
  }

  void CheckTemplate(const json& value, const std::string& place) {
    if (!value.is_string()) {
      Report(place, "a template must be named by its path, got " + value.dump());
      return;
    }
    const std::string path = value.get<std::string>();
    const json* target = Target(path, place, "template");
    if (target && FormatOf(*target) != kScene) Report(place, path + " is not a template");
  }

  // The document a path names, or nullptr with the reason reported.
  const json* Target(const std::string& path, const std::string& place, const char* what) {
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos ||
        path.find('\\') != std::string::npos || (path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0)) {
      Report(place, "'" + path + "' is not an asset path (a path under the assets folder, without .json)");
      return nullptr;
    }
    if (!engine_.Assets().Exists(path)) {
      Report(place, std::string(what) + " " + path + " not found");
      return nullptr;
    }
    try {
      return engine_.Assets().Document(path);
    } catch (const std::exception&) {
      return nullptr;  // that file is reported on its own
    }
  }

  // ---- references anywhere in the text

  void Walk(const json& j, const std::string& place) {
    if (j.is_object()) {
      if (auto it = j.find("$asset"); it != j.end()) {
        if (!it->is_string()) {
          Report(place, "$asset must be a path text, got " + it->dump());
        } else {
          const std::string path = it->get<std::string>();
          const json* target = Target(path, place, "asset");
          if (target) {
            const std::string format = FormatOf(*target);
            if (format != kAsset && format != kScene)
              Report(place, path + " is not an asset");
            else if (format == kScene && path.rfind("scenes/", 0) == 0)
              Report(place, path + " is a scene, not a template");
          }
        }
        return;
      }
      if (auto it = j.find("$ref"); it != j.end()) {
        if (!it->is_number_integer())
          Report(place, "$ref must be a whole number, got " + it->dump());
        else if (!ids_.count(it->get<int64_t>()))
          Report(place, "$ref " + it->dump() + " names no id of this file");
        return;
      }
      if (auto it = j.find("$type"); it != j.end()) Type(*it, Member(place, "$type"), nullptr, "");
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "$type" || it.key() == "$id") continue;
        Walk(it.value(), Member(place, it.key()));
      }
    } else if (j.is_array()) {
      const bool entries = place == "objects" || place == "nodes";
      for (size_t i = 0; i < j.size(); ++i) Walk(j[i], entries ? Entry(place, i, j[i]) : Index(place, i));
    }
  }

  // ---- through the engine

  void Load() {
    try {
      if (isScene_ && path_.rfind("scenes/", 0) == 0)
        LoadScene();
      else if (isScene_)
        LoadTemplate();
      else
        LoadAsset();
    } catch (const engine::AssetError& e) {
      ReportLoad(e.file, e.where, e.reason);
    } catch (const std::exception& e) {
      // Serialisation errors read "file: place: reason".
      std::string what = e.what(), file = file_, where;
      if (const size_t colon = what.find(".json: "); colon != std::string::npos) {
        file = what.substr(0, colon + 5);
        what = what.substr(colon + 7);
        if (const size_t next = what.find(": "); next != std::string::npos && what.find(' ') >= next) {
          where = what.substr(0, next);
          what = what.substr(next + 2);
        }
      }
      ReportLoad(file, where, what);
    }
  }

  void ReportLoad(const std::string& file, const std::string& where, const std::string& reason) {
    if (brokenText_->count(file)) return;
    LintItem item{file, where, reason};
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(std::move(item));
  }

  void LoadAsset() {
    engine::Object* loaded = engine_.Assets().Load(path_);
    auto* asset = dynamic_cast<engine::Asset*>(loaded);
    if (!asset) return;
    engine::WriteContext w;
    if (doc_.contains("fields") && doc_["fields"].is_object()) {
      json written = json::object();
      asset->WriteFields(written, w);
      Compare(doc_["fields"], written, "fields");
    }
    if (auto* graph = dynamic_cast<engine::FlowGraph*>(asset); graph && doc_.contains("nodes")) {
      const json& nodes = doc_["nodes"];
      const auto& built = graph->nodes();
      for (size_t i = 0; i < nodes.size() && i < built.size(); ++i) {
        if (!nodes[i].contains("fields")) continue;
        json written = json::object();
        built[i]->WriteFields(written, w);
        Compare(nodes[i]["fields"], written, Member(Entry("nodes", i, nodes[i]), "fields"));
      }
    }
  }

  void LoadTemplate() {
    auto* root = dynamic_cast<engine::GameObject*>(engine_.Assets().Load(path_));
    if (root) CompareObjects({root});
  }

  // Built but never started: every root of the copy is inactive, so no Awake runs.
  void LoadScene() {
    json copy = doc_;
    for (json& obj : copy["objects"])
      if (obj.is_object() && (!obj.contains("parent") || obj["parent"].is_null())) obj["active"] = false;
    engine_.Assets().AddDocument(path_, std::move(copy));
    const int handle =
        engine_.Scenes().LoadNow(path_.substr(std::string("scenes/").size()), engine::LoadSceneMode::Single);
    if (auto* scene = engine_.Scenes().Get(handle)) CompareObjects(scene->roots);
  }

  // ---- what the loader made of the text

  // Each entry of "objects" with the object built from it, found the way the builder places them: roots in file
  // order, and children after any that their parent's template brought.
  std::vector<engine::GameObject*> MapObjects(const std::vector<engine::GameObject*>& roots) {
    const json& objects = doc_["objects"];
    std::vector<engine::GameObject*> built(objects.size(), nullptr);
    std::map<int64_t, engine::GameObject*> byId;
    std::map<int64_t, size_t> fileChildren, seen;
    for (const json& obj : objects)
      if (obj.contains("parent") && obj["parent"].is_number_integer()) ++fileChildren[obj["parent"].get<int64_t>()];
    size_t nextRoot = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
      const json& obj = objects[i];
      engine::GameObject* go = nullptr;
      if (!obj.contains("parent") || obj["parent"].is_null()) {
        if (nextRoot < roots.size()) go = roots[nextRoot++];
      } else if (obj["parent"].is_number_integer()) {
        const int64_t parentId = obj["parent"].get<int64_t>();
        if (auto it = byId.find(parentId); it != byId.end() && it->second) {
          const auto& children = it->second->transform().children();
          const size_t m = fileChildren[parentId], k = seen[parentId]++;
          if (children.size() >= m) go = &children[children.size() - m + k]->gameObject();
        }
      }
      built[i] = go;
      if (go && obj.contains("id") && obj["id"].is_number_integer()) byId[obj["id"].get<int64_t>()] = go;
    }
    return built;
  }

  void CompareObjects(const std::vector<engine::GameObject*>& roots) {
    engine::WriteContext w;
    std::function<void(engine::GameObject&)> inside = [&](engine::GameObject& g) {
      w.inside.insert(&g);
      for (const auto& c : g.components()) w.inside.insert(c.get());
      for (auto* child : g.transform().children()) inside(child->gameObject());
    };
    for (auto* r : roots) inside(*r);
    const json& objects = doc_["objects"];
    const std::vector<engine::GameObject*> built = MapObjects(roots);
    for (size_t i = 0; i < objects.size(); ++i) {
      const json& obj = objects[i];
      engine::GameObject* go = built[i];
      if (!go || !obj.is_object()) continue;
      const std::string at = Entry("objects", i, obj);
      if (obj.contains("components") && obj["components"].is_array()) {
        const json& comps = obj["components"];
        if (go->components().size() != comps.size() + 1) continue;
        for (size_t k = 0; k < comps.size(); ++k) {
          if (!comps[k].contains("fields")) continue;
          json written = json::object();
          go->components()[k + 1]->WriteFields(written, w);
          Compare(comps[k]["fields"], written, Member(Index(Member(at, "components"), k), "fields"));
        }
      }
      if (obj.contains("overrides") && obj["overrides"].is_array()) {
        const json& overrides = obj["overrides"];
        for (size_t m = 0; m < overrides.size(); ++m) {
          const json& ov = overrides[m];
          if (!ov.is_object() || !ov.contains("fields") || !ov.contains("component") || !ov["component"].is_string())
            continue;
          const std::string p = ov.value("path", "");
          engine::Transform* tr = p.empty() ? &go->transform() : go->transform().Find(p);
          const engine::TypeInfo* want = engine::Engine::Types().Find(ov["component"].get<std::string>());
          if (!tr || !want) continue;
          for (const auto& c : tr->gameObject().components()) {
            if (!c->GetType().IsA(*want)) continue;
            json written = json::object();
            c->WriteFields(written, w);
            Compare(ov["fields"], written, Member(Index(Member(at, "overrides"), m), "fields"));
            break;
          }
        }
      }
    }
  }

  // The authored text against the fields written back: a reference that came back empty did not bind (its target
  // is not of the field's type), and a member that did not come back is no field of the type.
  void Compare(const json& authored, const json& written, const std::string& place) {
    if (IsReference(authored)) {
      if (written.is_null() && !walked_.count(place))
        Report(place, authored.dump() + " does not fit the field: the field takes another type");
      return;
    }
    if (authored.is_object() && written.is_object()) {
      for (auto it = authored.begin(); it != authored.end(); ++it) {
        if (!it.key().empty() && it.key().front() == '$') continue;
        const std::string at = Member(place, it.key());
        auto w = written.find(it.key());
        if (w == written.end())
          Report(at, "no field of that name");
        else
          Compare(it.value(), *w, at);
      }
    } else if (authored.is_array() && written.is_array() && authored.size() == written.size()) {
      for (size_t i = 0; i < authored.size(); ++i) Compare(authored[i], written[i], Index(place, i));
    }
  }

  engine::Engine& engine_;
  std::string path_, file_;
  const json doc_;  // a scene's copy replaces the text in the database while it is built
  std::vector<LintItem>& items_;
  bool formatKnown_ = false, isScene_ = false;
  std::set<int64_t> ids_;
  std::set<std::string> walked_;  // places already reported
  const std::set<std::string>* brokenText_ = nullptr;
};

// Asset paths of every JSON file under root but the project file, in path order.
std::vector<std::string> AssetPaths(const fs::path& root) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    std::string rel = fs::relative(it->path(), root).replace_extension().generic_string();
    if (rel != "project") paths.push_back(std::move(rel));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Resources the game loads by name rather than through a reference: the template of every service singleton, and
// the sprite shown for an icon that is not set.
void CheckNamedResources(engine::Engine& eng, std::vector<LintItem>& items) {
  for (const std::string& name : engine::Engine::Types().Names()) {
    const engine::TypeInfo* info = engine::Engine::Types().Find(name);
    bool service = false;
    for (const engine::TypeInfo* p = info ? info->parent : nullptr; p && !service; p = p->parent)
      service = p->name == "Zolt.ResourcesSingleton";
    if (!service) continue;
    const std::string path = "resources/Services/[" + std::string(info->ShortName()) + "]";
    const std::string file = eng.Assets().FileOf(path).string();
    if (!eng.Assets().Exists(path)) {
      items.push_back({file, "", "missing: the game makes its " + name + " service from this template"});
      continue;
    }
    engine::GameObject* root = nullptr;
    try {
      root = dynamic_cast<engine::GameObject*>(eng.Assets().Load(path));
    } catch (const std::exception&) {
      continue;  // reported with the file
    }
    bool has = false;
    if (root)
      for (const auto& c : root->components()) has = has || c->GetType().IsA(*info);
    if (!has) items.push_back({file, "", "the service template has no " + name + " on its root"});
  }
  const std::string icon = "resources/" + std::string(Zolt::Data::kIconNotFound);
  if (!eng.Assets().Exists(icon))
    items.push_back(
        {eng.Assets().FileOf(icon).string(), "", "missing: the game shows this sprite for every icon not set"});
}

}  // namespace

std::vector<LintItem> LintAssets(const fs::path& root) {
  std::vector<LintItem> items;
  engine::EngineConfig config;
  config.headless = true;
  config.assets = root;
  std::unique_ptr<engine::Engine> eng;
  try {
    eng = std::make_unique<engine::Engine>(config);
  } catch (const engine::AssetError& e) {
    items.push_back({e.file, e.where, e.reason});
    return items;
  } catch (const std::exception& e) {
    items.push_back({(root / "project.json").string(), "", e.what()});
    return items;
  }
  const auto& scenes = eng->Project().buildScenes;
  for (size_t i = 0; i < scenes.size(); ++i)
    if (!eng->Assets().Exists("scenes/" + scenes[i]))
      items.push_back({(root / "project.json").string(), Index("buildScenes", i), "scene " + scenes[i] + " not found"});
  std::vector<std::unique_ptr<FileCheck>> checks;
  std::set<std::string> brokenText;
  for (const std::string& path : AssetPaths(root)) {
    const json* doc = nullptr;
    try {
      doc = eng->Assets().Document(path);
    } catch (const engine::AssetError& e) {
      items.push_back({e.file, e.where, e.reason});
      brokenText.insert(e.file);
      continue;
    }
    if (!doc) continue;
    checks.push_back(std::make_unique<FileCheck>(*eng, path, *doc, items));
    if (checks.back()->CheckText()) brokenText.insert(checks.back()->File());
  }
  for (auto& check : checks) check->CheckLoad(brokenText);
  CheckNamedResources(*eng, items);
  std::stable_sort(items.begin(), items.end(), [](const LintItem& a, const LintItem& b) { return a.file < b.file; });
  return items;
}

int RunAssetLint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  constexpr const char* kUsage =
      "usage: asset_lint [ASSETS_DIR]\n"
      "  Loads every asset, template and scene under ASSETS_DIR (default: assets) and checks every reference.\n"
      "  Prints one line per broken item (file: place: reason); exits 1 when there is any.\n";
  fs::path root = "assets";
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.size() > 1 || (args.size() == 1 && !args[0].empty() && args[0][0] == '-')) {
    err << "asset_lint: expected at most one argument, the assets folder\n" << kUsage;
    return 2;
  }
  if (args.size() == 1) root = args[0];
  std::error_code ec;
  if (!fs::is_regular_file(root / "project.json", ec)) {
    err << "asset_lint: " << root.string() << " is not an assets folder (it has no project.json)\n";
    return 2;
  }
  zolt::app::RegisterGameTypes(engine::Engine::Types());
  const std::vector<LintItem> items = LintAssets(root);
  for (const LintItem& item : items) out << item.Line() << "\n";
  if (items.empty()) return 0;
  err << "asset_lint: " << items.size() << " broken item" << (items.size() == 1 ? "" : "s") << "\n";
  return 1;
}

}  // namespace zolt::tools
