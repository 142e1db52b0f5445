#include "engine/assets/assets.hpp"

#include <fstream>
#include <set>
#include <sstream>

#include "../core/engine_internal.hpp"
#include "scene_builder.hpp"

namespace engine {

AssetError::AssetError(std::string f, std::string w, std::string r)
    : SerializationError(f + (w.empty() ? std::string() : ": " + w) + ": " + r),
      file(std::move(f)),
      where(std::move(w)),
      reason(std::move(r)) {}

void Asset::LoadDocument(const json& doc, ReadContext& ctx) {
  if (doc.contains("fields")) ReadFields(doc["fields"], ctx);
}

std::unique_ptr<Asset> Asset::Clone() const {
  auto made = Engine::Types().Create(GetType().name);
  auto* a = dynamic_cast<Asset*>(made.get());
  if (!a) throw std::runtime_error("type " + GetType().name + " cannot be copied");
  made.release();
  std::unique_ptr<Asset> copy(a);
  WriteContext w;
  json j = json::object();
  WriteFields(j, w);
  ReadContext r;
  r.file = "copy of " + Name();
  copy->ReadFields(j, r);
  r.ResolveDeferred();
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

int ProjectSettings::NameToLayer(std::string_view name) const {
  for (int i = 0; i < 32; ++i)
    if (!layers[i].empty() && layers[i] == name) return i;
  return -1;
}

std::string ProjectSettings::LayerToName(int layer) const {
  return layer >= 0 && layer < 32 ? layers[layer] : std::string();
}

ProjectSettings ProjectSettings::FromJson(const json& doc, const std::string& file) {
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
        for (size_t i = 0; i < l.size() && i < 32; ++i)
          if (l[i].is_string()) p.layers[i] = l[i].get<std::string>();
      } else if (l.is_object()) {
        for (auto it = l.begin(); it != l.end(); ++it) {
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

bool AssetDatabase::Exists(std::string_view path) const {
  if (docs_.count(path)) return true;
  std::error_code ec;
  return std::filesystem::is_regular_file(FileOf(path), ec);
}

const json* AssetDatabase::Document(std::string_view path) {
  if (auto it = docs_.find(path); it != docs_.end()) return &it->second;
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
    throw AssetError(file.string(), "", std::string(e.what()).substr(file.string().size() + 1));
  }
  auto [it, added] = docs_.emplace(std::string(path), std::move(doc));
  return &it->second;
}

void AssetDatabase::AddDocument(std::string path, json doc) {
  loaded_.erase(path);
  docs_[std::move(path)] = std::move(doc);
}

std::vector<std::string> AssetDatabase::List(std::string_view folder) const {
  std::string prefix(folder);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  prefix += '/';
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
      found.insert(rel.replace_extension().generic_string());
    }
  }
  return {found.begin(), found.end()};
}

Object* AssetDatabase::Load(std::string_view path) {
  if (auto it = loaded_.find(path); it != loaded_.end()) return it->second;
  const json* doc = Document(path);
  if (!doc) return nullptr;
  std::string file = FileOf(path).string();
  std::string format = doc->value("format", "");
  ReadContext ctx;
  ctx.file = file;
  if (format == "zolt-scene/1") {
    auto roots = SceneBuilder::Build(*doc, BuildTarget{kTemplateScene, true}, ctx);
    if (roots.size() != 1) {
      for (auto* r : roots) Lifecycle::DestroyNow(r);
      throw AssetError(file, "objects", "a template needs exactly one root, found " + std::to_string(roots.size()));
    }
    GameObject* root = roots[0];
    root->SetAssetPath(std::string(path));
    try {
      ctx.ResolveDeferred();
    } catch (const std::exception& e) {
      // a template that failed to bind is not cached: the next Load fails the same way instead of handing it out
      Lifecycle::DestroyNow(root);
      if (dynamic_cast<const AssetError*>(&e)) throw;
      throw AssetError(file, "", e.what());
    }
    loaded_.emplace(std::string(path), root);
    return root;
  }
  if (format == "zolt-asset/1") {
    std::string type = doc->value("type", "");
    auto made = Engine::Types().Create(type);
    auto* asset = dynamic_cast<Asset*>(made.get());
    if (!asset) throw AssetError(file, "type", type.empty() ? "missing type" : "unknown asset type " + type);
    made.release();
    std::unique_ptr<Object> owned(asset);
    asset->SetAssetPath(std::string(path));
    auto slash = path.rfind('/');
    asset->SetName(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
    loaded_.emplace(std::string(path), asset);  // before reading: assets may refer to each other
    owned_.push_back(std::move(owned));
    try {
      asset->LoadDocument(*doc, ctx);
      ctx.ResolveDeferred();
    } catch (const AssetError&) {
      loaded_.erase(std::string(path));
      throw;
    } catch (const std::exception& e) {
      loaded_.erase(std::string(path));
      throw AssetError(file, ctx.path, e.what());
    }
    return asset;
  }
  throw AssetError(file, "format", format.empty() ? "missing format" : "unknown format " + format);
}

void AssetDatabase::Clear() {
  loaded_.clear();
  owned_.clear();
}

Object* Resources::LoadObject(std::string_view path) {
  return Engine::Current().Assets().Load("resources/" + std::string(path));
}

}  // namespace engine
