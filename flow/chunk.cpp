/*
 * Flattens tall chunks, finds and caches a chunk's prop group, keeps its bounds and hands it back
 * to the pool. Flattening is permanent, while a returned chunk loses only its group.
 */
#include "flow/chunk.hpp"

#include "engine/render/renderer.hpp"
#include "flow/prop_group.hpp"
#include "fx/pool.hpp"

void TallObjectPiece::Flatten() {
  for (const auto& d : boundsDomains)
    if (TallObject* tall = d.tallObject.Get()) tall->gameObject().SetActive(false);
  for (const auto& o : originalObjects)
    if (o) o->SetActive(true);
  for (const auto& o : verticalObjects)
    if (o) o->SetActive(false);
  // Clears the chunk's link before this component is destroyed; the chunk object itself stays.
  if (auto* chunk = GetComponent<EnvironmentPiece>(); chunk && chunk->TallObjectPiece.Get() == this)
    chunk->TallObjectPiece = nullptr;
  engine::Object::Destroy(this);
}

void EnvironmentPiece::Awake() { TallObjectPiece = GetComponent<::TallObjectPiece>(); }

Zolt::RuntimeFlow::InteractiveGroup* EnvironmentPiece::Group() {
  // A cached group that is already being destroyed is not handed out; the search below replaces
  // it.
  if (auto* cached = _group.Get(); cached && !cached->IsDestroying()) return cached;
  _group = GetComponentInChildren<Zolt::RuntimeFlow::InteractiveGroup>();
  return _group.Get();
}

void EnvironmentPiece::SetGroup(Zolt::RuntimeFlow::InteractiveGroup* group) { _group = group; }

engine::Bounds EnvironmentPiece::bounds() const {
  return engine::Bounds(transform().TransformPoint(_bounds.center), _bounds.size);
}

void EnvironmentPiece::RecalculateBounds() {
  bool first = true;
  engine::Bounds box;
  for (auto* r : GetComponentsInChildren<engine::Renderer>(true)) {
    // The first renderer seeds the box, so the default-constructed one never enters the union.
    if (first) {
      box = r->bounds();
      first = false;
    } else {
      box.Encapsulate(r->bounds());
    }
  }
  _bounds.center = transform().InverseTransformPoint(box.center);
  _bounds.size = box.size();
}

void EnvironmentPiece::ReturnToPool() {
  // Uses Group() and not _group, so a group that was never cached is destroyed too.
  if (auto* group = Group()) {
    interactiveGroupIndex = -1;
    engine::Object::Destroy(&group->gameObject());
    _group = nullptr;
  }
  Pool::Instance()->Return(this);
}
