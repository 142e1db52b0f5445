// The plain setters the scene builder uses on objects it is assembling.
#include "engine_internal.hpp"
#include "pose_epoch.hpp"

namespace engine {

void SceneBuildAccess::SetTemplate(GameObject& go, bool isTemplate) { go.isTemplate_ = isTemplate; }
void SceneBuildAccess::SetScene(GameObject& go, int handle) { go.sceneHandle_ = handle; }
void SceneBuildAccess::SetActiveSelf(GameObject& go, bool active) { go.activeSelf_ = active; }
void SceneBuildAccess::SetActiveInHierarchy(GameObject& go, bool active) { go.activeInHierarchy_ = active; }
void SceneBuildAccess::SetEnabled(Behaviour& b, bool enabled) { b.enabled_ = enabled; }

// Only the new parent's list is updated, so the child must not already be listed under another
// one. The parent may be null for a root.
void SceneBuildAccess::SetParent(Transform& child, Transform* parent) {
  child.parent_ = parent;
  // World scale depends on the parent chain, so cached lossyScale values must be seen as stale.
  ++detail::scaleEpoch;
  if (parent) {
    parent->children_.push_back(&child);
    parent->OnTransformChanged();
  }
  child.MarkDirty();
}

// The component must really be a Transform, since the cast is unchecked. Attached first, it takes
// the first slot, and components reserves room for the later AttachComponent calls.
void SceneBuildAccess::AttachTransform(GameObject& go, std::unique_ptr<Component> transform, size_t components) {
  go.components_.reserve(components);
  transform->gameObject_ = &go;
  go.transform_ = static_cast<Transform*>(transform.get());
  go.components_.push_back(std::move(transform));
}

void SceneBuildAccess::AttachComponent(GameObject& go, std::unique_ptr<Component> c) {
  c->gameObject_ = &go;
  go.components_.push_back(std::move(c));
}

}  // namespace engine
