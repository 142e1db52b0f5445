#pragma once
// Multicast events. Invocation runs a snapshot in subscription order, so listeners may add or remove listeners
// while it runs; a listener's exception propagates to the caller.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

struct Subscription {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

template <class... A>
class Event {
 public:
  using Fn = std::function<void(A...)>;
  Subscription Add(Fn fn) { return AddImpl(std::move(fn), {}, false); }
  // Dropped once owner is dead.
  Subscription Add(Ref<Object> owner, Fn fn) {
    return AddImpl(std::move(fn), owner.Get() ? owner.Get()->LifeToken() : nullptr, true);
  }
  void Remove(Subscription s) {
    for (auto& l : listeners_)
      if (l->id == s.id) l->removed = true;
    Compact();
  }
  void RemoveAll(const Object* owner) {
    for (auto& l : listeners_)
      if (l->owned && l->owner && l->owner->object == owner) l->removed = true;
    Compact();
  }
  void Clear() {
    for (auto& l : listeners_) l->removed = true;
    listeners_.clear();
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& l : listeners_) n += Live(*l);
    return n;
  }
  bool Empty() const { return Count() == 0; }
  void Invoke(A... args) {
    if (listeners_.empty()) return;
    auto snapshot = listeners_;
    for (auto& l : snapshot) {
      if (!Live(*l)) continue;
      l->fn(args...);
    }
    Compact();
  }
  void operator()(A... args) { Invoke(args...); }

 private:
  struct Listener {
    uint64_t id;
    Fn fn;
    std::shared_ptr<detail::Life> owner;
    bool owned;
    bool removed = false;
  };
  static bool Live(const Listener& l) { return !l.removed && (!l.owned || (l.owner && l.owner->alive)); }
  Subscription AddImpl(Fn fn, std::shared_ptr<detail::Life> owner, bool owned) {
    auto l = std::make_shared<Listener>(Listener{++nextId_, std::move(fn), std::move(owner), owned});
    listeners_.push_back(l);
    return Subscription{l->id};
  }
  void Compact() {
    std::erase_if(listeners_, [](const std::shared_ptr<Listener>& l) { return !Live(*l); });
  }
  std::vector<std::shared_ptr<Listener>> listeners_;
  uint64_t nextId_ = 0;
};

}  // namespace engine
