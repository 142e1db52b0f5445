#pragma once
// InteractiveGroup: a group of kickable props that the playfield places on a chunk. It holds three authored layouts,
// one per level of the laboratory item TOSSABLES (level 0 places nothing), makes the props of the current layout,
// remembers in which wave each prop was kicked away and puts it back once a later wave has begun and the hero is more
// than 7.5 units from its place.
//
// Every layout position keeps its own slot, also when its prop could not be made (next to the booster box of a hard
// level, or on raised ground at level 1): such a slot is retried under the respawn rules, and a kicked prop always
// comes back as itself, at its own place.
#include <functional>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/serial/context.hpp"

class TossableObject;

namespace Zolt::RuntimeFlow {

class InteractiveGroup : public engine::Behaviour {
  ENGINE_TYPE(InteractiveGroup, engine::Behaviour, "Zolt.RuntimeFlow.InteractiveGroup")

 public:
  struct ListIds {
    std::vector<engine::Vec3> positions;  // local to the group
    std::vector<engine::Quat> rotations;  // world rotations
    std::vector<int> ids;                 // index into templates
    // Run time: the group's world position plus positions[k], one per slot.
    std::vector<engine::Vec3> worldPositions;
    ENGINE_STRUCT_FIELDS(positions, rotations, ids)
  };

  std::vector<engine::Ref<engine::GameObject>> templates;
  ListIds firstLevel;
  ListIds secondLevel;
  ListIds thirdLevel;

  ENGINE_FIELDS(templates, firstLevel, secondLevel, thirdLevel)

 public:
  // Live props by slot; a lost prop leaves its slot empty.
  std::vector<engine::Ref<TossableObject>> tossables;
  // Per slot, the wave in which its prop was lost; -1 when (re)created.
  std::vector<int> destroyedOnWave;

  // Where the booster box of a hard level stands; the level's location supplies it once it makes the box.
  static inline std::function<engine::Transform*()> boosterBoxLocator;

  // The saved level of the laboratory item TOSSABLES.
  static int InventoryTossableLevel();
  // The layout of the current laboratory level; nullptr at level 0.
  ListIds* CurrentLayout();
  // False on a hard level for a local position within tossableRadius of the booster box along x.
  bool CheckIsHard(engine::Vec3 localPosition) const;
  // (Re)creates the prop of slot i of the current layout; false when nothing was made.
  bool CreateTossable(int i);
  // The prop left the group (kicked, or removed near a tall object): its slot remembers the running wave.
  void RemoveTossable(TossableObject& prop);
  // The per-frame respawn pass.
  void RespawnLost();

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace Zolt::RuntimeFlow
