/*
 * Builds the object tree and keeps its poses. A game object owns its components, while transforms
 * link parent and child by plain pointers and cache their world matrix. Setters write local values
 * and mark the subtree dirty; the next read rebuilds from the nearest clean ancestor down.
 * Creating and reparenting keep the child lists, the scenes' root lists and the active state in
 * step, then let Lifecycle send the callbacks. Name and tag searches walk the loaded scenes in
 * pre-order, and behaviours pass routine and timer work to lists held by the engine.
 */
#include "engine/core/gameobject.hpp"

#include "engine/core/time.hpp"
#include "engine/scene/scene.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"
#include "engine_internal.hpp"
#include "pose_epoch.hpp"

namespace engine {

// ---------------------------------------------------------------- Component

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::Name() const { return gameObject_ ? gameObject_->Name() : name_; }
void Component::SetName(std::string name) {
  if (gameObject_)
    gameObject_->SetName(std::move(name));
  else
    name_ = std::move(name);
}
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }
void Component::SendMessage(std::string_view method, MessageArg arg, bool requireReceiver) const {
  gameObject_->SendMessage(method, std::move(arg), requireReceiver);
}

// Compares the state the component should have with the one it was last told about, so OnEnable
// and OnDisable go out only on a change and repeated calls do nothing. Templates get neither.
void Component::RefreshEnabledState() {
  if (!gameObject_ || gameObject_->isTemplate_) return;
  // awakened_ is part of the test, so OnEnable can't come before Awake has been entered.
  // destroying_ forces the result to false, which lets a dying component still get its OnDisable.
  bool should = !destroying_ && awakened_ && gameObject_->activeInHierarchy_ && SelfEnabled();
  if (should && !enabledNotified_)
    Lifecycle::NotifyEnable(*this);
  else if (!should && enabledNotified_)
    Lifecycle::NotifyDisable(*this);
}

// ---------------------------------------------------------------- Behaviour

Behaviour::~Behaviour() {
  // Deleted with routines still listed (outright, or after the destruction pass): a queued resume does not read
  // the host's life, so its routines are sent down the path that does.
  if (routines_.empty()) return;
  // The behaviour can outlive the engine, hence the lookup that may return null.
  if (Engine* engine = Engine::CurrentOrNull()) engine->Routines().HostLeaving(*this);
}

void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  RefreshEnabledState();
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject().activeInHierarchy() && !IsDestroying();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return StartRoutine(std::move(routine), nullptr); }

// Returns an empty handle when the routine is invalid or the host is inactive or dying. enabled_
// is not tested: a disabled behaviour on an active object can still start routines.
RoutineHandle Behaviour::StartRoutine(Routine routine, const void* tag) {
  if (!routine.Valid()) return {};
  if (!gameObject_ || !gameObject().activeInHierarchy() || IsDestroying()) {
    Log::Warning(text::Format("Coroutine couldn't be started because the game object '{0}' is inactive!", Name()));
    return {};
  }
  return Engine::Current().Routines().Start(*this, std::move(routine), tag);
}

// A handle that belongs to another host is ignored, so one behaviour can't stop another's routine
// by mistake.
void Behaviour::StopRoutine(RoutineHandle handle) {
  if (handle.State() && handle.State()->host == this) Engine::Current().Routines().Stop(handle.State());
}

void Behaviour::StopAllRoutines() {
  auto list = routines_;  // Stop edits routines_
  for (auto& s : list) Engine::Current().Routines().Stop(s);
}

// Tags are compared as pointers, not by what they point to, so the caller must pass the same
// address it started the routine with.
void Behaviour::StopRoutinesTagged(const void* tag) {
  auto list = routines_;
  for (auto& s : list)
    if (s->tag == tag) Engine::Current().Routines().Stop(s);
}

// Finished or stopping routines can still be listed, so the size of routines_ would count too
// many.
size_t Behaviour::RunningRoutineCount() const {
  size_t n = 0;
  for (auto& s : routines_) n += !s->done && !s->stopRequested;
  return n;
}

// A negative rate marks a timer that does not repeat.
void Behaviour::Invoke(std::string_view method, float delay) { InvokeRepeating(method, delay, -1); }

// The name is looked up now, so a misspelt method is logged at the call and no timer is queued.
// Any negative rate is stored as -1, while a rate of 0 stays 0.
void Behaviour::InvokeRepeating(std::string_view method, float firstDelay, float rate) {
  auto& impl = Engine::Current().impl();
  if (!Methods().Find(method)) {
    Log::Error(text::Format("Trying to Invoke method: {0}.{1} couldn't be called.", GetType().ShortName(), method));
    return;
  }
  // The life token lets later readers tell that the target has died without touching it. A
  // negative delay counts as 0: at time 10, a delay of 2 is due at 12 and a delay of -3 at 10. The
  // rising sequence number tells apart timers with the same due time.
  impl.invokes.push_back({this, LifeToken(), std::string(method), Time::timeAsDouble + std::max(0.0f, firstDelay),
                          rate < 0 ? -1.0 : static_cast<double>(rate), ++impl.invokeSeq});
}

// An empty name cancels every timer of this behaviour.
void Behaviour::CancelInvoke(std::string_view method) {
  auto& impl = Engine::Current().impl();
  std::erase_if(impl.invokes, [&](const Engine::Impl::InvokeTimer& t) {
    return t.target == this && (method.empty() || t.method == method);
  });
}

// An empty name asks whether any timer is pending. Timers of other behaviours don't count, even
// for the same method name.
bool Behaviour::IsInvoking(std::string_view method) const {
  auto& impl = Engine::Current().impl();
  for (auto& t : impl.invokes)
    if (t.target == this && t.life->alive && (method.empty() || t.method == method)) return true;
  return false;
}

// ---------------------------------------------------------------- Transform

namespace {
// The last inverse world matrix made: siblings placed one after another under one parent ask for the same one.
// Made from a clean transform, whose every later change (its own or a parent's) bumps its version.
struct InverseMemo {
  const Transform* of = nullptr;
  uint64_t version = 0;
  Mat4 inverse{1};
};
// One slot serves all transforms, so it pays off only for runs of calls on the same one: asking
// for A, B, A in turn inverts three times.
InverseMemo inverseMemo;
}  // namespace

Transform::~Transform() {
  // Without this, a new transform built at the same address with the same version would be handed
  // the old inverse.
  if (inverseMemo.of == this) inverseMemo.of = nullptr;
}

// Relies on one invariant: below a dirty transform everything is dirty too, because reading a
// child's matrix cleans its ancestors first. The walk can therefore stop at a dirty transform,
// which makes repeated moves between reads cheap. In that case OnTransformChanged is not called
// again either.
void Transform::MarkDirty() {
  ++detail::poseEpoch;
  if (dirty_) {
    // The version still moves, so code that remembers poseVersion sees every change, even with no
    // read in between.
    ++version_;
    return;
  }
  dirty_ = true;
  ++version_;
  for (auto* c : children_) c->MarkDirty();
  OnTransformChanged();
}

uint64_t Transform::poseVersion() const { return version_; }

// Recurses up to the first clean ancestor, then multiplies on the way down. With no rotation and
// unit scale, a child at local (1,0,0) under a root at (5,0,0) lands at (6,0,0). The reference
// points at the cache, so a read after a later move changes what it shows.
const Mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

// Returned by value because the next call on another transform overwrites the shared slot.
Mat4 Transform::worldToLocalMatrix() const {
  const Mat4& world = localToWorldMatrix();
  if (inverseMemo.of != this || inverseMemo.version != version_) inverseMemo = {this, version_, glm::inverse(world)};
  return inverseMemo.inverse;
}

Vec3 Transform::position() const {
  const Mat4& m = localToWorldMatrix();
  // The fourth column of the matrix holds the translation.
  return Vec3(m[3]);
}

void Transform::SetPosition(Vec3 p) {
  if (parent_)
    SetLocalPosition(parent_->InverseTransformPoint(p));
  else
    SetLocalPosition(p);
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkDirty();
}

// Multiplies the local rotations up the chain instead of taking the matrix apart, so scale can't
// distort the result.
Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

// Removes the parent's world rotation from the left. With both turns about the same axis, a world
// angle of 120 degrees under a parent at 90 is stored as 30.
void Transform::SetRotation(Quat q) {
  if (parent_)
    SetLocalRotation(glm::normalize(math::Inverse(parent_->rotation()) * q));
  else
    SetLocalRotation(q);
}

void Transform::SetLocalRotation(Quat q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

Vec3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }
void Transform::SetEulerAngles(Vec3 e) { SetRotation(math::Euler(e)); }
Vec3 Transform::localEulerAngles() const { return math::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(Vec3 e) { SetLocalRotation(math::Euler(e)); }

void Transform::SetLocalScale(Vec3 s) {
  // Moves only when the value differs, unlike the pose epoch, which moves on every set.
  // Reparenting bumps it as well, since lossyScale depends on the chain of parents.
  if (s != localScale_) ++detail::scaleEpoch;
  localScale_ = s;
  MarkDirty();
}

// Multiplies the scales axis by axis and ignores rotation, so under a rotated parent with uneven
// scale it is only an approximation. A scale of 2 under a parent of 3 gives 6.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

// Writes both fields before a single MarkDirty, where two setters would walk the subtree
// separately.
void Transform::SetLocalPositionAndRotation(Vec3 p, Quat q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) throw std::out_of_range("Transform child out of bounds");
  return children_[i];
}

// Follows the path one name at a time: "Arm/Hand" looks for a child Arm, then for Hand below it.
// The first sibling with a matching name is taken and there is no backtracking, so a second Arm is
// not tried when the first has no Hand. Inactive children match too, and an empty path returns
// this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (auto* c : cur->children_)
      if (c->Name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself. SetParent depends on that to refuse making a transform
// its own parent.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

// Roots have no parent list, so their index comes from the scene's root list. An object that is in
// no such list gets 0.
int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto& v = parent_->children_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
  }
  if (auto* sd = Engine::Current().Scenes().Get(gameObject().sceneHandle())) {
    auto& r = sd->roots;
    auto it = std::find(r.begin(), r.end(), &gameObject());
    return it == r.end() ? 0 : static_cast<int>(it - r.begin());
  }
  return 0;
}

// The index is the place in the list after the item has been taken out. Moving A to 1 in A, B, C
// first leaves B, C and then gives B, A, C. Out of range values are clamped to the ends.
void Transform::SetSiblingIndex(int index) {
  auto move = [index](auto& v, auto* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it == v.end()) return;
    v.erase(it);
    int i = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + i, item);
  };
  if (parent_) {
    move(parent_->children_, this);
    // Sibling order does not affect poses, so nothing is marked dirty; the parent is only told
    // that its children changed.
    parent_->OnTransformChanged();
  } else if (auto* sd = Engine::Current().Scenes().Get(gameObject().sceneHandle())) {
    move(sd->roots, &gameObject());
  }
}

// Any index past the end would do, since SetSiblingIndex clamps it.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

void Transform::DetachChildren() {
  // SetParent erases from children_, which would upset a loop over the member itself.
  auto copy = children_;
  for (auto* c : copy) c->SetParent(nullptr, true);
}

// Moves the object between parents, or to and from the scene's root list. With worldPositionStays
// the local values are recomputed to hold the world pose; without it they are kept, so the object
// usually jumps.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("Cannot make a transform a child of its own descendant");
    return;
  }
  // The world pose has to be read before the links change, because it is computed through the old
  // parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  GameObject& go = gameObject();
  if (parent_) {
    std::erase(parent_->children_, this);
    parent_->OnTransformChanged();
  } else if (!go.isTemplate_) {
    // Templates are not kept in a scene's root list, so there is nothing to remove for them.
    Engine::Current().Scenes().RemoveRoot(&go);
  }
  parent_ = newParent;
  ++detail::scaleEpoch;
  if (newParent) {
    newParent->children_.push_back(this);
    newParent->OnTransformChanged();
    // a child lives in its parent's scene
    std::function<void(Transform&)> setScene = [&](Transform& t) {
      // Each object stores its own scene handle, so the whole subtree has to be updated.
      t.gameObject().sceneHandle_ = newParent->gameObject().sceneHandle_;
      for (auto* c : t.children_) setScene(*c);
    };
    setScene(*this);
  } else if (!go.isTemplate_) {
    int handle = go.sceneHandle_;
    // When the stored scene can't be found, the object becomes a root of the active scene.
    if (!Engine::Current().Scenes().Get(handle)) handle = Engine::Current().Scenes().Active();
    Engine::Current().Scenes().AddRoot(&go, handle);
  }
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = glm::normalize(math::Inverse(parent_->rotation()) * wr);
      Vec3 ps = parent_->lossyScale();
      // Divides out the new parent's scale: a world scale of 6 under a parent of 3 becomes 2. A
      // parent axis of 0 gives 0 instead of a division by zero.
      localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  // Comes after the links and local fields are final, so the next read combines the new values
  // with the new parent.
  MarkDirty();
  // Done last because it can run user callbacks, which then see the finished pose and links. A
  // root is treated as having an active parent.
  if (!go.isTemplate_) Lifecycle::SetActiveInHierarchy(go, parent_ ? parent_->gameObject().activeInHierarchy_ : true);
}

// The axes are fixed as +Z forward, +X right and +Y up.
Vec3 Transform::forward() const { return math::Rotate(rotation(), Vec3(0, 0, 1)); }
Vec3 Transform::right() const { return math::Rotate(rotation(), Vec3(1, 0, 0)); }
Vec3 Transform::up() const { return math::Rotate(rotation(), Vec3(0, 1, 0)); }
void Transform::SetForward(Vec3 f) { SetRotation(math::LookRotation(f, Vec3(0, 1, 0))); }
// Only one axis is given, so the turn about that axis is whatever FromToRotation yields.
void Transform::SetUp(Vec3 u) { SetRotation(math::FromToRotation(Vec3(0, 1, 0), u)); }
void Transform::SetRight(Vec3 r) { SetRotation(math::FromToRotation(Vec3(1, 0, 0), r)); }

Vec3 Transform::TransformPoint(Vec3 p) const { return math::MultiplyPoint3x4(localToWorldMatrix(), p); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return math::MultiplyPoint3x4(worldToLocalMatrix(), p); }
// Directions use the rotation alone and keep their length; the point and vector versions go
// through the matrix and pick up scale.
Vec3 Transform::TransformDirection(Vec3 d) const { return math::Rotate(rotation(), d); }
Vec3 Transform::InverseTransformDirection(Vec3 d) const { return math::Rotate(math::Inverse(rotation()), d); }
Vec3 Transform::TransformVector(Vec3 v) const { return math::MultiplyVector(localToWorldMatrix(), v); }
Vec3 Transform::InverseTransformVector(Vec3 v) const { return math::MultiplyVector(worldToLocalMatrix(), v); }

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 d = target - position();
  // A target at the transform's own position gives no direction to look in, so the rotation is
  // left alone.
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, worldUp));
}

// The side of the product picks the axes: multiplying on the right turns about the object's own
// axes, on the left about the world's.
void Transform::Rotate(Vec3 euler, Space space) {
  Quat q = math::Euler(euler);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * math::AngleAxis(degrees, axis));
  else
    SetRotation(math::AngleAxis(degrees, axis) * rotation());
}

// Swings the offset from the point and turns the object by the same rotation, so it keeps the same
// side toward the point. Half a turn about Y around (2,0,0) takes (3,0,0) to (1,0,0).
void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = math::AngleAxis(degrees, axis);
  Vec3 p = position();
  SetPosition(point + math::Rotate(q, p - point));
  SetRotation(q * rotation());
}

void Transform::Translate(Vec3 d, Space space) {
  // Moves along the object's own axes but in world units, since TransformDirection leaves out
  // scale.
  if (space == Space::Self)
    SetPosition(position() + TransformDirection(d));
  else
    SetPosition(position() + d);
}

void Transform::WriteFields(json& out, WriteContext& ctx) const {
  WriteField(out, "p", localPosition_, ctx);
  WriteField(out, "q", localRotation_, ctx);
  WriteField(out, "s", localScale_, ctx);
}

// Accepts Euler angles under "r" as well as the quaternion "q" that WriteFields produces. "q" is
// read second, so it wins when both are present.
void Transform::ReadFields(const json& in, ReadContext& ctx) {
  ReadField(in, "p", localPosition_, ctx);
  if (in.contains("r")) {
    Vec3 e{0};
    ReadField(in, "r", e, ctx);
    localRotation_ = math::Euler(e);
  }
  ReadField(in, "q", localRotation_, ctx);
  ReadField(in, "s", localScale_, ctx);
  // The fields were written directly and not through the setters, so both change signals must be
  // raised by hand.
  ++detail::scaleEpoch;
  MarkDirty();
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return CreateWithTransform(std::move(name), "", parent);
}

// Makes the object with the named transform type, or with a plain Transform when the name is
// empty, unknown or not a transform. The engine takes ownership; the caller gets a plain pointer.
GameObject* GameObject::CreateWithTransform(std::string name, std::string_view transformType, Transform* parent) {
  auto& engine = Engine::Current();
  auto owned = std::make_unique<GameObject>();
  GameObject* go = owned.get();
  go->name_ = std::move(name);
  std::unique_ptr<Component> t;
  if (!transformType.empty()) {
    auto made = engine.Types().Create(transformType);
    // Ownership is released only once the cast has succeeded; otherwise made still holds the
    // object and frees it.
    if (made && dynamic_cast<Transform*>(made.get())) t.reset(static_cast<Component*>(made.release()));
  }
  if (!t) t = std::make_unique<Transform>();
  go->transform_ = static_cast<Transform*>(t.get());
  t->gameObject_ = go;
  // The transform goes in first, so it is component 0 of a new object.
  go->components_.push_back(std::move(t));
  engine.impl().Adopt(std::move(owned));
  if (parent) {
    go->sceneHandle_ = parent->gameObject().sceneHandle_;
    go->isTemplate_ = parent->gameObject().isTemplate_;
    // Linked by hand instead of through SetParent: there is no old parent or root entry to leave,
    // and the local pose should stay as built.
    go->transform_->parent_ = parent;
    ++detail::scaleEpoch;
    parent->children_.push_back(go->transform_);
    parent->OnTransformChanged();
    // Children of a template become templates and are never active, so they get no Awake here.
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy_ && !go->isTemplate_;
  } else {
    engine.Scenes().AddRoot(go, engine.Scenes().Active());
  }
  go->transform_->MarkDirty();
  // a child made under a dying parent dies with it
  if (parent && parent->gameObject().IsDestroying()) Lifecycle::MarkDestroying(go);
  // Skipped in effect for a child born dying, since CallAwake returns early once the object's
  // transform is marked.
  if (!go->isTemplate_ && go->activeInHierarchy_) Lifecycle::CallAwake(*go->transform_);
  return go;
}

Scene GameObject::scene() const { return Scene{sceneHandle_}; }

// Takes ownership of the component and wakes it if the object is active. On an inactive object it
// stays asleep until SetActiveInHierarchy wakes it.
Component* GameObject::Attach(std::unique_ptr<Component> c, bool runLifecycle) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  // Added to an object on its way out (its OnDisable, say): it goes with the object and gets no callbacks.
  if (IsDestroying()) {
    Lifecycle::MarkDestroying(raw);
    return raw;
  }
  if (runLifecycle && !isTemplate_ && activeInHierarchy_) {
    Lifecycle::CallAwake(*raw);
    raw->RefreshEnabledState();
  }
  return raw;
}

// Returns null when the type is unknown or is not a component; in the second case made frees the
// object.
Component* GameObject::AddComponent(std::string_view typeName) {
  auto made = Engine::Current().Types().Create(typeName);
  auto* comp = dynamic_cast<Component*>(made.get());
  if (!comp) return nullptr;
  made.release();
  return Attach(std::unique_ptr<Component>(comp), true);
}

// activeSelf_ is the object's own switch; whether it is really active also depends on its
// ancestors. Turning on a child of an inactive parent therefore only stores the flag, and the
// callbacks wait for the parent.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (isTemplate_) return;
  bool parentActive = transform_->parent() ? transform_->parent()->gameObject().activeInHierarchy_ : true;
  Lifecycle::SetActiveInHierarchy(*this, parentActive);
}

namespace detail {
// Returning false means stop everything, and each level passes it up. An inactive object returns
// true, which skips its subtree but lets the walk go on to its siblings.
bool PreOrder(const Transform& t, bool includeInactive, const std::function<bool(GameObject&)>& visit) {
  GameObject& go = t.gameObject();
  if (!includeInactive && !go.activeInHierarchy()) return true;
  if (!visit(go)) return false;
  // The size is read again at each step, because visit may add or remove children.
  for (size_t i = 0; i < t.children().size(); ++i)
    if (!PreOrder(*t.children()[i], includeInactive, visit)) return false;
  return true;
}
}  // namespace detail

namespace detail {
void WalkLoadedScenes(bool includeInactive, const std::function<bool(GameObject&)>& visit) {
  for (auto* sd : Engine::Current().Scenes().LoadedInFindOrder()) {
    // Copied so that a visit which changes the scene's root list can't upset the loop.
    auto roots = sd->roots;
    for (auto* r : roots)
      if (!detail::PreOrder(r->transform(), includeInactive, visit)) return;
  }
}
}  // namespace detail

namespace {
// Pre-order walk over every loaded scene; visit returns false to stop.
bool WalkScenes(bool includeInactive, const std::function<bool(GameObject&)>& visit) {
  for (auto* sd : Engine::Current().Scenes().LoadedInFindOrder()) {
    auto roots = sd->roots;
    for (auto* r : roots)
      if (!detail::PreOrder(r->transform(), includeInactive, visit)) return false;
  }
  return true;
}
}  // namespace

// Finds active objects only. A plain name matches at any depth. A path is split at its first
// slash, so "/UI/Menu" looks for a root called UI and then for Menu below it; without the leading
// slash, UI may sit anywhere.
GameObject* GameObject::Find(std::string_view nameOrPath) {
  GameObject* found = nullptr;
  bool path = nameOrPath.find('/') != std::string_view::npos;
  if (!path) {
    WalkScenes(false, [&](GameObject& go) {
      if (go.Name() == nameOrPath && !go.IsDestroying()) {
        found = &go;
        return false;
      }
      return true;
    });
    return found;
  }
  std::string_view p = nameOrPath;
  bool rooted = p.front() == '/';
  if (rooted) p.remove_prefix(1);
  auto slash = p.find('/');
  std::string_view first = p.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
  WalkScenes(false, [&](GameObject& go) {
    // Returning true on a miss keeps the search going, so a later object with the same first name
    // still gets its turn.
    if (go.Name() != first || (rooted && go.transform().parent())) return true;
    Transform* t = rest.empty() ? &go.transform() : go.transform().Find(rest);
    // Transform::Find also matches inactive children, so the object at the end of the path is
    // tested again.
    if (t && t->gameObject().activeInHierarchy()) {
      found = &t->gameObject();
      return false;
    }
    return true;
  });
  return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  WalkScenes(false, [&](GameObject& go) {
    if (go.tag_ == tag && !go.IsDestroying()) {
      found = &go;
      return false;
    }
    return true;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  WalkScenes(false, [&](GameObject& go) {
    if (go.tag_ == tag && !go.IsDestroying()) out.push_back(&go);
    return true;
  });
  return out;
}

// Calls the method on every component that has it, enabled or not, and logs an error when none
// does and a receiver is required.
void GameObject::SendMessage(std::string_view method, MessageArg arg, bool requireReceiver) {
  bool any = false;
  std::vector<Component*> comps;
  // The list is taken before any call, so a component added by a handler does not get this message
  // and can't disturb the loop.
  for (auto& c : components_) comps.push_back(c.get());
  for (auto* c : comps) {
    if (auto fn = c->Methods().Find(method)) {
      any = true;
      fn(c, arg);
    }
  }
  if (!any && requireReceiver) Log::Error(text::Format("SendMessage {0} has no receiver!", method));
}

// Inactive objects are included. The whole tree is gathered before the first call, so objects
// created by a handler are left out.
void GameObject::BroadcastMessage(std::string_view method, MessageArg arg) {
  std::vector<GameObject*> all;
  detail::PreOrder(*transform_, true, [&](GameObject& go) {
    all.push_back(&go);
    return true;
  });
  for (auto* go : all) go->SendMessage(method, arg, false);
}

namespace detail {
GameObject* GameObjectOf(Serializable* s) {
  if (auto go = dynamic_cast<GameObject*>(s)) return go;
  if (auto c = dynamic_cast<Component*>(s)) return &c->gameObject();
  return nullptr;
}
// Returns the first match in the order the components are stored.
Serializable* FindComponentIf(GameObject* go, bool (*test)(Serializable*)) {
  for (auto& c : go->components())
    if (test(c.get())) return c.get();
  return nullptr;
}
}  // namespace detail

}  // namespace engine
