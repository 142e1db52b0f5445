#pragma once
// The per-engine Bullet world behind the physics components, and the state each component keeps in it.
// Sections: conversions, component states, PhysicsWorld (registry, sync, step, contacts, queries' helpers).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/physics.hpp"

namespace engine {

namespace physics_detail {

// ---------------------------------------------------------------- conversions

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform Pose(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }
// The transform's world pose without scale.
btTransform PoseOf(const Transform& t);

// ---------------------------------------------------------------- states

// btCollisionObject user index: what its user pointer is.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct ColliderState {
  std::unique_ptr<btCollisionShape> shape;    // scaled, centred on the shape frame
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers; solids of a body live in its shape
  Rigidbody* body = nullptr;                  // resolved attachment
  bool solid = false;                         // part of body's shape
  bool trigger = false;                       // as built
  ShapeKey key;
  Vec3 scale{1};
  btTransform local = btTransform::getIdentity();  // shape frame in the body transform's frame (attached ones)
  uint64_t seenVersion = 0;
  bool needsResolve = true;
  bool edited = false;  // a shape field or the trigger flag changed since the last sync
  // A solid on its own body's object: only a new scale (or a flag above) can change what the sync makes of it.
  bool quiet = false;
  int layer = 0;
  float volume = 0;
};

struct BodyState {
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;           // only with several solids
  btTransform principal = btTransform::getIdentity();  // centre-of-mass frame in the transform's frame
  btTransform principalInv = btTransform::getIdentity();
  btVector3 inertiaPerMass{0.1f, 0.1f, 0.1f};
  std::vector<Collider*> solids;    // child order of the shape
  std::vector<Collider*> triggers;  // attached trigger colliders
  bool inWorld = false;
  bool dormant = false;    // while inWorld: in the query world only (see dormancy.hpp)
  uint64_t wakeUntil = 0;  // simulated until this step, a dynamic body being near
  float reach = -1;        // every solid lies within this of the transform's origin (none: below 0)
  bool rebuild = true;
  bool built = false;
  uint64_t seenVersion = 0;
  bool gravityApplied = true;
  RigidbodyConstraints constraintsApplied = RigidbodyConstraints::None;
  int layer = 0;
  bool hasMovePosition = false, hasMoveRotation = false;
  Vec3 movePosition{0};
  Quat moveRotation{1, 0, 0, 0};
  Vec3 angularAcceleration{0};  // ForceMode::Acceleration torques until the next step
  Vec3 preStepVelocity{0};
  std::vector<Rigidbody*> ignoring;  // bodies it never meets (Physics::IgnoreBodyCollision)
};

struct JointState {
  std::unique_ptr<btPoint2PointConstraint> constraint;
  Rigidbody* a = nullptr;
  Rigidbody* b = nullptr;
  Vec3 anchor{0}, connectedAnchor{0};
  bool autoConfigure = true, enableCollision = false;
  float friction = 0;
  Rigidbody* own = nullptr;  // the joint object's body, as of ownSeen
  uint64_t ownSeen = ~uint64_t{0};
  bool simulated = false;  // the constraint is in Bullet's world (neither body dormant)
};

}  // namespace physics_detail

class PhysicsWorld : public EngineService {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  static PhysicsWorld& Get();   // the running engine's, made on first use
  static PhysicsWorld* Find();  // without making one

  void AddBody(Rigidbody& r);
  void RemoveBody(Rigidbody& r);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddJoint(PointJoint& j);
  void RemoveJoint(PointJoint& j);

  // Brings the world up to date with the components and transforms (before a step and before queries).
  void Prepare();
  void PrepareQuery();
  // Dormant bodies live in a world of their own that only queries and trigger tests read.
  void SetDormantWhileKinematic(Rigidbody& r, bool dormant);
  bool DormantWhileKinematic(const Rigidbody& r) const;
  bool HasDormant() const { return ghost_->getNumCollisionObjects() > 0; }
  btCollisionWorld& ghost() { return *ghost_; }
  // A dormant body's Bullet pose, brought up to date from its transform.
  void Freshen(Rigidbody& r);
  void Step(float dt);

  // Body changes that Bullet needs at once.
  void ApplyMassAndType(Rigidbody& r, bool switchedType);
  void TeleportToTransform(Rigidbody& r);

  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool Ignored(int a, int b) const { return (ignore_[a] >> b) & 1u; }
  bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
  bool IgnoreBodyCollision(Rigidbody& a, Rigidbody& b, bool ignore);
  static bool BodyCollisionIgnored(const Rigidbody& a, const Rigidbody& b);

  // The collider behind a Bullet object (child: compound child index, -1 when none).
  static Collider* ColliderOf(const btCollisionObject* obj, int child);
  static Rigidbody* BodyOf(const btCollisionObject* obj);
  // A collider's shape or trigger flag changed; a kinematic body got a pending move.
  static void MarkEdited(Collider& c);
  void MarkBodyEdited() { synced_ = false; }
  static bool BuiltAsTrigger(const Collider& c) { return c.state_ && c.state_->trigger; }
  static Rigidbody* AttachedBody(const Collider& c) { return c.state_ ? c.state_->body : c.attachedRigidbody(); }
  btDiscreteDynamicsWorld& bt() { return *world_; }
  bool HasObjects() const { return world_->getNumCollisionObjects() > 0 || HasDormant(); }

 public:
  struct Touch {
    Collider* a;
    Collider* b;
  };

 private:
  struct PointData {
    Vec3 onA{0}, onB{0};
    Vec3 normal{0};  // from b towards a
    float separation = 0, impulse = 0;
  };
  struct Gathered {
    uint64_t key;
    Collider* a;  // the lower instance id
    Collider* b;
    PointData p;
  };
  struct PairRecord {
    uint64_t key;
    Collider* a;
    Collider* b;
    bool trigger;
    int first, count;  // into points_
  };
  enum class EventKind { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    bool trigger;
    Collider* a;
    Collider* b;
    int idA, idB;
    int first, count;
  };

  void ReadProjectSettings();
  void ApplyGravity();
  void ResolveColliders(bool anyMoved);
  void ResolveCollider(Collider& c, bool anyMoved);
  void SyncBodies(bool anyMoved);
  void SyncJoints();
  void Attach(Collider& c, Rigidbody* body);
  void Detach(Collider& c);
  void BuildShape(Collider& c, Vec3 scale);
  void MakeObject(Collider& c);
  void DropObject(Collider& c);
  void PlaceObject(Collider& c);
  void ApplySwitches(Rigidbody& r, bool force);  // useGravity and constraints
  void Rebuild(Rigidbody& r);
  void AddToWorld(Rigidbody& r);
  void RemoveFromWorld(Rigidbody& r, bool keepJoints = false);
  void UpdateTriggers(Rigidbody& r);
  bool WantsDormancy(const Rigidbody& r) const;
  void UpdateAabb(Rigidbody& r);
  void SyncDormant();
  // Dormant bodies a dynamic body may reach simulate for a while, so it still meets them.
  void WakeNearDynamics(float dt);
  static constexpr float kWakeReach = 0.3f;
  static constexpr uint64_t kWakeSteps = 25;
  void MeetDormant();  // triggers against dormant bodies, before the step as Bullet's own pairs are
  void UnlinkJoints(const Rigidbody& r);
  void Link(PointJoint& j);
  void Unlink(PointJoint& j);
  void WriteBack();
  void GatherContacts();
  void DiffContacts();
  void DispatchContacts();
  void Deliver(const Event& e, bool sideA);
  // Whether c (with instance id id) is still in the world; only safe to ask by pointer search.
  bool Registered(const Collider* c, int id) const;
  void PurgePairs(const Collider& c);
  void Retire(std::unique_ptr<btCollisionShape> shape);

  Engine* engine_ = nullptr;
  int hook_ = 0;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btCompoundShape> emptyShape_;  // bodies without solid colliders
  // Dormant bodies: a collision world without pair search, posed lazily.
  std::unique_ptr<btCollisionDispatcher> ghostDispatcher_;
  std::unique_ptr<btDbvtBroadphase> ghostBroadphase_;
  std::unique_ptr<btCollisionWorld> ghost_;
  uint64_t dormantEpochSeen_ = ~uint64_t{0};  // the pose epoch when dormant poses were last brought up to date
  bool dormantStale_ = false;                 // a body turned dormant since, its pose not yet set
  uint64_t steps_ = 0;
  struct ReachBox {
    btVector3 min, max;
    const btCollisionObject* body;
  };
  std::vector<ReachBox> reachBoxes_;  // scratch of WakeNearDynamics

  // Registered components, in the order they entered (which fixes Bullet's insertion order).
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  // The colliders that are not quiet, in the same order: with nothing added, removed or edited and no scale changed
  // anywhere, the sync visits only these.
  std::vector<Collider*> loud_;
  bool resolveAll_ = true;
  uint64_t scaleEpochSeen_ = ~uint64_t{0};
  std::vector<PointJoint*> joints_;
  // Shapes a body may still point at until its next rebuild.
  std::vector<std::unique_ptr<btCollisionShape>> retired_;

  uint32_t ignore_[32] = {};
  uint32_t refreshLayers_ = 0;  // layers whose pairs must be found again (matrix changed)
  Vec3 gravityApplied_{0};
  bool topologyDirty_ = true;
  // Nothing a query reads has changed since the last sync, except maybe poses (see the pose epoch): components
  // added or removed, collider edits and pending moves clear it.
  bool synced_ = false;
  uint64_t poseEpochSeen_ = ~uint64_t{0};  // the engine's pose epoch when the last sync began
  uint64_t bodiesChanged_ = 0;             // bumped whenever a body is added or removed
  bool aabbsStale_ = false;
  bool stepping_ = false;
  uint64_t removals_ = 0;  // bumped whenever a collider or body leaves, so callbacks can tell what survived
  uint64_t dispatchRemovals_ = 0;

  // Contacts: this step's touching pairs (sorted by key), the previous step's, and the callbacks to deliver.
  std::vector<Gathered> gathered_;
  std::vector<Touch> dormantTouches_;  // this step's trigger overlaps with dormant bodies
  std::vector<PointData> points_;
  std::vector<PairRecord> current_, previous_;
  std::vector<Event> events_;
  Collision scratch_;
  std::vector<std::pair<int, Rigidbody*>> writeOrder_;
};

}  // namespace engine
