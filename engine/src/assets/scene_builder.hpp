#pragma once
// Builds objects from the scene-file layout and writes live subtrees back to it (for copies).
#include <vector>

#include "../core/engine_internal.hpp"

namespace engine {

struct BuildTarget {
  int sceneHandle = -1;
  bool isTemplate = false;
};

class SceneBuilder {
 public:
  // Builds every object of doc["objects"] and binds the file's references; returns the created roots in file order.
  // No callback runs here. Throws AssetError for a malformed document, with nothing it made left in the engine.
  static std::vector<GameObject*> Build(const json& doc, const BuildTarget& target, ReadContext& ctx);
  // The subtree as a document; ctx.inside must already hold every object and component of it.
  static json Write(GameObject& root, WriteContext& ctx);
  static void CollectInside(GameObject& root, WriteContext& ctx);
  // Recomputes activeInHierarchy below root from its parent's state.
  static void ComputeActive(GameObject& root);
};

GameObject* InstantiateGameObject(const GameObject& src, Transform* parent, bool worldPositionStays, const Vec3* pos,
                                  const Quat* rot);
Object* InstantiateAsset(const Object& src);

}  // namespace engine
