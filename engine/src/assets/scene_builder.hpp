#pragma once
// Builds objects from the scene-file layout.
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
  // Recomputes activeInHierarchy below root from its parent's state.
  static void ComputeActive(GameObject& root);
};

}  // namespace engine
