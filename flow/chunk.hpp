#pragma once
// The pieces of the playfield: EnvironmentPiece on the root of every chunk template (its index, its tall-object piece,
// its prop group and the hand-back to the object pool) and TallObjectPiece, the authored domains of a chunk that
// holds tall objects. Chunks are pooled: a handed-back chunk loses its prop group and keeps its components, and a
// chunk flattened by its level has lost its tall-object piece for good.
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/serial/context.hpp"
#include "flow/prop_group.hpp"
#include "flow/world_domain.hpp"
#include "fx/pool.hpp"

// A box in the chunk's own space (an editor aid: the wire box drawn around a selected chunk).
struct ChunkBounds {
  engine::Vec3 center{0};
  engine::Vec3 size{0};
  ENGINE_STRUCT_FIELDS(center, size)
};

class TallObjectPiece : public engine::Behaviour {
  ENGINE_TYPE(TallObjectPiece, engine::Behaviour, "TallObjectPiece")

 public:
  // The chunk's domains in x order, leftBound relative to this component's world x.
  std::vector<WorldVerticalDomain> boundsDomains;
  std::vector<engine::Ref<engine::GameObject>> originalObjects;  // shown when the level flattens the chunk
  std::vector<engine::Ref<engine::GameObject>> verticalObjects;  // hidden then

  ENGINE_FIELDS(boundsDomains, originalObjects, verticalObjects)

 public:
  // Hides the tall objects, shows the flat stand-ins and removes this piece from its chunk.
  void Flatten();
};

class EnvironmentPiece : public Zolt::PoolObject<engine::Behaviour> {
  ENGINE_TYPE(EnvironmentPiece, Zolt::PoolObject<engine::Behaviour>, "EnvironmentPiece")

 public:
  ChunkBounds _bounds;

  ENGINE_FIELDS(_bounds)

 public:
  engine::Ref<::TallObjectPiece> TallObjectPiece;  // looked up when the chunk is made; none once flattened
  int positionIndex = 0;
  int interactiveGroupIndex = -1;  // index into World.groups of the group placed here

  int PositionIndex() const { return positionIndex; }
  void SetPositionIndex(int value) {
    if (value != positionIndex) positionIndex = value;
  }
  // The cached prop group; while there is none, the first one on the chunk or below it (searched on every read).
  Zolt::RuntimeFlow::InteractiveGroup* Group();
  bool HasGroup() { return Group() != nullptr; }
  void SetGroup(Zolt::RuntimeFlow::InteractiveGroup* group);

  const ChunkBounds& localBounds() const { return _bounds; }
  // Centre carried into world space, size unchanged.
  engine::Bounds bounds() const;
  // The union of the world bounds of every renderer under the chunk, stored with its centre in local space.
  void RecalculateBounds();

  bool IsActive() const { return gameObject().activeSelf(); }
  void SetActive(bool active) { gameObject().SetActive(active); }

  // Drops the prop group (destroyed, index -1) and parks the chunk in the object pool.
  void ReturnToPool() override;

 protected:
  void Awake() override;

 private:
  engine::Ref<Zolt::RuntimeFlow::InteractiveGroup> _group;
};
