// The Physics facade: settings, manual stepping and the queries (rays, sphere casts, overlaps).
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/text/format.hpp"
#include "physics_world.hpp"

namespace engine {

using namespace physics_detail;

// Both statics are set again when an engine boots: gravity from the project's settings,
// autoSimulation to true. Values left by an earlier engine do not carry over.
Vec3 Physics::gravity{0, -9.81f, 0};
bool Physics::autoSimulation = true;

namespace {

// The filter shared by the three collectors. A null collider or a layer outside the mask is
// refused, and colliders built as triggers pass only with QueryTriggers::Collide.
bool Accepts(const Collider* c, LayerMask mask, QueryTriggers triggers) {
  if (!c || !mask.Contains(c->gameObject().layer())) return false;
  return triggers == QueryTriggers::Collide || !PhysicsWorld::BuiltAsTrigger(*c);
}

// Bullet reports the child index of a compound shape in m_triangleIndex. Without shape info the
// index passed on is -1.
int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// The fraction is measured along the clipped cast, so it becomes a distance only when multiplied
// by the length from ClipRay. For rays the point stays zero, because callers work it out from the
// distance.
struct Found {
  float fraction;
  Collider* collider;
  btVector3 point, normal;
};

// The part of the ray inside the world's bounds (grown by margin): long rays keep float precision.
bool ClipRay(PhysicsWorld& w, Vec3 origin, Vec3 dir, float maxDistance, float margin, float& length) {
  if (!w.HasObjects()) return false;
  btVector3 mn, mx;
  w.bt().getBroadphase()->getBroadphaseAabb(mn, mx);
  if (w.HasDormant()) {
    btVector3 dmn, dmx;
    w.ghost().getBroadphase()->getBroadphaseAabb(dmn, dmx);
    // Bounds of an empty main world must not be merged in, so the ghost world's bounds then stand
    // alone.
    if (w.bt().getNumCollisionObjects() > 0) {
      mn.setMin(dmn);
      mx.setMax(dmx);
    } else {
      mn = dmn;
      mx = dmx;
    }
  }
  // Each axis narrows lo..hi, the distances at which the ray is inside the box. With x bounds -5
  // to 5 and margin 0 the slab is -6 to 6, so a ray from x = -20 along +x with maxDistance 1000
  // gets lo 14 and hi 26, and is cast over 26 instead of 1000.
  float lo = 0, hi = maxDistance;
  for (int i = 0; i < 3; ++i) {
    float a = mn[i] - margin - 1, b = mx[i] + margin + 1;
    // A ray parallel to this pair of planes never crosses them, and dividing by a near-zero
    // component would give huge or undefined values. It misses if it starts outside, otherwise
    // this axis sets no limit.
    if (std::abs(dir[i]) < 1e-12f) {
      if (origin[i] < a || origin[i] > b) return false;
      continue;
    }
    float t1 = (a - origin[i]) / dir[i], t2 = (b - origin[i]) / dir[i];
    if (t1 > t2) std::swap(t1, t2);
    lo = std::max(lo, t1);
    hi = std::min(hi, t2);
    if (lo > hi) return false;
  }
  // Only the far end is cut. The cast still starts at origin, so fraction times length remains a
  // distance from origin.
  length = hi;
  return length > 0 && std::isfinite(length);
}

class RayCollector final : public btCollisionWorld::RayResultCallback {
 public:
  RayCollector(LayerMask mask, QueryTriggers triggers, bool all) : mask_(mask), triggers_(triggers), all_(all) {}
  std::vector<Found> found;  // every accepted hit, when collecting all
  Found closest{};           // otherwise the nearest, held in place: a single ray allocates nothing

  // Bullet takes the returned fraction as the new limit of the search. Returning it unchanged for
  // a refused collider lets the ray go on to whatever lies behind.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = PhysicsWorld::ColliderOf(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
    if (!Accepts(c, mask_, triggers_)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Found f{r.m_hitFraction, c, btVector3(0, 0, 0), n};
    // Collecting all leaves m_closestHitFraction at its initial 1, so farther hits keep being
    // reported. m_collisionObject stays unset too, so hasHit() is of no use in this mode.
    if (all_) {
      found.push_back(f);
    } else if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      // hasHit() tests this pointer, and Raycast would report a miss without it.
      m_collisionObject = r.m_collisionObject;
      closest = f;
    }
    return m_closestHitFraction;
  }

 private:
  LayerMask mask_;
  QueryTriggers triggers_;
  bool all_;
};

class SweepCollector final : public btCollisionWorld::ConvexResultCallback {
 public:
  SweepCollector(LayerMask mask, QueryTriggers triggers) : mask_(mask), triggers_(triggers) {}
  bool hit = false;
  Found closest{};  // held in place: a sweep allocates nothing

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    Collider* c = PhysicsWorld::ColliderOf(r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo));
    // Overlapping at the start is not a hit.
    if (!Accepts(c, mask_, triggers_) || r.m_hitFraction <= 0) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      closest = Found{r.m_hitFraction, c, r.m_hitPointLocal, n};  // Bullet's "local" point is in world space
      hit = true;
    }
    return m_closestHitFraction;
  }

 private:
  LayerMask mask_;
  QueryTriggers triggers_;
};

class OverlapCollector final : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCollector(const btCollisionObject* probe, LayerMask mask, QueryTriggers triggers)
      : probe_(probe), mask_(mask), triggers_(triggers) {}
  std::vector<Collider*> found;

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Contacts can be reported for shapes still a small gap apart, which have a positive distance.
    // Exactly 0, just touching, counts as an overlap.
    if (cp.getDistance() > 0) return 0;
    // The probe may arrive on either side of the pair, so the collider and its child index are
    // both taken from the other side.
    const bool probeFirst = w0->getCollisionObject() == probe_;
    Collider* c = PhysicsWorld::ColliderOf(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                           probeFirst ? index1 : index0);
    // A collider can be added once per contact point. OverlapSphere removes the repeats.
    if (Accepts(c, mask_, triggers_)) found.push_back(c);
    return 0;
  }

 private:
  const btCollisionObject* probe_;
  LayerMask mask_;
  QueryTriggers triggers_;
};

// The collider must not be null, which Accepts ensures for stored hits. The transform is the
// attached body's when there is one, so a collider on a child object reports the body's transform.
RaycastHit MakeHit(const Found& f, Vec3 point, float distance) {
  RaycastHit h;
  h.point = point;
  h.normal = math::Normalized(ToVec(f.normal));
  h.distance = distance;
  h.collider = f.collider;
  h.rigidbody = PhysicsWorld::AttachedBody(*f.collider);
  h.transform = h.rigidbody ? &h.rigidbody->transform() : &f.collider->transform();
  return h;
}

// False when there is nothing to cast against; the hits are in cb.
bool CastRay(Vec3 origin, Vec3 direction, float maxDistance, RayCollector& cb, Vec3& dir, float& length) {
  dir = math::Normalized(direction);
  // The negated comparison also refuses a NaN distance. On a false return length may not have been
  // set, so callers must not use it.
  if (dir == Vec3(0) || !(maxDistance > 0)) return false;
  PhysicsWorld& w = PhysicsWorld::Get();
  // This comes before ClipRay, which reads the broadphase bounds.
  w.PrepareQuery();
  if (!ClipRay(w, origin, dir, maxDistance, 0, length)) return false;
  w.bt().rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  // The same collector and endpoints are used for both worlds, so fractions compare directly and a
  // ghost hit replaces the closest one only when it is nearer.
  if (w.HasDormant()) w.ghost().rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  return true;
}

void CheckLayer(int layer) {
  if (layer < 0 || layer >= 32)
    throw std::out_of_range(text::Format("Layer numbers must be between 0 and 31 (got {0})", layer));
}

}  // namespace

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
  Vec3 dir;
  float length = 0;
  RayCollector cb(mask, triggers, false);
  if (!CastRay(origin, direction, maxDistance, cb, dir, length) || !cb.hasHit()) return false;
  // With a clipped length of 26 and a fraction of 0.5 the distance is 13, whatever maxDistance
  // was. On a miss hit is left untouched.
  float distance = cb.closest.fraction * length;
  hit = MakeHit(cb.closest, origin + dir * distance, distance);
  return true;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, QueryTriggers triggers) {
  RaycastHit unused;
  return Raycast(origin, direction, unused, maxDistance, mask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask, QueryTriggers triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers) {
  Vec3 dir;
  float length = 0;
  RayCollector cb(mask, triggers, true);
  // The result can be ignored: with no cast made, found is empty and so is the returned list.
  CastRay(origin, direction, maxDistance, cb, dir, length);
  std::vector<Found>& found = cb.found;
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    // Sorting by fraction is what makes the first entry of a collider its nearest. Ties go by
    // instance ID, so the order does not depend on how Bullet walks its objects.
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return a.collider->GetInstanceID() < b.collider->GetInstanceID();
  });
  std::vector<RaycastHit> hits;
  for (const Found& f : found) {
    bool seen = std::any_of(hits.begin(), hits.end(), [&](const RaycastHit& h) { return h.collider == f.collider; });
    if (seen) continue;  // one hit per collider: its nearest
    float distance = f.fraction * length;
    hits.push_back(MakeHit(f, origin + dir * distance, distance));
  }
  return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggers triggers) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, mask, triggers);
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                         QueryTriggers triggers) {
  Vec3 dir = math::Normalized(direction);
  if (dir == Vec3(0) || !(maxDistance > 0) || !(radius > 0)) return false;
  PhysicsWorld& w = PhysicsWorld::Get();
  w.PrepareQuery();
  float length = 0;
  // The bounds grow by the radius because the sphere can touch an object while its centre is still
  // outside them.
  if (!ClipRay(w, origin, dir, maxDistance, radius, length)) return false;
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  SweepCollector cb(mask, triggers);
  w.bt().convexSweepTest(&sphere, from, to, cb);
  if (w.HasDormant()) w.ghost().convexSweepTest(&sphere, from, to, cb);
  if (!cb.hit) return false;
  const Found& f = cb.closest;
  // The distance is how far the centre travels, while the point is where the surfaces meet. A
  // sphere of radius 1 moving from x = 0 to a wall at x = 10 gives distance 9 and a point at x =
  // 10.
  hit = MakeHit(f, ToVec(f.point), f.fraction * length);
  return true;
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 position, float radius, LayerMask mask, QueryTriggers triggers) {
  PhysicsWorld& w = PhysicsWorld::Get();
  w.PrepareQuery();
  if (!(radius > 0) || !w.HasObjects()) return {};
  btSphereShape sphere(radius);
  // The probe is never added to a world, as contactTest accepts a loose object. It and its shape
  // only need to outlive the two tests.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
  OverlapCollector cb(&probe, mask, triggers);
  w.bt().contactTest(&probe, cb);
  if (w.HasDormant()) w.ghost().contactTest(&probe, cb);
  auto& found = cb.found;
  std::sort(found.begin(), found.end(),
            [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  // std::unique drops only neighbouring repeats, so it depends on the sort above.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  // found is a reference to the collector's member, so returning it without std::move would copy
  // the vector.
  return std::move(found);
}

void Physics::Simulate(float step) { PhysicsWorld::Get().Step(step); }

void Physics::SyncTransforms() { PhysicsWorld::Get().Prepare(); }

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  PhysicsWorld::Get().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::IgnoreBodyCollision(Rigidbody& a, Rigidbody& b, bool ignore) {
  return PhysicsWorld::Get().IgnoreBodyCollision(a, b, ignore);
}

bool Physics::GetIgnoreBodyCollision(const Rigidbody& a, const Rigidbody& b) {
  return PhysicsWorld::BodyCollisionIgnored(a, b);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  CheckLayer(layerA);
  CheckLayer(layerB);
  return PhysicsWorld::Get().Ignored(layerA, layerB);
}

}  // namespace engine
