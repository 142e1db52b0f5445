// The per-frame lists of started behaviours (Update, FixedUpdate, LateUpdate) and their dispatch.
#include "engine/core/type_info.hpp"
#include "engine_internal.hpp"

namespace engine {

void Engine::Impl::Insert(BehaviourList& list, Behaviour* b) {
  const int which = list.which;
  auto& types = Engine::Current().Types();
  const int order = types.ExecutionOrder(b->GetType());
  auto& v = list.items;
  // Keep (order, enable sequence) ascending; the common case appends. Holes are passed over, not stopped at.
  size_t pos = v.size();
  while (pos > 0 && (!v[pos - 1] || types.ExecutionOrder(v[pos - 1]->GetType()) > order)) --pos;
  v.insert(v.begin() + static_cast<long>(pos), b);
  for (size_t k = pos; k < v.size(); ++k)
    if (v[k]) v[k]->slot_[which] = static_cast<int>(k);
}

bool Engine::Impl::IsListed(const Behaviour& b) {
  return b.slot_[0] != kNotListed || b.slot_[1] != kNotListed || b.slot_[2] != kNotListed;
}

void Engine::Impl::RegisterBehaviour(Behaviour* b) {
  if (!b->started_) {
    // joins the per-frame lists after its Start
    if (!b->startQueued_) {
      b->startQueued_ = true;
      startQueue.emplace_back(b, b->LifeToken());
    }
    return;
  }
  const TypeInfo& t = b->GetType();
  uint32_t hooks = (t.cpp == std::type_index(typeid(*b))) ? t.hooks : kHookAll;
  b->enableSeq_ = ++enableSeq;
  static constexpr uint32_t bits[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
  for (int i = 0; i < 3; ++i) {
    if (!(hooks & bits[i])) continue;
    auto& list = lists[i];
    if (list.walking) {
      b->slot_[i] = kJoining;
      list.joining.push_back(b);
    } else {
      Insert(list, b);
    }
  }
}

void Engine::Impl::UnregisterBehaviour(Behaviour* b) {
  for (int i = 0; i < 3; ++i) {
    int s = b->slot_[i];
    if (s == kJoining)
      std::erase(lists[i].joining, b);
    else if (s >= 0 && s < static_cast<int>(lists[i].items.size()) && lists[i].items[s] == b) {
      lists[i].items[s] = nullptr;
      lists[i].holes = true;
    }
    b->slot_[i] = kNotListed;
  }
}

void Engine::Impl::CompactLists() {
  for (int i = 0; i < 3; ++i) {
    auto& l = lists[i];
    if (!l.holes || l.walking) continue;
    size_t w = 0;
    for (size_t r = 0; r < l.items.size(); ++r) {
      if (!l.items[r]) continue;
      l.items[w] = l.items[r];
      l.items[w]->slot_[i] = static_cast<int>(w);
      ++w;
    }
    l.items.resize(w);
    l.holes = false;
  }
}

template <void (Behaviour::*Hook)()>
void Lifecycle::Dispatch(BehaviourList& list, std::string_view hookName) {
  // The lists hold started behaviours only; destroyed ones leave them when marked, disabled ones when disabled.
  // Nothing is inserted during the walk, so every position stays put.
  list.walking = true;
  const size_t n = list.items.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list.items[i];
    if (!b) continue;
    // Still in its slot after the call means still alive: the label may read it.
    Guarded(
        [&] {
          return CallbackLabel(hookName, list.items[i] == b ? b->GetType() : Behaviour::StaticType(),
                               list.items[i] == b ? b : nullptr);
        },
        [&] { (b->*Hook)(); });
  }
  list.walking = false;
  // Re-enabled during the walk: they take their places now, for the next frame.
  // Inserting runs no game code, so nobody joins meanwhile.
  std::swap(list.joining, list.joined);
  for (Behaviour* b : list.joined)
    if (b->slot_[list.which] == kJoining) Engine::Impl::Insert(list, b);
  list.joined.clear();
}

template void Lifecycle::Dispatch<&Behaviour::Update>(BehaviourList&, std::string_view);
template void Lifecycle::Dispatch<&Behaviour::FixedUpdate>(BehaviourList&, std::string_view);
template void Lifecycle::Dispatch<&Behaviour::LateUpdate>(BehaviourList&, std::string_view);

}  // namespace engine
