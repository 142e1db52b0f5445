#pragma once
// The debug options registry. The game hands the panel one Options object listing properties (a value with a getter,
// usually a setter, an optional numeric range) and parameterless actions, each with a category, a display name and a
// sort priority. The desktop draws them with ImGui; headless runs and tests drive the same entries by name.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/event.hpp"

namespace engine::debug {

using Value = std::variant<bool, int, double, std::string>;

// "True"/"False", integers in decimal, doubles in shortest form, text as is.
std::string ValueText(const Value& v);

struct PropertyInfo {
  std::string category, displayName;
  int sortPriority = 0;
  std::optional<std::pair<double, double>> range;  // numbers set through the panel are clamped into it
  std::function<Value()> get;
  std::function<void(Value)> set;  // empty: read-only
};

struct ActionInfo {
  std::string category, displayName;
  int sortPriority = 0;
  std::function<void()> invoke;
};

class Options {
 public:
  virtual ~Options() = default;
  virtual std::vector<PropertyInfo> Properties() = 0;
  virtual std::vector<ActionInfo> Actions() = 0;
  // Raised by the options with a property's display name when its value changed behind the panel's back.
  Event<std::string> PropertyChanged;
};

// The running engine's panel. Entries are named by display name or by "category/display name"; when several share
// a name the first in panel order wins. Panel order: categories alphabetically, then sort priority, then the order
// the options list them.
struct Panel {
  static void SetOptions(std::shared_ptr<Options> options);  // replaces the previous ones; nullptr clears
  static Options* Current();                                 // nullptr without options or without an engine
  static std::vector<PropertyInfo> Properties();             // in panel order
  static std::vector<ActionInfo> Actions();                  // in panel order
  // False when no action has the name. The action's exception reaches the caller.
  static bool Invoke(std::string_view name);
  // False when no property has the name, it is read-only, or the value does not fit the property's type: the
  // current value decides the type; an int property takes whole numbers, a double property takes ints too.
  static bool Set(std::string_view name, Value value);
  static std::optional<Value> Get(std::string_view name);
  // Bumped by SetOptions, Set and PropertyChanged, so a drawn panel knows when to re-read its values.
  static uint64_t Revision();
};

}  // namespace engine::debug
