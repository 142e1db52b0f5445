#pragma once
// The physics facade: one Bullet world per engine, stepped in the fixed phase (F4) after FixedUpdate while
// autoSimulation is on, or at once by Simulate(step). Each step:
//   1. transforms moved by game code are pushed in (dynamic bodies teleport, kinematic ones move there);
//   2. Bullet steps once by the step length;
//   3. dynamic bodies write their world pose back to their transforms, parents before children;
//   4. touching pairs are compared with the previous step's: Enter, Stay and Exit callbacks run at once.
// Callbacks go to every Behaviour (enabled or not) on both sides' collider object and attached body's object.
// Pairs are delivered in ascending order of their colliders' instance ids (lower id first), and within a pair
// the side with the lower collider id first. A pair needs a Rigidbody on at least one side (kinematic counts).
// A collider or body leaving the world (disabled, deactivated, destroyed) drops its pairs without Exit.
//
// Queries see the current transforms: moved colliders are pushed in before a query runs.
//
// project.json, section "physics":
//   "gravity": [x, y, z]
//   "ignore":  [["LayerA", "LayerB"], ...]   layer pairs that never collide (names or indices, either order)
#include <limits>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/joint.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's attached body
  Transform* transform = nullptr;  // the body's transform, else the collider's
};

struct Physics {
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Every layer but "Ignore Raycast" (2): the default for ray and sphere casts.
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
  static constexpr uint32_t kAllLayers = 0xffffffffu;
  // Solid colliders closer than this count as touching (resting contacts hover about it).
  static constexpr float kContactOffset = 0.01f;

  // Reset from project.json when an engine starts; read at every step.
  static Vec3 gravity;
  static bool autoSimulation;

  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                      LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
  // Every collider on the ray, nearest first (one hit each).
  static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                            LayerMask mask = kDefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::Collide);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            LayerMask mask = kDefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::Collide);
  // The nearest collider a sphere swept along the ray touches; colliders it overlaps at the start are skipped.
  static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                         LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
  // Colliders overlapping the sphere, in ascending instance id order.
  static std::vector<Collider*> OverlapSphere(Vec3 position, float radius, LayerMask mask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Collide);

  // Steps at once by step seconds (independent of autoSimulation) and delivers that step's callbacks before
  // returning. Not allowed from inside a physics callback.
  static void Simulate(float step);
  // Pushes transforms moved by game code into the world now (queries and steps do it themselves).
  static void SyncTransforms();

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // Whether anything of body a meets anything of body b (contacts and triggers). The rule lasts while both stay
  // enabled; false (and nothing changed) when either is disabled or a is b.
  static bool IgnoreBodyCollision(Rigidbody& a, Rigidbody& b, bool ignore = true);
  static bool GetIgnoreBodyCollision(const Rigidbody& a, const Rigidbody& b);
};

}  // namespace engine
