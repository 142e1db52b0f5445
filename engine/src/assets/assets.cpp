/*
 * Finds asset documents by path, in memory or as JSON files below a root folder, and turns them
 * into live objects. Load gets the parsed JSON from Document, picks scene template or data asset
 * by its format, and caches the result in loaded_ so that later calls return the same object. Data
 * assets are owned by owned_, while templates are built by SceneBuilder and their entry just
 * tracks whether they are still alive. Project settings are read here too, as overrides on top of
 * defaults.
 */
#include "engine/assets/assets.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "../core/engine_internal.hpp"
#include "engine/serial/copy.hpp"
#include "engine/text/format.hpp"
#include "scene_builder.hpp"

namespace engine {

// A document without "fields" is valid and changes nothing. ctx.path is cleared on success alone;
// after an exception it still tells Load where reading stopped.
void Asset::LoadDocument(const json& doc, ReadContext& ctx) {
  auto it = doc.find("fields");
  if (it == doc.end()) return;
  ctx.path = "fields";
  if (!it->is_object()) detail::ThrowMismatch(ctx, "object", *it);
  ReadFields(*it, ctx);
  ctx.path.clear();
}

std::unique_ptr<Asset> Asset::Clone() const {
  auto made = detail::NewOfSameType(*this);
  auto* a = dynamic_cast<Asset*>(made.get());
  if (!a) throw std::runtime_error("type " + GetType().name + " cannot be copied");
  // Released after the type check, so that a failed cast leaves made to destroy the object.
  made.release();
  std::unique_ptr<Asset> copy(a);
  CopyContext ctx(CopyContext::Outside::AssetsOnly, "copy of " + Name());
  CopyAllFields(*copy, *this, ctx);
  ctx.Finish();
  return copy;
}

// ---------------------------------------------------------------- project settings

ProjectSettings ProjectSettings::Defaults() {
  ProjectSettings p;
  p.layers[0] = "Default";
  p.layers[1] = "TransparentFX";
  p.layers[2] = "Ignore Raycast";
  p.layers[4] = "Water";
  p.layers[5] = "UI";
  return p;
}

// Unnamed slots are skipped, so an empty name gives -1 rather than the first free slot. If two
// slots share a name, the lower index wins.
int ProjectSettings::NameToLayer(std::string_view name) const {
  for (int i = 0; i < 32; ++i)
    if (!layers[i].empty() && layers[i] == name) return i;
  return -1;
}

std::string ProjectSettings::LayerToName(int layer) const {
  return layer >= 0 && layer < 32 ? layers[layer] : std::string();
}

ProjectSettings ProjectSettings::FromJson(const json& doc, const std::string& file) {
  // Starting from the defaults means that keys absent from the document keep their default values.
  ProjectSettings p = Defaults();
  p.raw = doc;
  ReadContext ctx;
  ctx.file = file;
  try {
    ReadField(doc, "buildScenes", p.buildScenes, ctx);
    if (doc.contains("time")) {
      ReadField(doc["time"], "fixedDeltaTime", p.fixedDeltaTime, ctx);
      ReadField(doc["time"], "maximumDeltaTime", p.maximumDeltaTime, ctx);
    }
    if (doc.contains("layers")) {
      const auto& l = doc["layers"];
      if (l.is_array()) {
        // In the array form the position is the layer number. An entry that is not a text, such as
        // null, keeps the default name, and entries past 32 are ignored.
        for (size_t i = 0; i < l.size() && i < 32; ++i)
          if (l[i].is_string()) p.layers[i] = l[i].get<std::string>();
      } else if (l.is_object()) {
        for (auto it = l.begin(); it != l.end(); ++it) {
          // In the object form the key is the number: {"8": "Enemy"} names slot 8. A key that is
          // not a number makes stoi throw, which becomes an AssetError below.
          int idx = std::stoi(it.key());
          if (idx >= 0 && idx < 32) p.layers[idx] = it.value().get<std::string>();
        }
      }
    }
    ReadField(doc, "tags", p.tags, ctx);
    if (doc.contains("physics")) ReadField(doc["physics"], "gravity", p.gravity, ctx);
    if (doc.contains("ui")) ReadField(doc["ui"], "referenceResolution", p.referenceResolution, ctx);
    if (doc.contains("tween")) ReadField(doc["tween"], "defaultEase", p.defaultEase, ctx);
  } catch (const AssetError&) {
    throw;
  } catch (const std::exception& e) {
    throw AssetError(file, ctx.path, e.what());
  }
  if (p.fixedDeltaTime <= 0) throw AssetError(file, "time.fixedDeltaTime", "must be positive");
  return p;
}

// ---------------------------------------------------------------- database

AssetDatabase::AssetDatabase(std::filesystem::path root) : root_(std::move(root)) {}
AssetDatabase::~AssetDatabase() = default;

std::filesystem::path AssetDatabase::FileOf(std::string_view path) const {
  return root_ / (std::string(path) + ".json");
}

// Documents added in memory count as well as files. The error_code overload turns a file system
// error into false instead of an exception.
bool AssetDatabase::Exists(std::string_view path) const {
  if (docs_.count(path)) return true;
  std::error_code ec;
  return std::filesystem::is_regular_file(FileOf(path), ec);
}

// Returns nullptr when there is no such document, but throws when a file exists and cannot be read
// or parsed. A parsed file is kept in docs_, so later edits on disk are not seen.
const json* AssetDatabase::Document(std::string_view path) {
  if (auto it = docs_.find(path); it != docs_.end()) return &it->second.get();
  auto file = FileOf(path);
  std::error_code ec;
  if (path.find("..") != std::string_view::npos || !std::filesystem::is_regular_file(file, ec)) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string(), "", "cannot read file");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  json doc;
  try {
    doc = Json::Parse(text, file.string());
  } catch (const SerializationError& e) {
    throw AssetError(file.string(), e.where, e.reason);
  }
  auto [it, added] = docs_.emplace(std::string(path), std::move(doc));
  return &it->second.get();
}

void AssetDatabase::AddDocument(std::string path, json doc) {
  // The cached object goes first, so the next Load builds from the new document. This must precede
  // the move of path below.
  loaded_.erase(path);
  docs_[std::move(path)] = std::move(doc);
}

std::vector<std::string> AssetDatabase::List(std::string_view folder) const {
  std::string prefix(folder);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  // Exactly one slash at the end keeps "enemies" from also matching "enemies2/orc".
  prefix += '/';
  // The set sorts the paths and merges those found both in memory and on disk.
  std::set<std::string> found;
  for (const auto& [path, doc] : docs_)
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) found.insert(path);
  std::error_code ec;
  auto dir = root_ / prefix;
  if (prefix.find("..") == std::string::npos && std::filesystem::is_directory(dir, ec)) {
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
      std::error_code entry;  // a bad entry skips itself, not the rest of the walk
      if (!it->is_regular_file(entry) || it->path().extension() != ".json") continue;
      auto rel = std::filesystem::relative(it->path(), root_, entry);
      if (entry) continue;
      // Stored without the extension, in the form Load expects: enemies/orc.json under the root
      // becomes "enemies/orc".
      found.insert(rel.replace_extension().generic_string());
    }
  }
  return {found.begin(), found.end()};
}

// Returns nullptr when no document exists and throws AssetError for a malformed one.
Object* AssetDatabase::Load(std::string_view path) {
  if (auto it = loaded_.find(path); it != loaded_.end()) {
    // The life token is asked before the object pointer is used, because the object may already be
    // destroyed.
    if (it->second.life->alive) return it->second.object;
    loaded_.erase(it);  // taken down by the engine (a shutdown path): load it again
  }
  const json* doc = Document(path);
  if (!doc) return nullptr;
  std::string file = FileOf(path).string();
  if (!doc->is_object()) throw AssetError(file, "", "expected an asset document (an object)");
  auto fmt = doc->find("format");
  if (fmt == doc->end()) throw AssetError(file, "format", "missing format");
  if (!fmt->is_string()) throw AssetError(file, "format", "expected a text, got " + fmt->dump());
  const std::string& format = fmt->get_ref<const std::string&>();
  ReadContext ctx;
  ctx.file = file;
  if (format == "zolt-scene/1") {
    // a template is cached only once built, so one that refers to itself would load forever
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end())
      throw AssetError(file, "", "the template refers to itself while it loads");
    loading_.emplace_back(path);
    std::vector<GameObject*> roots;
    try {
      // Build binds the template's references and takes down what it made when it fails
      roots = SceneBuilder::Build(*doc, BuildTarget{kTemplateScene, true}, ctx);
    } catch (...) {
      // Must be undone on failure too, or the next Load of this path would be mistaken for a
      // template that refers to itself.
      loading_.pop_back();
      throw;
    }
    loading_.pop_back();
    if (roots.size() != 1) {
      // Nothing is cached yet at this point, so the surplus roots have to be destroyed here.
      for (auto* r : roots) Lifecycle::DestroyNow(r);
      throw AssetError(file, "objects", "a template needs exactly one root, found " + std::to_string(roots.size()));
    }
    GameObject* root = roots[0];
    root->SetAssetPath(std::string(path));
    loaded_.insert_or_assign(std::string(path), Cached{root, root->LifeToken(), nullptr});
    return root;
  }
  if (format == "zolt-asset/1") {
    auto tv = doc->find("type");
    if (tv == doc->end()) throw AssetError(file, "type", "missing type");
    if (!tv->is_string()) throw AssetError(file, "type", "expected a type name, got " + tv->dump());
    const std::string& type = tv->get_ref<const std::string&>();
    auto made = Engine::Types().Create(type);
    auto* asset = dynamic_cast<Asset*>(made.get());
    if (!asset)
      throw AssetError(file, "type", made ? "type " + type + " is not an asset" : "unknown asset type " + type);
    made.release();
    std::unique_ptr<Object> owned(asset);
    asset->SetAssetPath(std::string(path));
    auto slash = path.rfind('/');
    // The name is the last path segment: "resources/enemies/orc" gives "orc".
    asset->SetName(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
    loaded_.insert_or_assign(std::string(path), Cached{asset, asset->LifeToken(),
                                                       nullptr});  // before reading: assets may refer to each other
    owned_.push_back(std::move(owned));
    try {
      asset->LoadDocument(*doc, ctx);
      // Runs inside the try block, so a reference that cannot be resolved also drops the asset
      // from the cache.
      ctx.ResolveDeferred();
    } catch (const AssetError&) {
      // not cached, so the next Load fails the same way (kept alive: assets read meanwhile may point at it)
      loaded_.erase(std::string(path));
      throw;
    } catch (const SerializationError& e) {
      loaded_.erase(std::string(path));
      // Prefers the place and file the error carries, and falls back to this document's file.
      if (!e.where.empty()) throw AssetError(e.file.empty() ? file : e.file, e.where, e.reason);
      throw AssetError(file, ctx.path, e.reason);
    } catch (const std::exception& e) {
      loaded_.erase(std::string(path));
      throw AssetError(file, ctx.path, e.what());
    }
    return asset;
  }
  throw AssetError(file, "format", "unknown format " + format);
}

namespace detail {
// Returns true, after logging, when obj belongs to a template or has an asset path. Ordinary scene
// objects, including copies of templates, give false.
bool RefuseAssetDestroy(const Object* obj) {
  if (!obj) return false;
  std::string path;
  if (auto* go = GameObjectOf(const_cast<Object*>(obj))) {
    if (!go->IsTemplate()) return false;
    // Load sets the asset path on a template's root, so a child climbs to the top to find it.
    const Transform* top = &go->transform();
    while (top->parent()) top = top->parent();
    path = top->gameObject().AssetPath();
  } else if (!obj->AssetPath().empty()) {
    path = obj->AssetPath();
  } else {
    return false;
  }
  Log::Error(
      text::Format("Destroying assets is not permitted to avoid data loss: {0}", path.empty() ? obj->Name() : path));
  return true;
}
}  // namespace detail

void AssetDatabase::Clear() {
  // Dropped before owned_, since its entries point at objects owned there. Documents stay in
  // docs_, so a later Load rebuilds from them.
  loaded_.clear();
  owned_.clear();
}

// Paths are relative to the resources folder: "ui/menu" loads "resources/ui/menu".
Object* Resources::LoadObject(std::string_view path) {
  return Engine::Current().Assets().Load("resources/" + std::string(path));
}

}  // namespace engine
