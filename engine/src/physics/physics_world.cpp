// The physics world: registry of components, the sync before each step, the step and the write-back.
// Sections: Bullet setup, registry, project settings, colliders, bodies, joints, step.
#include "physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "../core/pose_epoch.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace engine {

using namespace physics_detail;

namespace physics_detail {
btTransform PoseOf(const Transform& t) { return Pose(t.position(), t.rotation()); }
}  // namespace physics_detail

namespace {

constexpr float kFriction = 0.6f;
constexpr float kMinDimension = 1e-4f;
constexpr float kPi = math::PI;

// Our drag and angular cap act between the solver and position integration, so positions move with the damped
// velocity of this step (v <- v / (1 + drag * dt)).
class DragWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void integrateTransforms(btScalar dt) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* b = m_nonStaticRigidBodies[i];
      if (!b->isActive() || b->isStaticOrKinematicObject()) continue;
      const auto* r = static_cast<const Rigidbody*>(b->getUserPointer());
      if (r->drag > 0) b->setLinearVelocity(b->getLinearVelocity() / (1 + r->drag * dt));
      btVector3 w = b->getAngularVelocity();
      if (r->angularDrag > 0) w /= (1 + r->angularDrag * dt);
      float cap = std::max(0.0f, r->maxAngularVelocity);
      if (w.length2() > cap * cap) w *= cap / w.length();
      b->setAngularVelocity(w);
    }
    btDiscreteDynamicsWorld::integrateTransforms(dt);
  }
};

class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorld& w) : world_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world_.ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                             static_cast<const btCollisionObject*>(p1->m_clientObject));
  }

 private:
  const PhysicsWorld& world_;
};

bool SamePose(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
         std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1) < 1e-7f;
}

// Within the tolerance a kinematic body is left where it is: a millimetre, about a tenth of a degree.
bool NearPose(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-6f &&
         std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1) < 1e-6f;
}

// The collider's shape frame in the world: its transform's rotation at its scaled centre.
btTransform ShapeFrame(const Collider& c, Vec3 center) {
  const Transform& t = c.transform();
  return Pose(t.TransformPoint(center), t.rotation());
}

template <class T>
void EraseValue(std::vector<T*>& v, const T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

}  // namespace

// ---------------------------------------------------------------- Bullet setup

PhysicsWorld::PhysicsWorld() : engine_(&Engine::Current()) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  filter_ = std::make_unique<PairFilter>(*this);
  world_ = std::make_unique<DragWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Static objects only move when we teleport them, and then we update their boxes ourselves.
  world_->setForceUpdateAllAabbs(false);
  // A body sleeps after a second below Bullet's thresholds rather than two: a fallen body is out of the solver
  // sooner. Bullet keeps this for the whole process; every world sets the same.
  gDeactivationTime = 1.0f;
  emptyShape_ = std::make_unique<btCompoundShape>();
  ghostDispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  ghostBroadphase_ = std::make_unique<btDbvtBroadphase>();
  // Only queries and trigger tests read it: a move updates the tree and never searches for pairs.
  ghostBroadphase_->m_deferedcollide = true;
  ghost_ = std::make_unique<btCollisionWorld>(ghostDispatcher_.get(), ghostBroadphase_.get(), config_.get());
  ghost_->setForceUpdateAllAabbs(false);
  gravityApplied_ = Physics::gravity;
  world_->setGravity(ToBt(gravityApplied_));
  ReadProjectSettings();
  hook_ = engine_->AddPhaseHook(Phase::FixedPhysics, [this] {
    if (Physics::autoSimulation) Step(Time::fixedDeltaTime);
  });
}

PhysicsWorld::~PhysicsWorld() {
  engine_->RemovePhaseHook(hook_);
  // Components leave in OnDisable, before services go; this only guards against Bullet outliving a state.
  for (auto* j : std::vector<PointJoint*>(joints_)) RemoveJoint(*j);
  for (auto* c : std::vector<Collider*>(colliders_)) RemoveCollider(*c);
  for (auto* r : std::vector<Rigidbody*>(bodies_)) RemoveBody(*r);
  world_.reset();
  ghost_.reset();
  retired_.clear();
}

PhysicsWorld& PhysicsWorld::Get() { return Engine::Current().Service<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindService<PhysicsWorld>() : nullptr;
}

// ---------------------------------------------------------------- registry

void PhysicsWorld::AddBody(Rigidbody& r) {
  if (r.state_) return;
  auto s = std::make_unique<BodyState>();
  btRigidBody::btRigidBodyConstructionInfo info(r.mass_, nullptr, emptyShape_.get(), s->inertiaPerMass * r.mass_);
  info.m_friction = kFriction;
  info.m_restitution = 0;
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  s->body = std::make_unique<btRigidBody>(info);
  s->body->setUserPointer(&r);
  s->body->setUserIndex(kBodyObject);
  s->body->setCenterOfMassTransform(PoseOf(r.transform()));
  s->seenVersion = r.transform().poseVersion();
  r.state_ = std::move(s);
  bodies_.push_back(&r);
  synced_ = false;
  // Only colliders at or below the new body can change the body they belong to.
  // A walk of our own: the components-in-children list is a vector per call, and every spawn comes here per bone.
  detail::PreOrder(r.transform(), true, [](GameObject& go) {
    for (const auto& comp : go.components())
      if (comp->GetType().IsA(Collider::StaticType()))
        if (auto* c = static_cast<Collider*>(comp.get()); c->state_) c->state_->needsResolve = true;
    return true;
  });
  resolveAll_ = true;
  ++bodiesChanged_;
  ApplyMassAndType(r, false);
  ApplySwitches(r, true);
}

void PhysicsWorld::RemoveBody(Rigidbody& r) {
  if (!r.state_) return;
  ++removals_;
  BodyState& s = *r.state_;
  if (s.inWorld) RemoveFromWorld(r);
  UnlinkJoints(r);
  for (Rigidbody* other : s.ignoring) EraseValue(other->state_->ignoring, &r);
  auto attached = s.solids;
  attached.insert(attached.end(), s.triggers.begin(), s.triggers.end());
  for (Collider* c : attached) {
    ColliderState& cs = *c->state_;
    DropObject(*c);
    cs.body = nullptr;
    cs.solid = false;
    cs.quiet = false;
    cs.needsResolve = true;
  }
  resolveAll_ = true;
  EraseValue(bodies_, &r);
  r.state_.reset();
  synced_ = false;
  ++bodiesChanged_;  // the colliders it held were marked above
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.state_) return;
  c.state_ = std::make_unique<ColliderState>();
  colliders_.push_back(&c);
  resolveAll_ = true;
  synced_ = false;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (!c.state_) return;
  ++removals_;
  Detach(c);
  PurgePairs(c);
  // A body's shape may still point at it until the body is rebuilt.
  if (c.state_->shape) Retire(std::move(c.state_->shape));
  EraseValue(colliders_, &c);
  EraseValue(loud_, &c);
  c.state_.reset();
  synced_ = false;
}

void PhysicsWorld::MarkEdited(Collider& c) {
  c.state_->edited = true;
  if (auto* w = Find()) {
    w->synced_ = false;
    w->resolveAll_ = true;
  }
}

void PhysicsWorld::AddJoint(PointJoint& j) {
  if (j.state_) return;
  j.state_ = std::make_unique<JointState>();
  joints_.push_back(&j);
  synced_ = false;
}

void PhysicsWorld::RemoveJoint(PointJoint& j) {
  if (!j.state_) return;
  Unlink(j);
  EraseValue(joints_, &j);
  j.state_.reset();
  synced_ = false;
}

void PhysicsWorld::SetDormantWhileKinematic(Rigidbody& r, bool dormant) {
  r.dormantWish_ = dormant;
  synced_ = false;
}

bool PhysicsWorld::DormantWhileKinematic(const Rigidbody& r) const { return r.dormantWish_; }

bool PhysicsWorld::WantsDormancy(const Rigidbody& r) const {
  const BodyState& s = *r.state_;
  return r.kinematic_ && s.triggers.empty() && !s.hasMovePosition && !s.hasMoveRotation && steps_ >= s.wakeUntil &&
         r.dormantWish_;
}

void PhysicsWorld::UpdateAabb(Rigidbody& r) {
  BodyState& s = *r.state_;
  if (!s.inWorld) return;
  if (s.dormant)
    ghost_->updateSingleAabb(s.body.get());
  else
    world_->updateSingleAabb(s.body.get());
}

void PhysicsWorld::Freshen(Rigidbody& r) {
  BodyState& s = *r.state_;
  if (!s.inWorld || !s.dormant) return;
  Transform& t = r.transform();
  if (t.poseVersion() == s.seenVersion) return;
  s.body->setWorldTransform(PoseOf(t) * s.principal);
  ghost_->updateSingleAabb(s.body.get());
  s.seenVersion = t.poseVersion();
}

void PhysicsWorld::SyncDormant() {
  // Every query and trigger test comes here: with no pose changed anywhere and no body newly dormant, all are
  // current.
  if (!HasDormant() || (!dormantStale_ && detail::poseEpoch == dormantEpochSeen_)) return;
  dormantEpochSeen_ = detail::poseEpoch;
  dormantStale_ = false;
  for (Rigidbody* r : bodies_) Freshen(*r);
}

namespace {

// How far a shape reaches from its own origin.
btScalar ShapeReach(const btCollisionShape& shape) {
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      return static_cast<const btSphereShape&>(shape).getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      return c.getRadius() + c.getHalfHeight();
    }
    case BOX_SHAPE_PROXYTYPE:
      return static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin().length();
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCompoundShape&>(shape);
      btScalar reach = -1;
      for (int i = 0; i < c.getNumChildShapes(); ++i)
        reach = std::max(reach, c.getChildTransform(i).getOrigin().length() + ShapeReach(*c.getChildShape(i)));
      return reach;
    }
    default: {
      btVector3 centre;
      btScalar radius;
      shape.getBoundingSphere(centre, radius);
      return centre.length() + radius;
    }
  }
}

bool BallMeetsBox(const btVector3& centre, btScalar radius, const btVector3& mn, const btVector3& mx) {
  btScalar d2 = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar out = std::max({mn[i] - centre[i], centre[i] - mx[i], btScalar(0)});
    d2 += out * out;
  }
  return d2 <= radius * radius;
}

}  // namespace

void PhysicsWorld::WakeNearDynamics(float dt) {
  if (!HasDormant()) return;
  reachBoxes_.clear();
  btVector3 allMin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), allMax = -allMin;
  for (Rigidbody* r : bodies_) {
    BodyState& s = *r->state_;
    if (!s.inWorld || s.dormant || r->kinematic_) continue;
    btVector3 mn, mx;
    s.body->getCollisionShape()->getAabb(s.body->getWorldTransform(), mn, mx);
    if (!(mn.x() <= mx.x())) continue;  // no solids: nothing to meet
    // What the dynamic body and an animated bone can close in a few steps.
    const btScalar reach = kWakeReach + s.body->getLinearVelocity().length() * dt * 2;
    const btVector3 grow(reach, reach, reach);
    reachBoxes_.push_back({mn - grow, mx + grow, s.body.get()});
    allMin.setMin(mn - grow);
    allMax.setMax(mx + grow);
  }
  if (reachBoxes_.empty()) return;
  // Tested from where the transforms are now, so no dormant body needs posing for it.
  for (Rigidbody* r : bodies_) {
    BodyState& s = *r->state_;
    if (!s.inWorld || !s.dormant || s.reach < 0) continue;
    const btVector3 origin = ToBt(r->transform().position());
    if (!BallMeetsBox(origin, s.reach, allMin, allMax)) continue;
    for (const ReachBox& box : reachBoxes_)
      if (BallMeetsBox(origin, s.reach, box.min, box.max) && ShouldPair(box.body, s.body.get())) {
        s.wakeUntil = steps_ + kWakeSteps;
        break;
      }
  }
}

void PhysicsWorld::Retire(std::unique_ptr<btCollisionShape> shape) { retired_.push_back(std::move(shape)); }

// ---------------------------------------------------------------- project settings and layers

void PhysicsWorld::ReadProjectSettings() {
  const json& raw = engine_->Project().raw;
  auto section = raw.find("physics");
  if (section == raw.end() || !section->is_object()) return;
  auto list = section->find("ignore");
  if (list == section->end()) return;
  const std::string file = engine_->Assets().FileOf("project").string();
  if (!list->is_array()) {
    Log::Error(AssetError(file, "physics.ignore", "expected a list of layer pairs").what());
    return;
  }
  auto layerOf = [this](const json& v) -> int {
    if (v.is_string()) return engine_->Project().NameToLayer(v.get<std::string>());
    if (v.is_number_integer()) {
      int64_t i = v.get<int64_t>();
      return i >= 0 && i < 32 ? static_cast<int>(i) : -1;
    }
    return -1;
  };
  for (size_t i = 0; i < list->size(); ++i) {
    const json& pair = (*list)[i];
    std::string where = text::Format("physics.ignore[{0}]", static_cast<int>(i));
    if (!pair.is_array() || pair.size() != 2) {
      Log::Error(AssetError(file, where, "expected two layers").what());
      continue;
    }
    int a = layerOf(pair[0]), b = layerOf(pair[1]);
    if (a < 0 || b < 0) {
      Log::Error(AssetError(file, where, "unknown layer " + (a < 0 ? pair[0] : pair[1]).dump()).what());
      continue;
    }
    ignore_[a] |= 1u << b;
    ignore_[b] |= 1u << a;
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32)
    throw std::out_of_range(
        text::Format("IgnoreLayerCollision: layers must be between 0 and 31 (got {0} and {1})", a, b));
  if (Ignored(a, b) == ignore) return;
  if (ignore) {
    ignore_[a] |= 1u << b;
    ignore_[b] |= 1u << a;
  } else {
    ignore_[a] &= ~(1u << b);
    ignore_[b] &= ~(1u << a);
  }
  // Objects on these layers re-enter the broadphase so their pairs are found again under the new rule.
  refreshLayers_ |= (1u << a) | (1u << b);
  synced_ = false;
}

Rigidbody* PhysicsWorld::BodyOf(const btCollisionObject* obj) {
  if (obj->getUserIndex() == kBodyObject) return static_cast<Rigidbody*>(obj->getUserPointer());
  if (obj->getUserIndex() == kColliderObject) {
    auto* c = static_cast<Collider*>(obj->getUserPointer());
    return c->state_ ? c->state_->body : nullptr;
  }
  return nullptr;
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* obj, int child) {
  if (obj->getUserIndex() == kColliderObject) return static_cast<Collider*>(obj->getUserPointer());
  if (obj->getUserIndex() != kBodyObject) return nullptr;
  const auto* r = static_cast<const Rigidbody*>(obj->getUserPointer());
  if (!r->state_) return nullptr;
  const auto& solids = r->state_->solids;
  if (solids.size() == 1) return solids[0];
  return child >= 0 && child < static_cast<int>(solids.size()) ? solids[child] : nullptr;
}

bool PhysicsWorld::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
  Rigidbody* ra = BodyOf(a);
  Rigidbody* rb = BodyOf(b);
  if (!ra && !rb) return false;  // two static colliders never interact
  if (ra == rb) return false;    // parts of one body
  if (ra && rb && BodyCollisionIgnored(*ra, *rb)) return false;
  // Two kinematic solids (animated bones, say) push nothing and report nothing: only triggers meet them. A body
  // that switches type re-enters the broadphase, so its pairs are decided again.
  if (ra && rb && ra->isKinematic() && rb->isKinematic() &&
      !((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
    return false;
  return !Ignored(a->getUserIndex2(), b->getUserIndex2());
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::Prepare() {
  // With no pose changed anywhere since the last sync, no collider or body needs its transform read: queries
  // between steps then cost a walk over flags, not over transforms.
  const uint64_t epoch = detail::poseEpoch;
  const bool anyMoved = epoch != poseEpochSeen_;
  poseEpochSeen_ = epoch;
  ApplyGravity();
  ResolveColliders(anyMoved);
  SyncBodies(anyMoved);
  SyncJoints();
  refreshLayers_ = 0;
  retired_.clear();  // every body that pointed at these has been rebuilt
  synced_ = true;
}

void PhysicsWorld::PrepareQuery() {
  // Queries read shapes, trigger flags, poses and each collider's live layer: with none of them changed since the
  // last sync, there is nothing to bring up to date. Gravity, body switches and joints wait for the next step.
  if (!synced_ || detail::poseEpoch != poseEpochSeen_) Prepare();
  SyncDormant();
  if (aabbsStale_) {
    world_->updateAabbs();
    aabbsStale_ = false;
  }
}

void PhysicsWorld::ApplyGravity() {
  if (Physics::gravity == gravityApplied_) return;
  gravityApplied_ = Physics::gravity;
  world_->setGravity(ToBt(gravityApplied_));
  // Bullet skips sleeping bodies here; they would wake with the old gravity.
  for (Rigidbody* r : bodies_)
    if (r->state_->gravityApplied) {
      r->state_->body->setGravity(ToBt(gravityApplied_));
      r->state_->body->activate();
    }
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::ResolveColliders(bool anyMoved) {
  // Scale reaches a quiet collider only through its transform's scale or parents; with neither changed anywhere,
  // only the loud ones can need anything.
  const bool scaled = detail::scaleEpoch != scaleEpochSeen_;
  scaleEpochSeen_ = detail::scaleEpoch;
  const bool all = resolveAll_ || topologyDirty_ || scaled;
  if (!all) {
    for (Collider* c : loud_)
      if (!c->state_->quiet) ResolveCollider(*c, anyMoved);
    return;
  }
  loud_.clear();
  for (Collider* c : colliders_) {
    ColliderState& s = *c->state_;
    const bool skip = s.quiet && !topologyDirty_ && !s.edited && !s.needsResolve &&
                      (!scaled || c->transform().lossyScale() == s.scale);
    if (!skip) ResolveCollider(*c, anyMoved);
    if (!s.quiet) loud_.push_back(c);
  }
  resolveAll_ = false;
  topologyDirty_ = false;
}

void PhysicsWorld::ResolveCollider(Collider& collider, bool anyMoved) {
  Collider* c = &collider;
  ColliderState& s = *c->state_;
  const bool fresh = s.needsResolve || !s.shape;
  Transform* tp = (anyMoved || fresh) ? &c->transform() : nullptr;
  const bool moved = tp && tp->poseVersion() != s.seenVersion;
  // Unmoved and unchanged, the common case between steps: what the full pass below would find.
  if (!tp && !topologyDirty_ && !s.edited && (s.body || s.object) &&
      (!s.object || (c->gameObject().layer() == s.layer && !((refreshLayers_ >> s.layer) & 1u))))
    return;
  s.edited = false;
  if (!tp) tp = &c->transform();
  Transform& t = *tp;
  const bool onBodyObject = s.body && &s.body->gameObject() == &c->gameObject();
  Rigidbody* target = s.body;
  // Reparenting shows as a move; a collider on its own body's object can only lose that body (topology).
  if (topologyDirty_ || s.needsResolve || (moved && !onBodyObject)) {
    Rigidbody* found = c->GetComponentInParent<Rigidbody>();
    target = (found && found->state_) ? found : nullptr;
    s.needsResolve = false;
  }
  const ShapeKey key = c->Shape();
  const Vec3 scale = (moved || !s.shape) ? t.lossyScale() : s.scale;
  const bool shapeChanged = !s.shape || !(key == s.key) || scale != s.scale;
  const bool homeless = !target && !s.object;  // its body left the world
  if (target != s.body || c->isTrigger_ != s.trigger || shapeChanged || homeless) {
    Detach(*c);
    if (shapeChanged) BuildShape(*c, scale);
    Attach(*c, target);
  } else if (moved) {
    if (!s.body) {
      PlaceObject(*c);
    } else if (!onBodyObject) {
      btTransform local = PoseOf(s.body->transform()).inverseTimes(ShapeFrame(*c, s.key.center));
      if (!SamePose(local, s.local)) {
        s.local = local;
        if (s.solid)
          s.body->state_->rebuild = true;
        else
          PlaceObject(*c);
      }
    }
  }
  if (s.object && (c->gameObject().layer() != s.layer || (refreshLayers_ >> s.layer) & 1u)) {
    DropObject(*c);
    MakeObject(*c);
  }
  if (moved) {
    (void)t.localToWorldMatrix();  // a clean transform passes every later change of its parents on to us
    s.seenVersion = t.poseVersion();
  }
  // A NaN scale never equals itself, so such a shape is rebuilt at every pass, as before.
  s.quiet = s.solid && s.body && &s.body->gameObject() == &c->gameObject() && s.scale == s.scale;
}

void PhysicsWorld::Attach(Collider& c, Rigidbody* body) {
  ColliderState& s = *c.state_;
  s.body = body;
  s.trigger = c.isTrigger_;
  if (!s.shape) BuildShape(c, c.transform().lossyScale());
  if (!body) {
    MakeObject(c);
    return;
  }
  s.local = PoseOf(body->transform()).inverseTimes(ShapeFrame(c, s.key.center));
  if (s.trigger) {
    body->state_->triggers.push_back(&c);
    MakeObject(c);
  } else {
    s.solid = true;
    body->state_->solids.push_back(&c);
    body->state_->rebuild = true;
  }
}

void PhysicsWorld::Detach(Collider& c) {
  ColliderState& s = *c.state_;
  if (s.body) {
    BodyState& b = *s.body->state_;
    if (s.solid) {
      EraseValue(b.solids, &c);
      b.rebuild = true;
    } else {
      EraseValue(b.triggers, &c);
    }
  }
  DropObject(c);
  s.body = nullptr;
  s.solid = false;
  s.quiet = false;
}

void PhysicsWorld::BuildShape(Collider& c, Vec3 scale) {
  ColliderState& s = *c.state_;
  const ShapeKey k = c.Shape();
  const Vec3 a = glm::abs(scale);
  std::unique_ptr<btCollisionShape> shape;
  float volume = 0;
  if (k.kind == 1) {
    Vec3 half = glm::max(glm::abs(k.size) * a * 0.5f, Vec3(kMinDimension));
    shape = std::make_unique<btBoxShape>(ToBt(half));
    volume = 8 * half.x * half.y * half.z;
  } else if (k.kind == 2) {
    float r = std::max(std::abs(k.radius) * std::max({a.x, a.y, a.z}), kMinDimension);
    shape = std::make_unique<btSphereShape>(r);
    volume = 4.0f / 3.0f * kPi * r * r * r;
  } else {
    int axis = std::clamp(k.axis, 0, 2);
    float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    float r = std::max(std::abs(k.radius) * across, kMinDimension);
    float cylinder = std::max(0.0f, std::abs(k.height) * a[axis] - 2 * r);
    if (axis == 0)
      shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    else if (axis == 1)
      shape = std::make_unique<btCapsuleShape>(r, cylinder);
    else
      shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
  }
  if (s.shape) Retire(std::move(s.shape));
  s.shape = std::move(shape);
  s.key = k;
  s.scale = scale;
  s.volume = volume;
}

void PhysicsWorld::MakeObject(Collider& c) {
  ColliderState& s = *c.state_;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(s.shape.get());
  obj->setUserPointer(&c);
  obj->setUserIndex(kColliderObject);
  int flags = s.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  obj->setCollisionFlags(flags);
  obj->setFriction(kFriction);
  // Attached triggers must stay active to meet static colliders; static objects sleep so Bullet skips them.
  obj->forceActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  s.layer = c.gameObject().layer();
  obj->setUserIndex2(s.layer);
  s.object = std::move(obj);
  PlaceObject(c);
  world_->addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::DropObject(Collider& c) {
  ColliderState& s = *c.state_;
  if (!s.object) return;
  world_->removeCollisionObject(s.object.get());
  s.object.reset();
}

void PhysicsWorld::PlaceObject(Collider& c) {
  ColliderState& s = *c.state_;
  if (!s.object) return;
  btTransform w;
  if (s.body) {
    const BodyState& b = *s.body->state_;
    w = b.body->getWorldTransform() * b.principalInv * s.local;
  } else {
    w = ShapeFrame(c, s.key.center);
  }
  s.object->setWorldTransform(w);
  s.object->setInterpolationWorldTransform(w);
  if (s.object->getBroadphaseHandle()) world_->updateSingleAabb(s.object.get());
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::SyncBodies(bool anyMoved) {
  const size_t count = bodies_.size();
  for (size_t i = 0; i < count; ++i) {
    // Mostly dormant bones, each in memory of its own: ask for the next ones early.
    if (i + 8 < count) __builtin_prefetch(bodies_[i + 8]);
    if (i + 4 < count) __builtin_prefetch(bodies_[i + 4]->state_.get());
    Rigidbody* r = bodies_[i];
    BodyState& s = *r->state_;
    btRigidBody& b = *s.body;
    if (s.rebuild)
      Rebuild(*r);  // placed from the transform, and seen
    else if (!s.inWorld)
      AddToWorld(*r);
    ApplySwitches(*r, false);
    const int layer = r->gameObject().layer();
    if (layer != s.layer || (refreshLayers_ >> layer) & 1u || (s.inWorld && WantsDormancy(*r) != s.dormant)) {
      RemoveFromWorld(*r, true);
      AddToWorld(*r);
    }
    // Posed when a query or a trigger test needs it.
    if (s.dormant) continue;
    // Unless some pose changed since the last sync, every body's version is what that sync left (or kept unseen
    // within the kinematic tolerance, which it would keep again).
    const uint64_t version = anyMoved ? r->transform().poseVersion() : s.seenVersion;
    const bool moved = version != s.seenVersion;
    if (s.hasMovePosition || s.hasMoveRotation) {
      btTransform current = b.getWorldTransform() * s.principalInv;
      Vec3 p = s.hasMovePosition ? s.movePosition : ToVec(current.getOrigin());
      Quat q = s.hasMoveRotation ? s.moveRotation : ToQuat(current.getRotation());
      btTransform target = Pose(p, q) * s.principal;
      if (r->isKinematic()) {
        // Bullet derives the kinematic velocity from the last pose to this one, which pushes what is in the way.
        b.setWorldTransform(target);
        UpdateAabb(*r);
      } else {
        b.setCenterOfMassTransform(target);
        b.activate(true);
        UpdateAabb(*r);
        s.hasMovePosition = s.hasMoveRotation = false;
      }
      UpdateTriggers(*r);
    } else if (moved) {
      // Moved by game code: a teleport, for kinematic bodies too (no push).
      const btTransform target = PoseOf(r->transform()) * s.principal;
      if (r->isKinematic() && !s.hasMovePosition && NearPose(b.getCenterOfMassTransform(), target)) {
        // An animated bone mostly shifts by a hair each step: Bullet keeps the pose it has, within the tolerance,
        // and the body stays unseen so position() reads the transform and the next step measures from the sent pose.
        (void)r->transform().localToWorldMatrix();
        continue;
      }
      b.setCenterOfMassTransform(target);
      if (!r->isKinematic()) b.activate(true);
      UpdateAabb(*r);
      UpdateTriggers(*r);
    }
    if (version != s.seenVersion) {
      (void)r->transform().localToWorldMatrix();
      s.seenVersion = r->transform().poseVersion();
    }
  }
}

void PhysicsWorld::ApplySwitches(Rigidbody& r, bool force) {
  BodyState& s = *r.state_;
  btRigidBody& b = *s.body;
  if (force || r.useGravity != s.gravityApplied) {
    if (r.useGravity) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(ToBt(gravityApplied_));
    } else {
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    s.gravityApplied = r.useGravity;
    if (!force) b.activate();
  }
  if (force || r.constraints != s.constraintsApplied) {
    auto free = [&r](RigidbodyConstraints f) { return Any(r.constraints & f) ? 0.0f : 1.0f; };
    b.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                free(RigidbodyConstraints::FreezePositionY),
                                free(RigidbodyConstraints::FreezePositionZ)));
    b.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                 free(RigidbodyConstraints::FreezeRotationY),
                                 free(RigidbodyConstraints::FreezeRotationZ)));
    // Freezing an axis also stops what already moves along it.
    b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
    b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
    s.constraintsApplied = r.constraints;
  }
  // A moving body's, for the step's contacts; a kinematic one keeps what it had.
  if (!r.kinematic_ && !b.isStaticOrKinematicObject()) {
    b.setRollingFriction(std::max(0.0f, r.rollingFriction));
    b.setSpinningFriction(std::max(0.0f, r.spinningFriction));
  }
}

void PhysicsWorld::Rebuild(Rigidbody& r) {
  BodyState& s = *r.state_;
  btRigidBody& b = *s.body;
  const bool wasBuilt = s.built;
  const btVector3 oldCentre = b.getCenterOfMassPosition();
  if (s.inWorld) RemoveFromWorld(r);  // joints are linked again with the new centre of mass
  b.setCollisionShape(emptyShape_.get());
  std::unique_ptr<btCompoundShape> oldCompound = std::move(s.compound);

  const btTransform pose = PoseOf(r.transform());
  btTransform principal = btTransform::getIdentity();
  btVector3 inertia(0.1f, 0.1f, 0.1f);  // a 1 m ball's, for bodies without solid colliders
  btCollisionShape* shape = emptyShape_.get();
  const size_t n = s.solids.size();
  for (Collider* c : s.solids) c->state_->local = pose.inverseTimes(ShapeFrame(*c, c->state_->key.center));
  if (n == 1) {
    ColliderState& cs = *s.solids[0]->state_;
    principal = cs.local;
    shape = cs.shape.get();
    shape->calculateLocalInertia(1, inertia);
  } else if (n > 1) {
    s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
    std::vector<btScalar> masses(n);
    float total = 0;
    for (Collider* c : s.solids) total += c->state_->volume;
    for (size_t i = 0; i < n; ++i) {
      ColliderState& cs = *s.solids[i]->state_;
      masses[i] = total > 0 ? cs.volume / total : 1.0f / static_cast<float>(n);
      s.compound->addChildShape(cs.local, cs.shape.get());
    }
    s.compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    const btTransform inv = principal.inverse();
    for (size_t i = 0; i < n; ++i)
      s.compound->updateChildTransform(static_cast<int>(i), inv * s.solids[i]->state_->local, i + 1 == n);
    shape = s.compound.get();
  }
  s.principal = principal;
  s.principalInv = principal.inverse();
  s.inertiaPerMass = inertia;
  s.reach = n ? principal.getOrigin().length() + ShapeReach(*shape) : -1;
  b.setCollisionShape(shape);
  b.setCenterOfMassTransform(pose * principal);
  ApplyMassAndType(r, false);
  if (wasBuilt && !r.isKinematic()) {
    // Same motion, new reference point.
    btVector3 shift = b.getCenterOfMassPosition() - oldCentre;
    b.setLinearVelocity(b.getLinearVelocity() + b.getAngularVelocity().cross(shift));
  }
  s.built = true;
  s.rebuild = false;
  AddToWorld(r);
  UpdateTriggers(r);
  (void)r.transform().localToWorldMatrix();
  s.seenVersion = r.transform().poseVersion();
}

void PhysicsWorld::ApplyMassAndType(Rigidbody& r, bool switchedType) {
  BodyState& s = *r.state_;
  btRigidBody& b = *s.body;
  const bool reinsert = switchedType && s.inWorld;
  if (reinsert) RemoveFromWorld(r, true);
  const int flags =
      b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (r.kinematic_) {
    b.setMassProps(0, btVector3(0, 0, 0));
    b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.setMassProps(r.mass_, s.inertiaPerMass * r.mass_);
    b.setCollisionFlags(flags);
    if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
  }
  if (switchedType) {
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
    s.angularAcceleration = Vec3(0);
    s.hasMovePosition = s.hasMoveRotation = false;
    // Kinematic bodies derive their velocity from the previous pose; start from this one.
    b.setInterpolationWorldTransform(b.getWorldTransform());
  }
  b.updateInertiaTensor();
  if (reinsert) AddToWorld(r);
  if (!r.kinematic_) b.activate(true);
}

void PhysicsWorld::TeleportToTransform(Rigidbody& r) {
  BodyState& s = *r.state_;
  if (s.rebuild) return;  // the rebuild places it from the transform
  btRigidBody& b = *s.body;
  b.setCenterOfMassTransform(PoseOf(r.transform()) * s.principal);
  if (!r.isKinematic()) b.activate(true);
  UpdateAabb(r);
  UpdateTriggers(r);
  (void)r.transform().localToWorldMatrix();
  s.seenVersion = r.transform().poseVersion();
}

void PhysicsWorld::AddToWorld(Rigidbody& r) {
  BodyState& s = *r.state_;
  if (s.inWorld) return;
  s.layer = r.gameObject().layer();
  s.body->setUserIndex2(s.layer);
  s.inWorld = true;
  if (WantsDormancy(r)) {
    s.dormant = true;
    s.seenVersion = ~r.transform().poseVersion();  // posed at the next query or trigger test
    dormantStale_ = true;
    ghost_->addCollisionObject(s.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    return;
  }
  if (s.dormant) {
    // Posed lazily while dormant: enter at the transform's pose, at rest (a kinematic body measures its motion
    // from here).
    const btTransform pose = PoseOf(r.transform()) * s.principal;
    s.body->setCenterOfMassTransform(pose);
    s.body->setInterpolationWorldTransform(pose);
    (void)r.transform().localToWorldMatrix();
    s.seenVersion = r.transform().poseVersion();
    s.dormant = false;
  }
  world_->addRigidBody(s.body.get());
  if (!r.isKinematic()) s.body->activate(true);
}

void PhysicsWorld::RemoveFromWorld(Rigidbody& r, bool keepJoints) {
  BodyState& s = *r.state_;
  if (!s.inWorld) return;
  // A constraint must never outlive its body in the world; re-insertions keep theirs (nothing steps between).
  if (!keepJoints) UnlinkJoints(r);
  if (s.dormant)
    ghost_->removeCollisionObject(s.body.get());  // stays marked dormant until it enters the world again
  else
    world_->removeRigidBody(s.body.get());
  s.inWorld = false;
}

void PhysicsWorld::UpdateTriggers(Rigidbody& r) {
  for (Collider* c : r.state_->triggers) PlaceObject(*c);
}

// ---------------------------------------------------------------- joints

namespace {

// Bones must not drift apart, yet correcting nearly the whole error each step overshoots where several links meet
// one body and keeps a lying ragdoll shaking: correct a bit under half of it.
constexpr btScalar kJointErp = 0.4f;

// A ball joint that turns against friction: three more rows hold the bodies' relative spin at zero, up to the
// friction torque. Without them a bone whose centre of mass sits on its pivot spins on its own for ever.
class FrictionBall final : public btPoint2PointConstraint {
 public:
  using btPoint2PointConstraint::btPoint2PointConstraint;
  btScalar friction = 0;  // N m

  void getInfo1(btConstraintInfo1* info) override {
    btPoint2PointConstraint::getInfo1(info);
    if (info->m_numConstraintRows > 0 && friction > 0) info->m_numConstraintRows += 3;
  }

  void getInfo2(btConstraintInfo2* info) override {
    btPoint2PointConstraint::getInfo2(info);
    if (!(friction > 0)) return;
    const btScalar limit = friction / info->fps;
    for (int i = 0; i < 3; ++i) {
      const int row = 3 + i;
      const int at = row * info->rowskip;
      info->m_J1angularAxis[at + i] = 1;
      if (info->m_J2angularAxis) info->m_J2angularAxis[at + i] = -1;
      // Row data other than the Jacobian is strided too.
      info->m_constraintError[at] = 0;
      info->m_lowerLimit[at] = -limit;
      info->m_upperLimit[at] = limit;
    }
  }
};

}  // namespace

void PhysicsWorld::SyncJoints() {
  const size_t count = joints_.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + 8 < count) __builtin_prefetch(joints_[i + 8]);
    if (i + 4 < count) __builtin_prefetch(joints_[i + 4]->state_.get());
    PointJoint* j = joints_[i];
    JointState& js = *j->state_;
    // The joint's own body changes only when a body comes or goes.
    if (js.ownSeen != bodiesChanged_) {
      js.own = j->GetComponent<Rigidbody>();
      js.ownSeen = bodiesChanged_;
    }
    Rigidbody* a = js.own;
    Rigidbody* b = j->connectedBody.Get();
    // A connected body that died ends the link; only an empty connectedBody means the world.
    const bool bodyDied = !b && j->connectedBody.Raw() != nullptr;
    const bool ready =
        a && a->state_ && a->state_->inWorld && a != b && !bodyDied && (!b || (b->state_ && b->state_->inWorld));
    if (js.constraint &&
        (!ready || a != js.a || b != js.b || j->anchor != js.anchor || j->connectedAnchor != js.connectedAnchor ||
         j->autoConfigureConnectedAnchor != js.autoConfigure || j->enableCollision != js.enableCollision ||
         j->friction != js.friction))
      Unlink(*j);
    if (!js.constraint && ready) Link(*j);
    // A link of a dormant body keeps its pivots and waits outside Bullet until both bodies simulate.
    if (js.constraint) {
      const bool simulate = !js.a->state_->dormant && !(js.b && js.b->state_->dormant);
      if (simulate && !js.simulated)
        world_->addConstraint(js.constraint.get(), !js.enableCollision);
      else if (!simulate && js.simulated)
        world_->removeConstraint(js.constraint.get());
      js.simulated = simulate;
    }
  }
}

void PhysicsWorld::Link(PointJoint& j) {
  JointState& js = *j.state_;
  Rigidbody* a = js.own;
  Rigidbody* b = j.connectedBody.Get();
  Freshen(*a);
  if (b) Freshen(*b);
  btRigidBody& ba = *a->state_->body;
  float friction = j.friction;
  if (!(friction >= 0) || !std::isfinite(friction)) {
    Log::Error(
        text::Format("PointJoint on {0}: friction must be a finite torque of at least 0 (got {1}); the ball "
                     "turns freely",
                     j.gameObject().Name(), friction));
    friction = 0;
  }
  std::unique_ptr<FrictionBall> ball;
  const btVector3 anchorWorld = ToBt(j.transform().TransformPoint(j.anchor));
  const btVector3 pivotA = ba.getCenterOfMassTransform().inverse() * anchorWorld;
  if (b) {
    btRigidBody& bb = *b->state_->body;
    btVector3 connectedWorld =
        j.autoConfigureConnectedAnchor ? anchorWorld : ToBt(b->transform().TransformPoint(j.connectedAnchor));
    btVector3 pivotB = bb.getCenterOfMassTransform().inverse() * connectedWorld;
    ball = std::make_unique<FrictionBall>(ba, bb, pivotA, pivotB);
  } else {
    ball = std::make_unique<FrictionBall>(ba, pivotA);
    ball->setPivotB(j.autoConfigureConnectedAnchor ? anchorWorld : ToBt(j.connectedAnchor));
  }
  ball->friction = friction;
  js.constraint = std::move(ball);
  js.constraint->setParam(BT_CONSTRAINT_ERP, kJointErp);
  js.simulated = false;  // added by SyncJoints once both bodies simulate
  js.a = a;
  js.b = b;
  js.anchor = j.anchor;
  js.connectedAnchor = j.connectedAnchor;
  js.autoConfigure = j.autoConfigureConnectedAnchor;
  js.enableCollision = j.enableCollision;
  js.friction = j.friction;
}

void PhysicsWorld::Unlink(PointJoint& j) {
  JointState& js = *j.state_;
  if (!js.constraint) return;
  if (js.simulated) world_->removeConstraint(js.constraint.get());
  js.simulated = false;
  js.constraint.reset();
  js.a = js.b = nullptr;
}

void PhysicsWorld::UnlinkJoints(const Rigidbody& r) {
  for (PointJoint* j : joints_)
    if (j->state_->constraint && (j->state_->a == &r || j->state_->b == &r)) Unlink(*j);
}

bool PhysicsWorld::BodyCollisionIgnored(const Rigidbody& a, const Rigidbody& b) {
  if (!a.state_ || !b.state_) return false;
  const auto& list = a.state_->ignoring;
  return !list.empty() && std::find(list.begin(), list.end(), &b) != list.end();
}

bool PhysicsWorld::IgnoreBodyCollision(Rigidbody& a, Rigidbody& b, bool ignore) {
  if (&a == &b || !a.state_ || !b.state_) return false;
  if (BodyCollisionIgnored(a, b) == ignore) return true;
  if (ignore) {
    a.state_->ignoring.push_back(&b);
    b.state_->ignoring.push_back(&a);
    // A pair Bullet already holds would go on touching.
    btBroadphaseProxy* pa = a.state_->body->getBroadphaseHandle();
    btBroadphaseProxy* pb = b.state_->body->getBroadphaseHandle();
    if (a.state_->inWorld && b.state_->inWorld && !a.state_->dormant && !b.state_->dormant && pa && pb)
      world_->getPairCache()->removeOverlappingPair(pa, pb, dispatcher_.get());
  } else {
    EraseValue(a.state_->ignoring, &b);
    EraseValue(b.state_->ignoring, &a);
    // Bullet only pairs boxes that begin to overlap: entering again finds the pair if they already do.
    if (a.state_->inWorld) {
      RemoveFromWorld(a, true);
      AddToWorld(a);
    }
  }
  synced_ = false;
  return true;
}

// ---------------------------------------------------------------- step

void PhysicsWorld::Step(float dt) {
  if (stepping_) throw std::runtime_error("Physics.Simulate cannot be called from inside a physics callback");
  if (!(dt > 0) || !std::isfinite(dt)) return;
  stepping_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{stepping_};
  ++steps_;
  WakeNearDynamics(dt);
  Prepare();
  for (Rigidbody* r : bodies_) {
    BodyState& s = *r->state_;
    s.preStepVelocity = ToVec(s.body->getLinearVelocity());
    if (s.angularAcceleration != Vec3(0)) {
      if (!r->isKinematic())
        s.body->setAngularVelocity(s.body->getAngularVelocity() +
                                   ToBt(s.angularAcceleration * dt) * s.body->getAngularFactor());
      s.angularAcceleration = Vec3(0);
    }
  }
  MeetDormant();
  world_->stepSimulation(dt, 0, dt);
  aabbsStale_ = true;
  synced_ = false;
  WriteBack();
  GatherContacts();
  DiffContacts();
  DispatchContacts();
}

void PhysicsWorld::WriteBack() {
  writeOrder_.clear();
  for (Rigidbody* r : bodies_) {
    BodyState& s = *r->state_;
    if (!s.inWorld || s.dormant) continue;
    const bool write = r->isKinematic() ? (s.hasMovePosition || s.hasMoveRotation) : s.body->isActive();
    if (!write) continue;
    int depth = 0;
    for (Transform* t = r->transform().parent(); t; t = t->parent()) ++depth;
    writeOrder_.emplace_back(depth, r);
  }
  // Parents first: writing a parent bone moves its children, which then get their own pose.
  auto byDepth = [](const auto& x, const auto& y) { return x.first < y.first; };
  if (!std::is_sorted(writeOrder_.begin(), writeOrder_.end(), byDepth))
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(), byDepth);
  for (auto& [depth, r] : writeOrder_) {
    BodyState& s = *r->state_;
    const btTransform pose = s.body->getWorldTransform() * s.principalInv;
    Transform& t = r->transform();
    if (t.parent())
      t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    else
      t.SetLocalPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    s.hasMovePosition = s.hasMoveRotation = false;
  }
  // Only what we wrote counts as seen: a kinematic child of a moved bone still follows its transform next step.
  for (auto& [depth, r] : writeOrder_) {
    BodyState& s = *r->state_;
    (void)r->transform().localToWorldMatrix();
    s.seenVersion = r->transform().poseVersion();
    auto see = [](Collider* c) {
      (void)c->transform().localToWorldMatrix();
      c->state_->seenVersion = c->transform().poseVersion();
    };
    for (Collider* c : s.solids) see(c);
    for (Collider* c : s.triggers) see(c);
    UpdateTriggers(*r);
  }
}

}  // namespace engine
