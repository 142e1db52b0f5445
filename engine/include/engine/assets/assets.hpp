#pragma once
// Assets are JSON files under the assets root, named by path without extension ("templates/hero").
// A scene-format file loads as a template root (never placed in a scene, never awakened); a data asset loads as one
// shared instance of its registered type. Parsed files are cached.
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/serial/context.hpp"

namespace engine {

// Bad asset content: names the file, the place inside it and the reason.
struct AssetError : SerializationError {
  AssetError(std::string file, std::string where, std::string reason)
      : SerializationError(std::move(file), std::move(where), std::move(reason)) {}
};

class Asset : public Object {
  ENGINE_TYPE(Asset, Object, "engine.Asset")
 public:
  // Reads the whole document; the default reads "fields". Formats with their own layout override it.
  virtual void LoadDocument(const json& doc, ReadContext& ctx);
  // A fresh instance with the authored fields (Instantiate of a data asset).
  virtual std::unique_ptr<Asset> Clone() const;
};

struct ProjectSettings {
  std::vector<std::string> buildScenes;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  std::array<std::string, 32> layers{};
  std::vector<std::string> tags{"Untagged", "MainCamera", "Player",        "EditorOnly",
                                "Respawn",  "Finish",     "GameController"};
  Vec3 gravity{0, -9.81f, 0};
  Vec2 referenceResolution{1080, 1920};
  std::string defaultEase = "OutQuad";
  JsonValue raw;                                 // the whole file, for modules with their own sections
  int NameToLayer(std::string_view name) const;  // -1 when unknown
  std::string LayerToName(int layer) const;
  static ProjectSettings Defaults();
  static ProjectSettings FromJson(const json& doc, const std::string& file);
};

namespace detail {
struct CopyPlan;
}

class AssetDatabase {
 public:
  explicit AssetDatabase(std::filesystem::path root);
  ~AssetDatabase();
  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path FileOf(std::string_view path) const;
  bool Exists(std::string_view path) const;
  // Parsed document, cached. Throws AssetError for a file that does not parse; nullptr when missing.
  const json* Document(std::string_view path);
  // Template root or data asset; nullptr when missing (no log); AssetError on bad content.
  Object* Load(std::string_view path);
  template <class T>
  T* Load(std::string_view path) {
    return detail::CastReference<T>(Load(path));
  }
  // Registers a document under a path without a file (tests, generated content).
  void AddDocument(std::string path, json doc);
  // Asset paths under a folder ("audio" gives "audio/sfx", "audio/ui/buttons"), from files and added documents,
  // sorted and without duplicates. Modules that load every file of a folder use it.
  std::vector<std::string> List(std::string_view folder) const;
  void Clear();
  // Strict references (the default): a reference to an asset that does not exist fails the load. Off, it reads as
  // none with a logged warning, for tools that look at data still being authored.
  void SetStrictReferences(bool strict) { strictReferences_ = strict; }
  bool StrictReferences() const { return strictReferences_; }
  // The construction plan kept for copies of a loaded template root; nullptr when root is not one.
  detail::CopyPlan* TemplatePlan(const GameObject& root);

 private:
  std::filesystem::path root_;
  std::map<std::string, JsonValue, std::less<>> docs_;
  struct Cached {
    Object* object;
    std::shared_ptr<detail::Life> life;
    std::shared_ptr<detail::CopyPlan> plan;  // templates, made on their first copy
  };
  std::map<std::string, Cached, std::less<>> loaded_;
  std::vector<std::unique_ptr<Object>> owned_;  // data assets
  std::vector<std::string> loading_;
  bool strictReferences_ = true;
};

namespace detail {
// Template objects and loaded data assets are shared by every later load and copy, so Destroy refuses them: logs
// an error naming the asset path and returns true.
bool RefuseAssetDestroy(const Object* obj);
}  // namespace detail

struct Resources {
  // Under assets/resources; nullptr when missing.
  template <class T>
  static T* Load(std::string_view path) {
    return detail::CastReference<T>(LoadObject(path));
  }
  static Object* LoadObject(std::string_view path);
};

}  // namespace engine
