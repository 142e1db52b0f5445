// Awake, enable and disable, Start and deferred destruction.
#include "engine/core/time.hpp"
#include "engine/text/format.hpp"
#include "engine_internal.hpp"
#include "pose_epoch.hpp"

namespace engine {

// The flag is set before the call, so Awake runs at most once even if it leads back here.
void Lifecycle::CallAwake(Component& c) {
  if (c.awakened_ || c.IsDestroying()) return;
  c.awakened_ = true;
  GuardedCallback("Awake", c, [&] { c.Awake(); });
}

// The flag and the registration come before OnEnable, so a component that disables itself inside
// the callback is seen as enabled and gets a matching OnDisable.
void Lifecycle::NotifyEnable(Component& c) {
  c.enabledNotified_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) Engine::Current().impl().RegisterBehaviour(b);
  GuardedCallback("OnEnable", c, [&] { c.OnEnable(); });
}

void Lifecycle::NotifyDisable(Component& c) {
  c.enabledNotified_ = false;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) Engine::Current().impl().UnregisterBehaviour(b);
  GuardedCallback("OnDisable", c, [&] { c.OnDisable(); });
}

// Wakes and enables one component before moving to the next, parents ahead of children. The
// objects are gathered first because callbacks may change the tree.
void Lifecycle::AwakeTree(GameObject& root) {
  std::vector<GameObject*> order;
  detail::PreOrder(root.transform(), false, [&](GameObject& go) {
    order.push_back(&go);
    return true;
  });
  for (auto* go : order) {
    // Callbacks of an earlier object may have destroyed or deactivated this one.
    if (!go->IsAlive() || !go->activeInHierarchy()) continue;
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      CallAwake(*c);
      // Awake may have removed this very component, so the slot is checked for the same pointer
      // before it is used.
      if (i < go->components_.size() && go->components_[i].get() == c) c->RefreshEnabledState();
    }
  }
}

// Combines the parent's state with the object's own switch and passes the result down. If nothing
// changes here, nothing can change below, so the walk stops. When a parent goes off and on again,
// a child with activeSelf_ true follows it, while one with activeSelf_ false stays off.
void Lifecycle::SetActiveInHierarchy(GameObject& go, bool parentActive) {
  bool now = parentActive && go.activeSelf_;
  if (now == go.activeInHierarchy_) return;
  go.activeInHierarchy_ = now;
  if (now) {
    for (size_t i = 0; i < go.components_.size(); ++i) {
      Component* c = go.components_[i].get();
      CallAwake(*c);
      if (i < go.components_.size() && go.components_[i].get() == c) c->RefreshEnabledState();
    }
  } else {
    for (size_t i = 0; i < go.components_.size(); ++i) {
      Component* c = go.components_[i].get();
      c->RefreshEnabledState();
      // Deactivating the object stops its routines; disabling only the behaviour does not come
      // through here and leaves them listed.
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllRoutines();
    }
  }
  auto kids = go.transform_->children_;
  for (auto* k : kids) SetActiveInHierarchy(k->gameObject(), now);
}

// Flags the object, its components and all its descendants, and takes behaviours off the engine's
// lists. Nothing is freed and the life tokens stay alive until DestroyNow, so OnDisable and
// OnDestroy can still run.
void Lifecycle::MarkDestroying(Object* obj) {
  obj->destroying_ = true;
  auto& impl = Engine::Current().impl();
  auto& routines = Engine::Current().Routines();
  if (auto* b = dynamic_cast<Behaviour*>(obj)) {
    impl.UnregisterBehaviour(b);
    routines.HostLeaving(*b);
  }
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    for (auto& c : go->components_) {
      c->destroying_ = true;
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        impl.UnregisterBehaviour(b);
        routines.HostLeaving(*b);
      }
    }
    for (auto* k : go->transform_->children_) MarkDestroying(&k->gameObject());
  }
}
void Lifecycle::StopBehaviourRoutines(Component* c) {
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    auto list = b->routines_;
    for (auto& s : list) Engine::Current().Routines().Stop(s);
  }
}

// Destroys at once, in fixed rounds for a game object: OnDisable across the whole tree, then
// OnDestroy across it, then unlinking, then release. Null and already dead objects are ignored.
void Lifecycle::DestroyNow(Object* obj) {
  auto& engine = Engine::Current();
  auto& impl = engine.impl();
  if (!obj || !obj->IsAlive()) return;
  MarkDestroying(obj);
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    std::vector<GameObject*> all;
    // Callbacks below may add components or children to the dying tree (they are born dying): walk by index and
    // collect the tree again after each round of callbacks.
    auto collect = [&] {
      all.clear();
      detail::PreOrder(go->transform(), true, [&](GameObject& g) {
        all.push_back(&g);
        return true;
      });
    };
    collect();
    for (auto* g : all)
      for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        // Only a component that was told it is enabled gets OnDisable, so the two callbacks stay
        // paired.
        if (c->enabledNotified_) NotifyDisable(*c);
        StopBehaviourRoutines(c);
      }
    collect();
    for (auto* g : all)
      for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        // A component that never woke gets no OnDestroy.
        if (c->awakened_ && !g->isTemplate_) GuardedCallback("OnDestroy", *c, [&] { c->OnDestroy(); });
      }
    // Unlinked only after the callbacks, so OnDestroy can still reach the parent.
    if (Transform* p = go->transform_->parent_) {
      std::erase(p->children_, go->transform_);
      p->OnTransformChanged();
      go->transform_->parent_ = nullptr;
      ++detail::scaleEpoch;
    } else if (!go->isTemplate_) {
      engine.Scenes().RemoveRoot(go);
    }
    collect();
    // Reverse pre-order handles children before their parents. The tokens are cleared before the
    // object leaves the engine's list, so holders see it as dead by then.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      GameObject* g = *it;
      for (auto& c : g->components_) c->life_->alive = false;
      g->life_->alive = false;
      impl.gameObjects.Erase(g);
    }
    return;
  }
  if (auto* c = dynamic_cast<Component*>(obj)) {
    if (dynamic_cast<Transform*>(c) && &c->gameObject().transform() == c) {
      // MarkDestroying has already set the flag; it is put back because the transform lives on.
      c->destroying_ = false;
      Log::Error("Destroying the transform component is not allowed; destroy the game object instead.");
      return;
    }
    if (c->enabledNotified_) NotifyDisable(*c);
    StopBehaviourRoutines(c);
    if (c->awakened_) GuardedCallback("OnDestroy", *c, [&] { c->OnDestroy(); });
    // The token must be cleared first, since the erase below deletes the component.
    c->life_->alive = false;
    auto& comps = c->gameObject().components_;
    std::erase_if(comps, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    return;
  }
  if (auto it = impl.looseObjects.find(obj); it != impl.looseObjects.end()) {
    obj->life_->alive = false;
    impl.looseObjects.erase(it);
    return;
  }
  // Anything that is neither a game object, a component nor a loose object is treated as an asset:
  // it is kept and its flag is put back.
  obj->destroying_ = false;
  Log::Warning(text::Format("Destroying assets is not permitted to avoid data loss: {0}", obj->Name()));
}

// Turns due timers into queued destructions, then empties the queue. A call from inside a callback
// returns at once, and the outer loop picks up whatever was added.
void Lifecycle::RunDestroyPass() {
  auto& impl = Engine::Current().impl();
  if (impl.inDestroyPass) return;
  impl.inDestroyPass = true;
  if (!impl.delayed.empty()) {
    std::vector<Engine::Impl::Delayed> due;
    std::erase_if(impl.delayed, [&](const Engine::Impl::Delayed& d) {
      if (!d.life->alive) return true;
      // The small tolerance absorbs rounding: an object due at 5.0 goes at 4.99999995 instead of
      // waiting another pass.
      if (Time::timeAsDouble + 1e-7 >= d.due) {
        due.push_back(d);
        return true;
      }
      return false;
    });
    for (auto& d : due)
      if (d.life->alive) Object::Destroy(d.obj);
  }
  while (!impl.destroyQueue.empty()) {
    // The queue is moved out because OnDestroy may call Destroy, which would otherwise grow the
    // list being walked.
    auto q = std::move(impl.destroyQueue);
    impl.destroyQueue.clear();
    // An object may have died earlier in this batch, as when both a parent and its child were
    // queued.
    for (auto& [obj, life] : q)
      if (life->alive) DestroyNow(obj);
  }
  impl.CompactLists();
  impl.inDestroyPass = false;
}

// Marks the object now and leaves the rest to RunDestroyPass. With a delay it is not marked, so it
// carries on as normal until the time comes.
void Object::Destroy(Object* obj, float delaySeconds) {
  if (!obj || !obj->life_->alive || detail::RefuseAssetDestroy(obj)) return;
  auto& impl = Engine::Current().impl();
  if (delaySeconds > 0) {
    impl.delayed.push_back({obj, obj->life_, Time::timeAsDouble + delaySeconds});
    return;
  }
  // A marked object is already on its way out, so a second call adds no second entry.
  if (obj->destroying_) return;
  if (auto* c = dynamic_cast<Component*>(obj); c && &c->gameObject().transform() == c) {
    Log::Error("Destroying the transform component is not allowed; destroy the game object instead.");
    return;
  }
  Lifecycle::MarkDestroying(obj);
  impl.destroyQueue.emplace_back(obj, obj->life_);
}

void Object::DestroyImmediate(Object* obj) {
  if (obj && obj->IsAlive() && detail::RefuseAssetDestroy(obj)) return;
  Lifecycle::DestroyNow(obj);
}

void Object::DontDestroyOnLoad(Object* obj) {
  GameObject* go = detail::GameObjectOf(obj);
  if (!go) return;
  // A child lives in its parent's scene, so only a root can be moved on its own.
  if (go->transform().parent()) {
    Log::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    return;
  }
  auto& scenes = Engine::Current().Scenes();
  int ddol = scenes.DontDestroyHandle();
  if (go->sceneHandle() == ddol) return;
  scenes.RemoveRoot(go);
  scenes.AddRoot(go, ddol);
}

// Repeats until the queue is empty, because a Start may enable behaviours that have to start in
// the same pass.
void Lifecycle::StartPass(Engine::Impl& impl) {
  while (!impl.startQueue.empty()) {
    // The queue's room is kept from pass to pass; a Start that starts a nested pass finds the spare taken.
    auto q = std::move(impl.startSpare);
    q.clear();
    q.swap(impl.startQueue);
    for (auto& [b, life] : q) {
      if (!life->alive) continue;
      // Cleared even when the entry is skipped below, so the behaviour no longer counts as queued.
      b->startQueued_ = false;
      if (b->started_ || b->IsDestroying() || !b->IsEnabledNotified()) continue;
      b->started_ = true;
      GuardedCallback("Start", *b, [b = b] { b->Start(); });
      // Start may have disabled or destroyed the behaviour, so its state is read again before it
      // is registered.
      if (!b->IsDestroying() && b->IsEnabledNotified() && !Engine::Impl::IsListed(*b)) impl.RegisterBehaviour(b);
    }
    q.clear();
    // A nested pass may have left its own buffer in the spare, so the roomier one is kept.
    if (q.capacity() > impl.startSpare.capacity()) impl.startSpare = std::move(q);
  }
}

}  // namespace engine
