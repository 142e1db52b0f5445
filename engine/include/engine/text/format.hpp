#pragma once
// Composite formatting for the game's exact log lines and labels: Format("Wave {0}/{1}", a, b).
// Items are {n}, {n,width} or {n,width:spec}; "{{" and "}}" are literal braces. Specs follow .NET: standard numeric
// "D2", "N0", "F1", "E0", "P0", "X", "G", "R" and custom ones like "0", "0.0", "0.##", "#,0", "0.0E+0" (with ';'
// sections); date specs such as "yyyy-MM-dd" or "HH:mm:ss" for DateTime arguments (no spec: "yyyy-MM-dd HH:mm:ss").
// A spec sees a double rounded to 15 and a float to 7 significant digits first (as on Mono), then rounds half away
// from zero. A value that rounds to zero prints no minus sign. "P" follows en-US: "50%".
// Reflected enums (ENGINE_ENUM) print their name, others their number. Vec2/Vec3 apply a spec to each component.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/text/enum.hpp"

namespace engine {

struct DateTime;  // engine/clock/wall_clock.hpp

namespace text {

struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DateTimeArg {
  int year, month, day, hour, minute, second, millisecond, dayOfWeek;
};

using FormatArg = std::variant<int64_t, uint64_t, double, float, bool, std::string, Vec2, Vec3, DateTimeArg>;

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);  // throws FormatError on a bad item

// Shortest text that reads back as the same float / double, in .NET's layout: "0.3", "100", "1E-05", "1E+15"
// (a float switches to the exponent form beyond 7 integer digits, a double beyond 15). NaN, "Infinity", "-0".
std::string ToText(float f);
std::string ToText(double d);
std::string ToText(bool b);  // "True" / "False"
std::string ToText(int v);
std::string ToText(int64_t v);
std::string ToText(uint64_t v);
std::string ToText(Vec2 v);          // "(x.xx, y.yy)"
std::string ToText(Vec3 v);          // "(x.xx, y.yy, z.zz)"
std::string ToText(const Color& c);  // "RGBA(r.rrr, g.ggg, b.bbb, a.aaa)"

// Number formatting with a .NET-style custom or standard spec, used by Format and directly by labels.
// isInteger formats the value as an integer (exact up to 2^53), allowing "D" and "X".
std::string FormatNumber(double value, std::string_view spec, bool isInteger);
std::string FormatFloat(float value, std::string_view spec);      // 7 significant digits, as a float argument
std::string FormatInteger(int64_t value, std::string_view spec);  // exact
// .NET custom date format (yyyy, yy, MM, MMM, MMMM, dd, ddd, dddd, HH, hh, mm, ss, fff, tt, quotes, '\\') or the
// standard one-letter forms d, D, t, T, g, G, s, u, using the invariant culture. Empty spec: "yyyy-MM-dd HH:mm:ss".
std::string FormatDate(const DateTimeArg& date, std::string_view spec);

// Case mapping: ASCII letters only, so CJK and other scripts are left alone.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
std::string Trim(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
std::string Replace(std::string_view s, std::string_view from, std::string_view to);  // empty `from`: unchanged
std::vector<std::string> Split(std::string_view s, char sep);  // keeps empty pieces; "" gives one empty piece

namespace detail {
template <class T>
FormatArg ToArg(const T& v) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>)
    return FormatArg{v};
  else if constexpr (std::is_enum_v<D> && EnumTraits<D>::reflected)
    return FormatArg{EnumText(v)};
  else if constexpr (std::is_enum_v<D>)
    return FormatArg{static_cast<int64_t>(v)};
  else if constexpr (std::is_same_v<D, float>)
    return FormatArg{v};
  else if constexpr (std::is_floating_point_v<D>)
    return FormatArg{static_cast<double>(v)};
  else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
    return FormatArg{static_cast<int64_t>(v)};
  else if constexpr (std::is_integral_v<D>)
    return FormatArg{static_cast<uint64_t>(v)};
  else if constexpr (std::is_same_v<D, Vec2> || std::is_same_v<D, Vec3> || std::is_same_v<D, DateTimeArg>)
    return FormatArg{v};
  else if constexpr (std::is_convertible_v<const D&, DateTimeArg>)
    return FormatArg{static_cast<DateTimeArg>(v)};  // DateTime
  else if constexpr (std::is_convertible_v<const D&, std::string_view>)
    return FormatArg{std::string(std::string_view(v))};
  else
    return FormatArg{ToText(v)};
}
}  // namespace detail

template <class... A>
std::string Format(std::string_view format, const A&... args) {
  FormatArg list[] = {detail::ToArg(args)..., FormatArg{int64_t{0}}};
  return FormatArgs(format, std::span<const FormatArg>(list, sizeof...(A)));
}

}  // namespace text
}  // namespace engine
