#pragma once
// Multicast events. Invocation calls the listeners present at its start, in subscription order; listeners may add
// or remove listeners (or clear the event) while it runs: added ones wait for the next invocation, removed ones are
// not called again. A listener's exception propagates to the caller.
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
    Compact();
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& l : listeners_) n += Live(*l);
    return n;
  }
  bool Empty() const { return Count() == 0; }
  void Invoke(A... args) {
    if (listeners_.empty()) return;
    // No copy of the list: while any invocation runs, entries only get marked or appended, so indices hold, and
    // the outermost one sweeps out the dead entries as it leaves (also when a listener throws).
    const size_t n = listeners_.size();
    Running running(*this);
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
      if (!Live(*listeners_[i])) continue;
      // Held for the call, so a listener that drops the last reference to itself finishes first.
      const std::shared_ptr<Listener> l = listeners_[i];
      l->fn(args...);
    }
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
  // Invocations under way on this event; a copy of the event has none of them.
  struct Depth {
    int n = 0;
    Depth() = default;
    Depth(const Depth&) {}
    Depth& operator=(const Depth&) { return *this; }
  };
  class Running {
   public:
    explicit Running(Event& e) : e_(e) { ++e_.depth_.n; }
    ~Running() {
      if (--e_.depth_.n == 0) e_.Compact();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    Event& e_;
  };
  static bool Live(const Listener& l) { return !l.removed && (!l.owned || (l.owner && l.owner->alive)); }
  Subscription AddImpl(Fn fn, std::shared_ptr<detail::Life> owner, bool owned) {
    auto l = std::make_shared<Listener>(Listener{++nextId_, std::move(fn), std::move(owner), owned});
    listeners_.push_back(l);
    return Subscription{l->id};
  }
  void Compact() {
    if (depth_.n > 0) return;
    std::erase_if(listeners_, [](const std::shared_ptr<Listener>& l) { return !Live(*l); });
  }
  std::vector<std::shared_ptr<Listener>> listeners_;
  uint64_t nextId_ = 0;
  Depth depth_;
};

}  // namespace engine
