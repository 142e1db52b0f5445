// Touching pairs after a step, compared with the previous step's, and the Enter/Stay/Exit callbacks.
#include <algorithm>

#include "engine/core/guard.hpp"
#include "engine/log/log.hpp"
#include "physics_world.hpp"

namespace engine {

using namespace physics_detail;

namespace {

// The casts to uint32_t stop a negative id from spreading its sign bits over the other half. Ids 2
// and 5 give 0x0000000200000005, and swapping them gives another key, so GatherContacts puts the
// smaller id first.
uint64_t PairKey(const Collider& a, const Collider& b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a.GetInstanceID())) << 32) |
         static_cast<uint32_t>(b.GetInstanceID());
}

// A trigger's overlaps with dormant bodies, as Bullet's pairs would report them.
class DormantProbe final : public btCollisionWorld::ContactResultCallback {
 public:
  DormantProbe(const PhysicsWorld& w, const btCollisionObject* probe, std::vector<PhysicsWorld::Touch>& out)
      : world_(w), probe_(probe), out_(out) {}

  // Replaces Bullet's group and mask test with the rule that the stepped world's pair filter uses,
  // so ignored layers and bodies count here too.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world_.ShouldPair(probe_, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // The negated test also drops a NaN distance; touching at exactly 0 is not an overlap.
    if (!(cp.getDistance() < 0)) return 0;
    // The probe can be on either side of the result. The index of the opposite side picks the
    // solid when that body has several.
    const bool probeFirst = w0->getCollisionObject() == probe_;
    Collider* self = PhysicsWorld::ColliderOf(probe_, -1);
    Collider* other = PhysicsWorld::ColliderOf(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                               probeFirst ? index1 : index0);
    if (self && other && self != other) out_.push_back({self, other});
    return 0;
  }

 private:
  const PhysicsWorld& world_;
  const btCollisionObject* probe_;
  std::vector<PhysicsWorld::Touch>& out_;
};

}  // namespace

// Dormant bodies sit in ghost_, which is never stepped, so the dispatcher's manifolds cannot
// contain them. Step calls this after Prepare and before the simulation; GatherContacts then
// merges the touches found here with the manifolds.
void PhysicsWorld::MeetDormant() {
  dormantTouches_.clear();
  if (!HasDormant()) return;
  bool anyTrigger = false;
  for (const Collider* c : colliders_)
    if (c->state_->object && c->state_->trigger) {
      anyTrigger = true;
      break;
    }
  if (!anyTrigger) return;
  // Dormant bodies are posed lazily, so their transforms must be brought up to date before the
  // tests below.
  SyncDormant();
  for (const Collider* c : colliders_) {
    const ColliderState& s = *c->state_;
    if (!s.object || !s.trigger) continue;
    DormantProbe probe(*this, s.object.get(), dormantTouches_);
    ghost_->contactTest(s.object.get(), probe);
  }
}

// Flattens manifolds and dormant touches into one entry per point, sorts them by pair, then folds
// each run of equal keys into one PairRecord that refers to a range of points_.
void PhysicsWorld::GatherContacts() {
  gathered_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    // Bullet keeps a manifold while the bounding boxes overlap, even with no contact point in it.
    if (n == 0) continue;
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      Collider* c0 = ColliderOf(m->getBody0(), pt.m_index0);
      Collider* c1 = ColliderOf(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool trigger = c0->state_->trigger || c1->state_->trigger;
      const float d = pt.getDistance();
      // Triggers need a real overlap; solid contacts hover about the contact offset while resting.
      if (trigger ? !(d < 0) : !(d < Physics::kContactOffset)) continue;
      PointData p;
      p.onA = ToVec(pt.getPositionWorldOnA());
      p.onB = ToVec(pt.getPositionWorldOnB());
      p.normal = ToVec(pt.m_normalWorldOnB);  // from body1 towards body0
      p.separation = d;
      p.impulse = pt.getAppliedImpulse();
      // Smaller id first gives a pair the same key whichever order Bullet used. The points and
      // normal must turn with it: for ids 9 and 4 the normal ran from 4 to 9, and after the swap
      // it runs from 9 to 4, so it still points from b towards a.
      if (c0->GetInstanceID() > c1->GetInstanceID()) {
        std::swap(c0, c1);
        std::swap(p.onA, p.onB);
        p.normal = -p.normal;
      }
      gathered_.push_back({PairKey(*c0, *c1), c0, c1, p});
    }
  }
  for (Touch t : dormantTouches_) {
    if (t.a->GetInstanceID() > t.b->GetInstanceID()) std::swap(t.a, t.b);
    gathered_.push_back({PairKey(*t.a, *t.b), t.a, t.b, PointData{}});  // trigger pairs keep no points
  }
  dormantTouches_.clear();
  // Equal keys must be adjacent for the folding below, and DiffContacts relies on the ascending
  // order. The stable sort keeps a pair's points in the order they were gathered.
  std::stable_sort(gathered_.begin(), gathered_.end(),
                   [](const Gathered& x, const Gathered& y) { return x.key < y.key; });
  current_.clear();
  points_.clear();
  for (size_t i = 0; i < gathered_.size();) {
    const Gathered& g = gathered_[i];
    // With 5 points already stored, a solid pair with 3 entries gets first 5 and count 3; a
    // trigger pair gets count 0.
    PairRecord rec{g.key, g.a, g.b, g.a->state_->trigger || g.b->state_->trigger, static_cast<int>(points_.size()), 0};
    for (; i < gathered_.size() && gathered_[i].key == rec.key; ++i) {
      if (!rec.trigger) points_.push_back(gathered_[i].p);
    }
    rec.count = static_cast<int>(points_.size()) - rec.first;
    current_.push_back(rec);
  }
}

// Walks two lists sorted by unique keys side by side. With previous keys 3 and 7 and current keys
// 7 and 9, it emits Exit for 3, Stay for 7 and Enter for 9.
void PhysicsWorld::DiffContacts() {
  events_.clear();
  auto add = [this](EventKind kind, const PairRecord& r, bool withPoints) {
    // The ids are copied so that dispatch can recognise a collider without reading a pointer that
    // may have died. An Exit carries no range, because points_ now holds this step's points and
    // not those of the previous record.
    events_.push_back({kind, r.trigger, r.a, r.b, r.a->GetInstanceID(), r.b->GetInstanceID(), withPoints ? r.first : 0,
                       withPoints ? r.count : 0});
  };
  size_t c = 0, p = 0;
  while (c < current_.size() || p < previous_.size()) {
    if (p == previous_.size() || (c < current_.size() && current_[c].key < previous_[p].key)) {
      add(EventKind::Enter, current_[c++], true);
    } else if (c == current_.size() || previous_[p].key < current_[c].key) {
      add(EventKind::Exit, previous_[p++], false);
    } else {
      if (current_[c].trigger == previous_[p].trigger) {
        add(EventKind::Stay, current_[c], true);
      } else {  // a collider turned trigger (or back) while touching
        add(EventKind::Exit, previous_[p], false);
        add(EventKind::Enter, current_[c], true);
      }
      ++c;
      ++p;
    }
  }
  previous_.swap(current_);
}

// DiffContacts dereferences the colliders in previous_, so RemoveCollider must drop their records
// before they go. Such a pair gets no Exit, and a collider that returns still touching starts with
// a new Enter.
void PhysicsWorld::PurgePairs(const Collider& c) {
  std::erase_if(previous_, [&c](const PairRecord& r) { return r.a == &c || r.b == &c; });
}

// The pointer is looked up before it is dereferenced, since it may already be freed. The id tells
// apart a new collider placed at the same address.
bool PhysicsWorld::Registered(const Collider* c, int id) const {
  return std::find(colliders_.begin(), colliders_.end(), c) != colliders_.end() && c->GetInstanceID() == id;
}

void PhysicsWorld::DispatchContacts() {
  // Callbacks may enable, disable or destroy anything; events_ itself only changes in a step, and steps cannot nest.
  // Objects destroyed with Destroy stay alive until the destruction pass, so only a collider or body leaving the
  // world (disable, deactivate, DestroyImmediate) makes us check what an event still points at.
  dispatchRemovals_ = removals_;
  for (size_t i = 0; i < events_.size(); ++i) {
    Deliver(events_[i], true);
    Deliver(events_[i], false);
  }
}

// Tells one side about the other: first the collider's own object, then its body's object if that
// is a different one.
void PhysicsWorld::Deliver(const Event& e, bool sideA) {
  Collider* self = sideA ? e.a : e.b;
  Collider* other = sideA ? e.b : e.a;
  const int selfId = sideA ? e.idA : e.idB;
  const int otherId = sideA ? e.idB : e.idA;
  auto alive = [&] {
    return removals_ == dispatchRemovals_ || (Registered(self, selfId) && Registered(other, otherId));
  };
  // An earlier callback may have removed either collider, so this comes before the first read
  // through self or other.
  if (!alive()) return;
  Rigidbody* selfBody = self->state_->body;
  Rigidbody* otherBody = other->state_->body;

  if (!e.trigger) {
    Collision& col = scratch_;
    col.collider = other;
    col.rigidbody = otherBody;
    col.gameObject = &other->gameObject();
    col.transform = otherBody ? &otherBody->transform() : &other->transform();
    col.contacts.clear();
    col.impulse = Vec3(0);
    // An Exit has count 0 and so leaves contacts empty and the impulse zero.
    for (int k = e.first; k < e.first + e.count; ++k) {
      const PointData& p = points_[k];
      ContactPoint cp;
      cp.point = (p.onA + p.onB) * 0.5f;
      // The stored normal points towards a, so each side sees it pointing towards itself. For a
      // box (a) on a floor (b) with normal (0,1,0) and impulse 3, the box gets (0,3,0) and the
      // floor (0,-3,0).
      cp.normal = sideA ? p.normal : -p.normal;
      cp.separation = p.separation;
      cp.thisCollider = self;
      cp.otherCollider = other;
      col.impulse += cp.normal * p.impulse;
      col.contacts.push_back(cp);
    }
    // Velocities from before the step, as the solver has since changed the approach speed. A box
    // falling at 5 onto a static collider gets 0 - (0,-5,0) = (0,5,0).
    auto velocity = [](Rigidbody* r) { return r ? r->state_->preStepVelocity : Vec3(0); };
    col.relativeVelocity = velocity(otherBody) - velocity(selfBody);
  }

  GameObject* receivers[2] = {&self->gameObject(), selfBody ? &selfBody->gameObject() : nullptr};
  // A body on the collider's own object would otherwise receive the callback twice.
  if (receivers[1] == receivers[0]) receivers[1] = nullptr;
  const TypeInfo& behaviourType = Behaviour::StaticType();
  for (GameObject* go : receivers) {
    if (!go) continue;
    // Goes by index and fetches the list and its size anew each round, because a callback may add
    // or remove components and invalidate iterators.
    for (size_t i = 0;; ++i) {
      // A callback may have taken this side or the other out of the world (and freed it).
      if (!alive()) return;
      const auto& comps = go->components();
      if (i >= comps.size()) break;
      Component* comp = comps[i].get();
      // Every type reports a registered type it derives from, so IsA is exact and cheaper than dynamic_cast.
      if (!comp->GetType().IsA(behaviourType) || comp->IsDestroying()) continue;
      auto* b = static_cast<Behaviour*>(comp);
      const TypeInfo& type = comp->GetType();  // the callback may destroy b: the label reads only its type
      Guarded(
          [&] {
            static constexpr const char* kNames[2][3] = {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
                                                         {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}};
            int k = e.kind == EventKind::Enter ? 0 : e.kind == EventKind::Stay ? 1 : 2;
            return std::string(kNames[e.trigger ? 1 : 0][k]) + " of " + type.name;
          },
          [&] {
            if (e.trigger) {
              if (e.kind == EventKind::Enter)
                b->OnTriggerEnter(*other);
              else if (e.kind == EventKind::Stay)
                b->OnTriggerStay(*other);
              else
                b->OnTriggerExit(*other);
            } else {
              if (e.kind == EventKind::Enter)
                b->OnCollisionEnter(scratch_);
              else if (e.kind == EventKind::Stay)
                b->OnCollisionStay(scratch_);
              else
                b->OnCollisionExit(scratch_);
            }
          });
    }
  }
}

}  // namespace engine
