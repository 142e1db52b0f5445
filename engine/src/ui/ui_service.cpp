/*
 * Runs the per-frame UI work from engine phase hooks: input, fades and layout. Layout changes
 * arrive through Mark, called directly or when a watched component's input hash differs from the
 * stored one, and collect as dirty roots. UpdateLayout then drops dead or nested roots and passes
 * the rest to Rebuild, which calculates and applies one axis after the other. The rebuilding flag
 * ties these together, as marks and nested rebuilds are ignored while it is set.
 */
#include "ui_service.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/scene/scene_system.hpp"
#include "engine/ui/layout_group.hpp"

namespace engine::ui {

namespace {
// A component that is not a Behaviour has no enabled flag, so it counts as active whenever its
// object is.
bool ComponentActive(const Component& c) {
  if (c.IsDestroying() || !c.gameObject().activeInHierarchy()) return false;
  if (auto* b = dynamic_cast<const Behaviour*>(&c)) return b->enabled();
  return true;
}

bool HasActive(const GameObject& go, bool (*test)(const Component&)) {
  for (auto& c : go.components())
    if (test(*c) && ComponentActive(*c)) return true;
  return false;
}

bool IsGroup(const Component& c) { return dynamic_cast<const ILayoutGroup*>(&c) != nullptr; }
bool IsController(const Component& c) { return dynamic_cast<const ILayoutController*>(&c) != nullptr; }

// Position in the loaded scenes: scene load order, then sibling indices from the root down.
std::vector<int> HierarchyKey(const Transform& t) {
  std::vector<const Transform*> chain;
  for (const Transform* p = &t; p; p = p->parent()) chain.push_back(p);
  std::vector<int> key;
  int handle = t.gameObject().sceneHandle();
  auto scenes = Engine::Current().Scenes().LoadedInFindOrder();
  // A scene missing from the list gets an index past the end, so its objects sort last.
  int sceneIndex = static_cast<int>(scenes.size());
  for (size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i]->handle == handle) sceneIndex = static_cast<int>(i);
  key.push_back(sceneIndex);
  // Keys compare element by element and a prefix sorts first, so a parent {0, 2} comes before its
  // child {0, 2, 1}, which comes before the next root {0, 3}.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) key.push_back((*it)->GetSiblingIndex());
  return key;
}

template <class F>
void ForEachActiveRectChild(RectTransform& rt, F&& f) {
  for (Transform* c : rt.children())
    if (auto* r = dynamic_cast<RectTransform*>(c); r && r->gameObject().activeInHierarchy()) f(*r);
}

// Works from the leaves up, so a parent's elements calculate after the children they may draw on.
// An inactive child, or one without a RectTransform, is skipped with its whole subtree.
void Calculate(RectTransform& rt, int axis) {
  ForEachActiveRectChild(rt, [&](RectTransform& c) { Calculate(c, axis); });
  std::vector<ILayoutElement*> elements;
  for (auto& c : rt.gameObject().components())
    if (auto* e = dynamic_cast<ILayoutElement*>(c.get()); e && ComponentActive(*c)) elements.push_back(e);
  for (auto* e : elements) {
    if (axis == 0)
      e->CalculateLayoutInputHorizontal();
    else
      e->CalculateLayoutInputVertical();
  }
}

// Works from the top down, the reverse of Calculate, because a child can only lay out its own
// children once its parent has sized it.
void Control(RectTransform& rt, int axis) {
  std::vector<ILayoutController*> self, groups;
  for (auto& c : rt.gameObject().components()) {
    auto* ctl = dynamic_cast<ILayoutController*>(c.get());
    if (!ctl || !ComponentActive(*c)) continue;
    (dynamic_cast<ILayoutSelfController*>(ctl) ? self : groups).push_back(ctl);
  }
  // A fitter sizes its rect before a group on the same object lays the children out in it.
  for (auto* v : {&self, &groups})
    for (auto* ctl : *v) {
      if (axis == 0)
        ctl->SetLayoutHorizontal();
      else
        ctl->SetLayoutVertical();
    }
  ForEachActiveRectChild(rt, [&](RectTransform& c) { Control(c, axis); });
}
}  // namespace

UiService::UiService() {
  auto& e = Engine::Current();
  hooks_.push_back(e.AddPhaseHook(Phase::UIInput, [this] {
    DriveRootCanvases();
    if (EventSystem* es = EventSystem::current()) es->Process();
    UpdateSelectables();
  }));
  hooks_.push_back(e.AddPhaseHook(Phase::Tweens, [this] { StepFades(); }));
  hooks_.push_back(e.AddPhaseHook(Phase::Layout, [this] {
    DriveRootCanvases();
    UpdateLayout();
  }));
}

UiService::~UiService() {
  // The hooks capture this, so they must not outlive the service; if the engine is already gone
  // there is nothing to remove.
  if (auto* e = Engine::CurrentOrNull())
    for (int h : hooks_) e->RemovePhaseHook(h);
}

std::vector<Canvas*> UiService::RootCanvases() const {
  std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
  for (Canvas* c : canvases)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) keyed.emplace_back(HierarchyKey(c->transform()), c);
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Canvas*> out;
  for (auto& [k, c] : keyed) out.push_back(c);
  return out;
}

void UiService::DriveRootCanvases() {
  auto copy = canvases;
  for (Canvas* c : copy)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) c->UpdateRootRect();
}

// Unwatching first keeps one entry per component. The hash is stored now, so UpdateLayout reacts
// only to later changes, and input must stay alive until Unwatch.
void UiService::Watch(Component& c, const ILayoutInput& input) {
  Unwatch(c);
  watched_.push_back({&c, &input, input.LayoutInputHash()});
  if (auto* rt = dynamic_cast<RectTransform*>(&c.transform())) Mark(*rt);
}

void UiService::Unwatch(Component& c) {
  auto before = watched_.size();
  std::erase_if(watched_, [&](const Watched& w) { return w.component == &c; });
  if (watched_.size() != before)
    if (auto* rt = dynamic_cast<RectTransform*>(&c.transform())) Mark(*rt);
}

// Climbs while each parent has an active layout group, so a label in a row inside a column marks
// the column. With no such parent, the rect is marked only if it has an active controller of its
// own. A rect being destroyed can still mark its parent group, which has to close the gap.
void UiService::Mark(RectTransform& rect) {
  if (rebuilding_ || rect.gameObject().IsTemplate()) return;
  RectTransform* root = &rect;
  for (RectTransform* p = rect.parentRect(); p && !p->IsDestroying(); p = p->parentRect()) {
    if (!HasActive(p->gameObject(), IsGroup)) break;
    root = p;
  }
  if (root == &rect && (rect.IsDestroying() || !HasActive(rect.gameObject(), IsController))) return;
  for (auto& d : dirty_)
    if (d.Get() == root) return;
  dirty_.emplace_back(root);
}

void UiService::UpdateLayout() {
  if (rebuilding_) return;
  for (auto& w : watched_) {
    uint64_t h = w.input->LayoutInputHash();
    if (h == w.hash) continue;
    w.hash = h;
    if (auto* rt = dynamic_cast<RectTransform*>(&w.component->transform())) Mark(*rt);
  }
  if (dirty_.empty()) return;
  auto roots = std::move(dirty_);
  // A moved-from vector has an unspecified value, so it is cleared before new marks are collected
  // in it.
  dirty_.clear();
  // Outer roots first; a root inside another one is rebuilt with it.
  std::vector<RectTransform*> live;
  for (auto& r : roots)
    if (RectTransform* rt = r.Get(); rt && !rt->IsDestroying() && rt->gameObject().activeInHierarchy())
      live.push_back(rt);
  for (RectTransform* rt : live) {
    bool inside = false;
    for (RectTransform* other : live)
      if (other != rt && rt->IsChildOf(other)) inside = true;
    if (!inside) Rebuild(*rt);
  }
}

// All widths are applied before heights are calculated, because a height such as that of wrapped
// text depends on the width. Setting rects may call Mark again, and the flag keeps the pass from
// queuing itself.
void UiService::Rebuild(RectTransform& root) {
  if (rebuilding_) return;
  rebuilding_ = true;
  try {
    Calculate(root, 0);
    Control(root, 0);
    Calculate(root, 1);
    Control(root, 1);
  } catch (...) {
    // Left set, the flag would make each later Mark and Rebuild return at once.
    rebuilding_ = false;
    throw;
  }
  rebuilding_ = false;
}

void UiService::StepFades() {
  if (fading.empty()) return;
  auto copy = fading;
  for (auto& g : copy)
    if (Graphic* graphic = g.Get()) graphic->StepFade(Time::deltaTime, Time::unscaledDeltaTime);
  std::erase_if(fading, [](const Ref<Graphic>& g) { return !g.Get() || !g->IsFading(); });
}

void UiService::UpdateSelectables() {
  auto copy = selectables;
  // Updating one selectable may remove another from the list. The copy keeps the loop valid, and
  // the lookup compares pointers without touching an object that has gone.
  for (Selectable* s : copy)
    if (std::find(selectables.begin(), selectables.end(), s) != selectables.end()) s->UpdateSelectionState();
}

}  // namespace engine::ui

namespace engine {

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) { ui::UiService::Get().Rebuild(rect); }

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) { ui::UiService::Get().Mark(rect); }

namespace ui::detail {
LayoutHash& LayoutHash::Bytes(const void* p, size_t n) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    h ^= b[i];
    h *= 1099511628211ull;
  }
  return *this;
}

void WatchLayoutInput(Component& c, const ILayoutInput& input) { UiService::Get().Watch(c, input); }

// Tolerates a missing engine or service, so components disabled during shutdown can still call it.
void UnwatchLayoutInput(Component& c) {
  if (auto* e = Engine::CurrentOrNull())
    if (auto* svc = e->FindService<UiService>()) svc->Unwatch(c);
}
}  // namespace ui::detail

}  // namespace engine
