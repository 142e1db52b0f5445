#pragma once
// The engine's one exception guard. Every game callback, routine step, wait condition, tween callback, animation
// event and flow node runs through it: an exception is logged as "<where>: <what>" and swallowed, so a failing
// callback costs only itself and the frame goes on.
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
void LogGuardedException(std::string_view where, const std::exception* e);  // e null: not a std::exception

template <class Where>
void LogGuarded(const Where& where, const std::exception* e) {
  if constexpr (std::is_invocable_v<const Where&>) {
    std::string text;
    try {
      text = where();
    } catch (...) {
      text = "callback";  // the label must not turn a logged failure into an escaping one
    }
    LogGuardedException(text, e);
  } else {
    LogGuardedException(where, e);
  }
}
}  // namespace detail

// where: a text naming the place ("Update of Enemy 'Grunt'"), or a callable returning one, which is only called
// when fn threw. Returns false when fn threw.
template <class Where, class F>
bool Guarded(const Where& where, F&& fn) {
  try {
    std::forward<F>(fn)();
    return true;
  } catch (const std::exception& e) {
    detail::LogGuarded(where, &e);
  } catch (...) {
    detail::LogGuarded(where, nullptr);
  }
  return false;
}

}  // namespace engine
