/*
 * Holds the object tree and its component model: a GameObject owns its components, and Transforms
 * link the objects into a hierarchy through raw parent and child pointers. Behaviour adds the
 * per-frame and physics callbacks, routines and delayed calls, while friends such as Lifecycle,
 * Scheduler and Engine reach the private state they need. The lookup templates at the end scan one
 * object's components with dynamic_cast, so asking for a base class also finds derived components.
 * Searches down the tree run that scan through detail::PreOrder, and searches up follow parent().
 * Components already being destroyed are skipped, and the pointers returned own nothing.
 */
#pragma once
// GameObject, Component, Behaviour and Transform.
// Lifecycle: objects of a scene or copy are all built before any callback; then Awake and OnEnable run per component
// in hierarchy pre-order. Start runs once before the first Update. Destruction is deferred to the next destruction
// pass (end of the fixed step, F13, F16): until then a destroyed object gets no callbacks but tests present.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/messages.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/routine/routine.hpp"

namespace engine {

class Engine;
// Only declared here: GameObject::scene() returns it by value, so code that calls it must include
// the full definition.
struct Scene;
class Collider;
struct Collision;
struct Lifecycle;
struct SceneBuildAccess;

class Component : public Object {
  ENGINE_TYPE(Component, Object, "engine.Component")
 public:
  // gameObject_ is null until the component is attached, and AddComponent<T> constructs T before
  // attaching it. A component's constructor therefore must not call this or the lookups below.
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& Name() const override;
  void SetName(std::string name) override;
  bool CompareTag(std::string_view tag) const;
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  void SendMessage(std::string_view method, MessageArg arg = {}, bool requireReceiver = false) const;
  bool IsAwakened() const { return awakened_; }
  // Whether OnEnable has run without a matching OnDisable.
  bool IsEnabledNotified() const { return enabledNotified_; }

 protected:
  // Access is checked on the static type, so these friends can call the hooks through a Component
  // reference whatever access a subclass gives its overrides.
  friend class Engine;
  friend class GameObject;
  friend struct Lifecycle;
  friend struct SceneBuildAccess;
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The component's own switch (Behaviour::enabled, a collider's or renderer's enabled).
  virtual bool SelfEnabled() const { return true; }
  // Re-evaluates enabled-and-active after a component switch changes.
  void RefreshEnabledState();

 protected:
  GameObject* gameObject_ = nullptr;

 private:
  // These record which callbacks were delivered, not what the switch says: a newly built Behaviour
  // has enabled() true while both are still false.
  bool awakened_ = false;
  bool enabledNotified_ = false;
};

class Behaviour : public Component {
  ENGINE_TYPE(Behaviour, Component, "engine.Behaviour")
 public:
  ~Behaviour() override;
  // Reads just this component's own switch and says nothing about whether its object is active.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool IsStarted() const { return started_; }

  RoutineHandle StartRoutine(Routine routine);
  RoutineHandle StartRoutine(Routine routine, const void* tag);  // tagged, for StopRoutinesTagged
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  void StopRoutinesTagged(const void* tag);
  size_t RunningRoutineCount() const;

  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float firstDelay, float rate);
  void CancelInvoke(std::string_view method = {});
  bool IsInvoking(std::string_view method = {}) const;

  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}
  virtual void OnParticleSystemStopped() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& c) {}
  virtual void OnCollisionStay(const Collision& c) {}
  virtual void OnCollisionExit(const Collision& c) {}

 protected:
  // Lets code that holds a plain Component read this switch through the virtual call; Component
  // itself answers true.
  bool SelfEnabled() const override { return enabled_; }

 private:
  // Friendship is not inherited, so the list in Component gives no access to the private members
  // below.
  friend class Engine;
  friend class Scheduler;
  friend struct Lifecycle;
  friend struct SceneBuildAccess;
  bool enabled_ = true;
  bool started_ = false;
  bool startQueued_ = false;
  // Elements 0, 1 and 2 follow that order. -1 is no valid position and stands for not being in
  // that list.
  int slot_[3] = {-1, -1, -1};  // positions in the update, fixed-update and late-update lists
  uint64_t enableSeq_ = 0;
  // Ownership is shared, so a routine's state can outlive its entry here while something else
  // still holds it.
  std::vector<std::shared_ptr<detail::RoutineState>> routines_;
};

enum class Space { World, Self };

// Stores the pose relative to the parent and keeps the world matrix as a cache derived from it.
// The parent and child links own nothing; they have to be kept in step with each other, since
// searches go up through one and down through the other.
class Transform : public Component {
  ENGINE_TYPE(Transform, Component, "engine.Transform")
 public:
  Transform() = default;
  ~Transform() override;
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 eulerAngles() const;
  void SetEulerAngles(Vec3 e);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(Vec3 e);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  Vec3 lossyScale() const;
  void SetPositionAndRotation(Vec3 p, Quat q);
  void SetLocalPositionAndRotation(Vec3 p, Quat q);

  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  // This is the live list, not a copy. Adding or removing a child invalidates its iterators, so
  // copy the list before a loop that reparents children.
  const std::vector<Transform*>& children() const { return children_; }
  Transform* Find(std::string_view path) const;  // "a/b/c", inactive children too
  bool IsChildOf(const Transform* other) const;  // self counts
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  void DetachChildren();

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  void SetForward(Vec3 f);
  void SetUp(Vec3 u);
  void SetRight(Vec3 r);
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const;
  Vec3 InverseTransformDirection(Vec3 d) const;
  Vec3 TransformVector(Vec3 v) const;
  Vec3 InverseTransformVector(Vec3 v) const;
  void LookAt(Vec3 target, Vec3 worldUp = {0, 1, 0});
  // Aims at where the target is at the time of the call; later moves of the target are not
  // followed.
  void LookAt(const Transform& target, Vec3 worldUp = {0, 1, 0}) { LookAt(target.position(), worldUp); }
  void Rotate(Vec3 euler, Space space = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void Translate(Vec3 d, Space space = Space::Self);
  // Hands out a reference, unlike worldToLocalMatrix(). Copy the matrix to keep a pose across
  // later changes.
  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;

  // Bumped whenever this transform's world pose may have changed (physics and renderers compare it). A parent's
  // change reaches it only once its world matrix has been read since its last bump: read the matrix before
  // keeping the version.
  uint64_t poseVersion() const;

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;

 protected:
  friend class GameObject;
  friend class Engine;
  friend struct Lifecycle;
  friend struct SceneBuildAccess;
  virtual void OnTransformChanged() {}
  void MarkDirty();

 private:
  // The defaults form the identity pose; the quaternion's scalar part comes first.
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // Mutable so that const readers can refresh the cache on demand. dirty_ starts true, so the
  // initial identity matrix is not taken for a computed world pose.
  mutable Mat4 world_{1};
  mutable bool dirty_ = true;
  // Starts at 1, so a reader whose kept version begins at 0 sees a difference at its first
  // comparison.
  uint64_t version_ = 1;
};

// Final, so behaviour is added by attaching components and not by subclassing.
class GameObject final : public Object {
  ENGINE_TYPE(GameObject, Object, "engine.GameObject")
 public:
  // Makes a new root object in the active scene (or under parent, in the parent's scene).
  static GameObject* Create(std::string name = "New Game Object", Transform* parent = nullptr);
  // Same, with a RectTransform (or another Transform subclass registered under typeName).
  static GameObject* CreateWithTransform(std::string name, std::string_view transformType, Transform* parent = nullptr);
  GameObject();
  ~GameObject() override;

  Transform& transform() const { return *transform_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  // Exact, case-sensitive match. An object whose tag was never set matches "Untagged", not an
  // empty string.
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  Scene scene() const;
  int sceneHandle() const { return sceneHandle_; }
  // A template root or child: never placed in a scene, never awakened.
  bool IsTemplate() const { return isTemplate_; }

  template <class T>
  T* AddComponent();
  Component* AddComponent(std::string_view typeName);  // by registry name; nullptr when unknown
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;
  // Includes components that are being destroyed but not yet removed, so check IsDestroying() when
  // walking it. Attaching a component can invalidate iterators, though the components themselves
  // stay where they are.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  static GameObject* Find(std::string_view nameOrPath);  // active objects only, every loaded scene
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  // Calls method on every component that has it, enabled or not.
  void SendMessage(std::string_view method, MessageArg arg = {}, bool requireReceiver = false);
  void BroadcastMessage(std::string_view method, MessageArg arg = {});

 private:
  friend class Engine;
  friend class Component;
  friend class Transform;
  friend class SceneSystem;  // scene membership
  friend struct Lifecycle;
  friend struct SceneBuildAccess;
  // Takes ownership of c. AddComponent<T> passes true for runLifecycle; code that must finish a
  // whole tree before any callback needs false.
  Component* Attach(std::unique_ptr<Component> c, bool runLifecycle);
  Transform* transform_ = nullptr;
  // Order matters: instantiating a component finds its copy by index, so the component at index 2
  // of the original is expected at index 2 of the copied object.
  std::vector<std::unique_ptr<Component>> components_;
  // activeSelf_ is this object's own switch. activeInHierarchy_ is a stored result that also
  // depends on the ancestors and is read without walking up, so a change on a parent has to be
  // carried down to its subtree.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool isTemplate_ = false;
  int layer_ = 0;
  int sceneHandle_ = -1;
  std::string tag_ = "Untagged";
};

// ---- templates ----

namespace detail {
// visit returns false to stop the walk; PreOrder returns false when stopped.
bool PreOrder(const Transform& t, bool includeInactive, const std::function<bool(GameObject&)>& visit);
}  // namespace detail

template <class T>
T* GameObject::AddComponent() {
  // The unique_ptr owns the new component before Attach runs, so an exception there does not leak
  // it. The unchecked static_cast relies on Attach returning the same component it was given.
  return static_cast<T*>(Attach(std::unique_ptr<Component>(new T()), true));
}

// Returns the first match in list order, or nullptr. Skipping dying components matters because
// they stay in the list until the destruction pass: a replacement added in the meantime is found
// instead of the old one. Each call is a linear scan with casts, so keep the result where it is
// needed every frame.
template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->IsDestroying())
      if (auto t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->IsDestroying())
      if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  // Nothing below an inactive object can be active in the hierarchy, so the walk is not even
  // started.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  // The walk goes depth first and stops when the lambda returns false. With children B and D, and
  // C under B, a match in C wins over one in D.
  detail::PreOrder(*transform_, includeInactive, [&](GameObject& go) {
    found = go.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  detail::PreOrder(*transform_, includeInactive, [&](GameObject& go) {
    // Results come grouped by object in walk order, and within one object in component order.
    for (auto* c : go.GetComponents<T>()) out.push_back(c);
    return true;
  });
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  // Starts at this object itself, so its own match wins over any ancestor's. Activity is not
  // checked here, unlike in GetComponentsInParent: a match on an inactive ancestor is returned
  // too.
  for (Transform* t = transform_; t; t = t->parent())
    if (auto c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
  std::vector<T*> out;
  for (Transform* t = transform_; t; t = t->parent()) {
    // Skips the object but keeps climbing, because an inactive object can have active ancestors.
    // With the child switched off and its parent on, the parent's components are still returned.
    if (!includeInactive && !t->gameObject().activeInHierarchy()) continue;
    for (auto* c : t->gameObject().GetComponents<T>()) out.push_back(c);
  }
  return out;
}

// These forward to the owning object, so the calling component takes part in the search and can
// itself be the result when it matches T.
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool inc) const {
  return gameObject_->GetComponentInChildren<T>(inc);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return gameObject_->GetComponentsInChildren<T>(inc);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
