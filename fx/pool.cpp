/*
 * Parks and hands out instances per template, through a map of free lists and one sorted list of
 * parked ids. New instances reach their list through Return, just like used ones, so parking has a
 * single path. Get takes from the head of a list and Return appends at its end. The id list is
 * updated by both, and it is what lets Return spot an object that is already parked.
 */
#include "fx/pool.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"

namespace {
// Drops the taken entries before a free list's head (a template, as the list's type is the pool's own).
template <class FreeList>
void DropTaken(FreeList& list) {
  list.items.erase(list.items.begin(), list.items.begin() + static_cast<std::ptrdiff_t>(list.head));
  list.head = 0;
}
}  // namespace

void SimplePoolObject::ReturnToPool() { Pool::Instance()->Return(this); }

Pool::FreeList& Pool::Register(engine::GameObject& templateObject) {
  // An entry that exists is left as it is. Map nodes do not move, so the returned reference stays
  // good while Create and Return look things up in the same map.
  auto [it, added] = _pool.try_emplace(templateObject.GetInstanceID());
  if (added) it->second.templateObject = &templateObject;
  return it->second;
}

Pool::FreeList* Pool::Find(const engine::GameObject* templateObject) {
  if (!templateObject) return nullptr;
  auto it = _pool.find(templateObject->GetInstanceID());
  return it == _pool.end() ? nullptr : &it->second;
}

const Pool::FreeList* Pool::Find(const engine::GameObject* templateObject) const {
  return const_cast<Pool*>(this)->Find(templateObject);
}

bool Pool::IsRegistered(const engine::GameObject* templateObject) const { return Find(templateObject) != nullptr; }

int Pool::FreeCount(const engine::GameObject* templateObject) const {
  const FreeList* list = Find(templateObject);
  if (!list) return 0;
  int n = 0;
  // Entries whose object was destroyed while parked are not counted.
  for (size_t i = list->head; i < list->items.size(); ++i) n += list->items[i] ? 1 : 0;
  return n;
}

void Pool::Create(FreeList& list) {
  engine::GameObject* source = list.templateObject.Get();
  if (!source) throw std::runtime_error("Pool: the template of a pooled object has been destroyed");
  engine::GameObject* instance = engine::Object::Instantiate(*source);
  IPoolObject* pooled = instance->GetComponent<IPoolObject>();
  if (!pooled) pooled = instance->AddComponent<SimplePoolObject>();
  // The template must be set before Return, which finds the free list through it.
  pooled->SetTemplate(source);
  Return(pooled);
}

void Pool::InitPoolItem(engine::GameObject* templateObject, int count) {
  if (!templateObject) throw std::invalid_argument("Pool.InitPoolItem: no template given");
  FreeList& list = Register(*templateObject);
  for (int i = 0; i < count; ++i) Create(list);
}

void Pool::Return(IPoolObject* obj) {
  if (!obj) return;
  FreeList* list = Find(obj->Template());
  if (!list) return;
  engine::Transform& t = obj->transform();
  engine::GameObject& go = t.gameObject();
  if (go.IsDestroying()) return;
  const int id = go.GetInstanceID();
  auto at = std::lower_bound(_free.begin(), _free.end(), id);
  if (at != _free.end() && *at == id) {
    engine::Log::Warning(engine::text::Format("Pool: {0} was returned while already in the pool; ignored", go.Name()));
    return;
  }
  t.SetParent(&transform(), true);
  go.SetActive(false);
  // Full room with taken entries at the front: drop those rather than grow the list.
  if (list->head > 0 && list->items.size() == list->items.capacity()) DropTaken(*list);
  list->items.emplace_back(obj);
  // Searched again, because the earlier position would be stale if the change of parent or active
  // state led to another park or take.
  _free.insert(std::lower_bound(_free.begin(), _free.end(), id), id);
}

engine::GameObject* Pool::Get(engine::GameObject* templateObject) {
  if (!templateObject) throw std::invalid_argument("Pool.Get: no template given");
  FreeList& list = Register(*templateObject);
  for (;;) {
    if (list.head == list.items.size()) {
      // With the taken entries gone, head is 0 and the new instance becomes entry 0.
      DropTaken(list);
      Create(list);
      if (list.items.empty()) throw std::runtime_error("Pool: a new instance did not reach its free list");
    } else if (list.head >= 32 && list.head * 2 >= list.items.size()) {
      // Reached when at least 32 entries are taken and no more are left than taken. With head at
      // 32 of 64, 32 are dropped and 32 move up, so the cost of moving stays in step with the
      // number of takes.
      DropTaken(list);
    }
    IPoolObject* pooled = list.items[list.head++].Get();
    // An instance destroyed by someone else while it was parked is skipped.
    if (!pooled) continue;
    engine::GameObject& go = pooled->transform().gameObject();
    // The id must leave the list before the hand-out, or the user's later Return would be refused
    // as a double.
    if (auto at = std::lower_bound(_free.begin(), _free.end(), go.GetInstanceID());
        at != _free.end() && *at == go.GetInstanceID())
      _free.erase(at);
    if (go.IsDestroying()) continue;
    go.SetActive(true);
    return &go;
  }
}

engine::GameObject* Pool::Get(engine::GameObject* templateObject, engine::Transform* parent) {
  engine::GameObject* go = Get(templateObject);
  // The object was already activated under the pool, so activation comes before this move.
  go->transform().SetParent(parent, true);
  return go;
}

engine::GameObject* Pool::Get(engine::GameObject* templateObject, engine::Transform* parent, engine::Vec3 position,
                              engine::Quat rotation) {
  engine::GameObject* go = Get(templateObject, parent);
  go->transform().SetPositionAndRotation(position, rotation);
  return go;
}
