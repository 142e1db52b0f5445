#pragma once
// The object pool: inactive copies of templates, handed out first in, first out, so that short-lived scene objects
// (effects, drops, projectiles, flyers, chunks) are reused instead of created and destroyed. The template object is
// the key: two templates never share instances. Free instances are inactive children of the pool; instances in use
// belong to their user, and the pool keeps no record of them. Nothing is destroyed by the pool.
#include <deque>
#include <map>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "foundation/singleton.hpp"

// Every pooled component. Implementers clean up first (stop particles, detach, reset) and then hand themselves to
// Pool::Return, directly or from a routine of their own.
class IPoolObject {
 public:
  virtual ~IPoolObject() = default;
  // The template this instance was made from.
  virtual engine::GameObject* Template() const = 0;
  // Set once by the pool when it makes the instance.
  virtual void SetTemplate(engine::GameObject* value) = 0;
  virtual engine::Transform& transform() const = 0;
  virtual void ReturnToPool() = 0;
};

namespace Zolt {
// Implements the template bookkeeping of IPoolObject (or of an interface extending it) on a component base.
template <class Base, class Interface = IPoolObject>
class PoolObject : public Base, public Interface {
 public:
  engine::GameObject* Template() const override { return _template.Get(); }
  void SetTemplate(engine::GameObject* value) override { _template = value; }
  engine::Transform& transform() const override { return Base::transform(); }

 private:
  engine::Ref<engine::GameObject> _template;
};
}  // namespace Zolt

// Put on instances of templates that carry no pooled component of their own.
class SimplePoolObject : public Zolt::PoolObject<engine::Component> {
  ENGINE_TYPE(SimplePoolObject, Zolt::PoolObject<engine::Component>, "SimplePoolObject")
 public:
  void ReturnToPool() override;
};

class Pool : public Zolt::Singleton<Pool> {
  ENGINE_TYPE(Pool, Zolt::Singleton<Pool>, "Pool")
 public:
  // Registers the template (count 0 only registers) and parks count new instances in its free list.
  void InitPoolItem(engine::GameObject* templateObject, int count);
  // Parks an instance of a registered template: under the pool, world pose kept, inactive, at the end of its list.
  // An instance of an unregistered template is left alone; one that is already free is refused with a warning,
  // since handing it out twice would give two users the same object.
  void Return(IPoolObject* obj);
  // The oldest free instance, activated; it stays under the pool at the pose it was returned with. A template that
  // has no free instance gets one new one.
  engine::GameObject* Get(engine::GameObject* templateObject);
  // The same, then moved under parent with its world pose kept (a null parent: the scene root).
  engine::GameObject* Get(engine::GameObject* templateObject, engine::Transform* parent);
  // The same, then placed at a world position and rotation.
  engine::GameObject* Get(engine::GameObject* templateObject, engine::Transform* parent, engine::Vec3 position,
                          engine::Quat rotation);

  bool IsRegistered(const engine::GameObject* templateObject) const;
  // Free instances of the template (0 for an unregistered one).
  int FreeCount(const engine::GameObject* templateObject) const;

 protected:
  void Setup() override {}

 private:
  struct FreeList {
    engine::Ref<engine::GameObject> templateObject;
    // Oldest first from head on; the taken ones before head are dropped now and then, so the list keeps its room.
    std::vector<engine::Ref<IPoolObject>> items;
    size_t head = 0;
  };
  FreeList& Register(engine::GameObject& templateObject);
  FreeList* Find(const engine::GameObject* templateObject);
  const FreeList* Find(const engine::GameObject* templateObject) const;
  void Create(FreeList& list);

  // Keyed by the template's instance id: ids are never reused, so a destroyed template can never alias a new one.
  std::map<int, FreeList> _pool;
  // Instance ids of the objects parked in the lists, ascending: effects come and go many times a second, and a
  // sorted list takes them without a node each.
  std::vector<int> _free;
};
