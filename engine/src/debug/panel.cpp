/*
 * Lets debug tools list, read, change and invoke the entries of one Options object by name. The
 * options live in an engine service, so they belong to the current engine, and without one the
 * lookups come back empty. Reads and writes work on sorted copies of the lists, and a write is
 * fitted to the property's type and range before its setter runs. A revision counter lets a view
 * notice that something changed.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/debug/options.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"

namespace engine::debug {

namespace {
struct PanelService : EngineService {
  std::shared_ptr<Options> options;
  Subscription changed;
  uint64_t revision = 0;
  // The options are shared and may outlive this service, while the handler holds a raw pointer to
  // it, so it must be removed here.
  ~PanelService() override {
    if (options) options->PropertyChanged.Remove(changed);
  }
};

PanelService* Existing() {
  auto* e = Engine::CurrentOrNull();
  return e ? e->FindService<PanelService>() : nullptr;
}

template <class T>
std::vector<T> Sorted(std::vector<T> items) {
  // Orders by category, then by priority. The sort is stable, so equal entries keep the order in
  // which the options list them.
  std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) {
    if (a.category != b.category) return a.category < b.category;
    return a.sortPriority < b.sortPriority;
  });
  return items;
}

template <class T>
const T* FindByName(const std::vector<T>& items, std::string_view name) {
  // A bare display name is tried on all items before the "category/name" form, and the first match
  // wins. "Audio/Volume" matches by length 5 + 1 + 6 = 12, prefix, slash and suffix, without
  // building a string. The result points into items.
  for (const auto& it : items)
    if (it.displayName == name) return &it;
  for (const auto& it : items)
    if (name.size() == it.category.size() + 1 + it.displayName.size() && name.starts_with(it.category) &&
        name[it.category.size()] == '/' && name.ends_with(it.displayName))
      return &it;
  return nullptr;
}

// Converts v in place to the type of current; false when it does not fit.
bool Fit(const Value& current, Value& v) {
  if (current.index() == v.index()) return true;
  if (std::holds_alternative<double>(current) && std::holds_alternative<int>(v)) {
    int i = std::get<int>(v);  // copied: emplace ends the int's lifetime first
    v.emplace<double>(i);
    return true;
  }
  if (std::holds_alternative<int>(current) && std::holds_alternative<double>(v)) {
    double d = std::get<double>(v);
    // The range is checked before the cast, because converting a double that int cannot hold is
    // undefined. 3.0 becomes 3, while 3.5 and NaN are refused.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
      return false;
    v.emplace<int>(static_cast<int>(d));
    return true;
  }
  return false;
}

Value Clamp(Value v, const std::optional<std::pair<double, double>>& range) {
  if (!range) return v;
  auto [lo, hi] = *range;
  if (lo > hi) std::swap(lo, hi);
  // NaN compares false with both bounds and would pass through std::clamp, so it becomes the lower
  // bound.
  if (auto* d = std::get_if<double>(&v)) *d = std::isnan(*d) ? lo : std::clamp(*d, lo, hi);
  // Bounds are rounded inwards to stay in range: 0.5 to 3.5 allows 1 to 3.
  if (auto* i = std::get_if<int>(&v)) *i = static_cast<int>(std::clamp<double>(*i, std::ceil(lo), std::floor(hi)));
  return v;
}
}  // namespace

std::string ValueText(const Value& v) {
  if (auto b = std::get_if<bool>(&v)) return text::ToText(*b);
  if (auto i = std::get_if<int>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) return text::ToText(*d);
  return std::get<std::string>(v);
}

void Panel::SetOptions(std::shared_ptr<Options> options) {
  auto& s = Engine::Current().Service<PanelService>();
  // The old handler must go before the pointer is replaced, or the old options would keep raising
  // this revision.
  if (s.options) s.options->PropertyChanged.Remove(s.changed);
  s.options = std::move(options);
  s.changed = {};
  ++s.revision;
  if (s.options) {
    PanelService* raw = &s;
    s.changed = s.options->PropertyChanged.Add([raw](const std::string&) { ++raw->revision; });
  }
}

Options* Panel::Current() {
  auto* s = Existing();
  return s ? s->options.get() : nullptr;
}

std::vector<PropertyInfo> Panel::Properties() {
  Options* o = Current();
  return o ? Sorted(o->Properties()) : std::vector<PropertyInfo>{};
}

std::vector<ActionInfo> Panel::Actions() {
  Options* o = Current();
  return o ? Sorted(o->Actions()) : std::vector<ActionInfo>{};
}

bool Panel::Invoke(std::string_view name) {
  auto actions = Actions();
  const ActionInfo* a = FindByName(actions, name);
  if (!a || !a->invoke) return false;
  // The entry lives in the local copy, so it stays valid even if the action replaces the options.
  a->invoke();
  return true;
}

bool Panel::Set(std::string_view name, Value value) {
  auto props = Properties();
  const PropertyInfo* p = FindByName(props, name);
  if (!p || !p->set) return false;
  // The current value supplies the expected type. A property without a getter gets the value
  // unconverted, though still clamped.
  if (p->get) {
    if (!Fit(p->get(), value)) {
      Log::Warning(text::Format("debug panel: {0} does not take the value {1}", name, ValueText(value)));
      return false;
    }
  }
  p->set(Clamp(std::move(value), p->range));
  // The options' own change event may raise it as well, so readers should test for a different
  // revision, not for a step of one.
  ++Existing()->revision;
  return true;
}

std::optional<Value> Panel::Get(std::string_view name) {
  auto props = Properties();
  const PropertyInfo* p = FindByName(props, name);
  if (!p || !p->get) return std::nullopt;
  return p->get();
}

uint64_t Panel::Revision() {
  auto* s = Existing();
  return s ? s->revision : 0;
}

}  // namespace engine::debug
