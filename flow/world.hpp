#pragma once
// World: the playfield, an endless row of chunks side by side along x. Every frame it keeps the chunk under the
// camera and its two neighbours alive, taking chunks from the object pool and handing stale ones back, and it keeps
// the list of vertical domains that the chunks' tall objects carve out of the ground. Hero, enemies, spawner, powers
// and props find their floor height and their lanes through GetVerticalDomain.
//
// Every x at or right of the first domain's left bound belongs to exactly one domain: domain i owns
// [leftBound_i, leftBound_i+1) and the last one owns [leftBound_last, +inf). A position exactly on a bound therefore
// has a domain, so the hero standing there still finds its lanes.
//
// Domains are rebuilt only when a chunk is created; a domain whose bound survives the rebuild keeps its lanes and the
// enemies in them.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/render/camera.hpp"
#include "engine/routine/routine.hpp"
#include "engine/serial/context.hpp"
#include "flow/chunk.hpp"
#include "flow/prop_group.hpp"
#include "flow/tall_object.hpp"
#include "flow/world_domain.hpp"

class Location;

class World : public engine::Behaviour {
  ENGINE_TYPE(World, engine::Behaviour, "World")

 public:
  using VerticalDomain = WorldVerticalDomain;

  // Chunk index i uses template i modulo the count.
  std::vector<engine::Ref<engine::GameObject>> _enviromentTemplates;
  float _width = 0;  // chunk width; chunks sit at whole multiples of it along the playfield's local x
  // Each level starts elsewhere in the template sequence.
  bool increaseChunkIndexByLevel = false;
  std::vector<engine::Ref<Zolt::RuntimeFlow::InteractiveGroup>> groups;
  float zPos = -1.9f;
  engine::Ref<engine::Camera> _camera;

  ENGINE_FIELDS(_enviromentTemplates, _width, increaseChunkIndexByLevel, groups, zPos, _camera)

 public:
  int currentLevel = 0;  // the saved completion level
  // The live domains, sorted by leftBound.
  std::vector<std::shared_ptr<VerticalDomain>> _verticalDomains;
  // The live chunks, sorted by world x after each change.
  std::vector<engine::Ref<EnvironmentPiece>> _enviroments;
  ::Location* location = nullptr;
  bool spawnVerticalization = false;
  int _positionIndex = -100;  // the chunk index handled last

  // nullptr left of the first domain and for an empty list.
  std::shared_ptr<VerticalDomain> GetVerticalDomain(float xPos) const;

  // One streaming step: the camera's chunk and its neighbours are made live; returns whether a chunk was created.
  bool Stream();
  EnvironmentPiece* CreateEnvitoment(engine::GameObject& tmpl, engine::Vec3 localPosition, int index);
  // Rebuilds the domain list from the tall-object pieces of the live chunks; without any, one ground domain from
  // the lowest float.
  void RebuildDomains();
  // Whether this level keeps its tall objects: no spawn of a CrusherThug in its script, the level at or past
  // startVerticalizationAtLevel, a positive ABGroupSprint20 and neither an ability nor a boss level.
  bool KeepsTallObjects() const;

  // Gives every live chunk a prop group (with removal: new groups for all), then clears props near tall objects.
  void SpawnTossable(bool removal);
  // A group-template index that no chunk of pieces uses; shared once all are used.
  int GenerateInteractiveIndex(const std::vector<engine::Ref<EnvironmentPiece>>& pieces) const;

  engine::Routine VerticalCutoffScync();

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Camera* StreamingCamera();
  void ClearPropsNearTallObjects(Zolt::RuntimeFlow::InteractiveGroup& group);
};
