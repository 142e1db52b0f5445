#pragma once
// World.VerticalDomain: one contiguous x range of the playfield, the ground or the top of a tall object, with its
// walking height and its own enemy lanes. Authored inside a chunk's tall-object piece with a left bound relative to
// that piece; the playfield keeps shifted copies.
#include <memory>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/serial/context.hpp"
#include "flow/tall_object.hpp"

namespace Zolt::RuntimeFlow {
class CharacterLayer;
}

class WorldVerticalDomain {
 public:
  bool IsGround = true;
  float leftBound = 0;  // it ends where the next domain begins
  float height = 0;     // world y of the walking surface
  engine::Ref<TallObject> tallObject;
  // The enemy lanes of this domain, created on demand and owned here: a domain kept across rebuilds keeps them.
  std::vector<std::shared_ptr<Zolt::RuntimeFlow::CharacterLayer>> _layers;

  // Member-by-member copy with leftBound + offset and no lanes of its own.
  std::shared_ptr<WorldVerticalDomain> Clone(float offset) const;

  ENGINE_STRUCT_FIELDS(IsGround, leftBound, height, tallObject)
};
