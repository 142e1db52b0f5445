#pragma once
// The registry of warning circles. A WarningCircleTracker on a circle's object is registered with the scene's
// RedAreaController exactly while that object is enabled (a pooled projectile that goes back to its pool leaves at
// once). The hero's punch reads the set: a tap that finds no enemy backs off while the hero stands inside a circle.
#include <set>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "foundation/singleton.hpp"

class WarningCircleTracker : public engine::Behaviour {
  ENGINE_TYPE(WarningCircleTracker, engine::Behaviour, "WarningCircleTracker")

 public:
  // Half the local x size of its own transform.
  float radius() const;
  engine::Vec3 Position() const { return transform().position(); }
  // Strictly inside along x; height and depth do not count.
  bool Contains(float x) const;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

class RedAreaController : public Zolt::Singleton<RedAreaController> {
  ENGINE_TYPE(RedAreaController, Zolt::Singleton<RedAreaController>, "RedAreaController")

 public:
  // The live circles of the scene's controller (none yet: empty). Trackers add and remove themselves.
  static const std::set<WarningCircleTracker*>& Areas();

  static void Register(WarningCircleTracker& tracker);
  // Leaves a controller that is already gone alone, so trackers torn down after it do not make a new one.
  static void Unregister(WarningCircleTracker& tracker);
  // Whether x lies strictly inside any live circle.
  bool AnyContains(float x) const;

 protected:
  void Setup() override {}
  void OnDestroy() override;

 private:
  std::set<WarningCircleTracker*> _areas;
  // Nodes of trackers that left, reused by the next ones: circles come and go all fight long.
  std::vector<std::set<WarningCircleTracker*>::node_type> _spareNodes;
};
