/*
 * Keeps the set of live warning circles and answers whether an x lies inside one of them. Trackers
 * enter on start and enable and leave on disable and destroy; repeats are harmless, because the
 * set holds a tracker once and removing an absent one does nothing. The set node of a leaving
 * tracker goes to a spare list and carries a later one.
 */
#include "enemies/red_area_controller.hpp"

float WarningCircleTracker::radius() const { return transform().localScale().x * 0.5f; }

bool WarningCircleTracker::Contains(float x) const {
  const float cx = transform().position().x;
  const float r = radius();
  return cx - r < x && x < cx + r;
}

void WarningCircleTracker::Start() { RedAreaController::Register(*this); }
void WarningCircleTracker::OnEnable() { RedAreaController::Register(*this); }
void WarningCircleTracker::OnDisable() { RedAreaController::Unregister(*this); }
void WarningCircleTracker::OnDestroy() { RedAreaController::Unregister(*this); }

void RedAreaController::Register(WarningCircleTracker& tracker) {
  RedAreaController* c = Instance();
  // A tracker already in the set must not take a spare: the failed insert would destroy that node.
  if (c->_spareNodes.empty() || c->_areas.contains(&tracker)) {
    c->_areas.insert(&tracker);
    return;
  }
  auto node = std::move(c->_spareNodes.back());
  c->_spareNodes.pop_back();
  node.value() = &tracker;
  c->_areas.insert(std::move(node));
}

void RedAreaController::Unregister(WarningCircleTracker& tracker) {
  if (!HasInstance()) return;
  RedAreaController* c = Instance();
  if (auto node = c->_areas.extract(&tracker)) c->_spareNodes.push_back(std::move(node));
}

bool RedAreaController::AnyContains(float x) const {
  for (const WarningCircleTracker* t : _areas)
    if (t->Contains(x)) return true;
  return false;
}

void RedAreaController::OnDestroy() { _areas.clear(); }

// The static empty set gives callers a valid reference when there is no controller.
const std::set<WarningCircleTracker*>& RedAreaController::Areas() {
  static const std::set<WarningCircleTracker*> none;
  return HasInstance() ? Instance()->_areas : none;
}
