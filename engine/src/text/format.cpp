/*
 * Expands numbered placeholders in a format string and converts engine values to text. FormatArgs
 * copies literal text, parses each item's index, optional width and optional spec, then hands the
 * argument to FormatOne, which dispatches on the type held by the variant. Numbers go on to the
 * detail formatters and dates to FormatDate, and the result is padded on the way back. The ToText
 * overloads give the default text, which FormatOne also uses for vectors without a spec.
 */
#include "engine/text/format.hpp"

#include <cmath>

#include "number_format.hpp"

namespace engine::text {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte accented letter
// counts as one column. Combining marks still count separately.
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Booleans and strings ignore the spec. Vectors apply it to each component, so "F1" on (1, 2)
// gives "(1.0, 2.0)". The last branch takes whatever type remains, so a new variant alternative
// needs its own branch unless FormatDate accepts it.
std::string FormatOne(const FormatArg& arg, std::string_view spec) {
  return std::visit(
      [&](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int64_t>)
          return detail::FormatInteger(v, spec);
        else if constexpr (std::is_same_v<T, uint64_t>)
          return detail::FormatUnsigned(v, spec);
        else if constexpr (std::is_same_v<T, double>)
          return detail::FormatDoubleSpec(v, spec);
        else if constexpr (std::is_same_v<T, float>)
          return detail::FormatFloatSpec(v, spec);
        else if constexpr (std::is_same_v<T, bool>)
          return ToText(v);
        else if constexpr (std::is_same_v<T, std::string>)
          return v;
        else if constexpr (std::is_same_v<T, Vec2>) {
          if (spec.empty()) return ToText(v);
          return "(" + detail::FormatFloatSpec(v.x, spec) + ", " + detail::FormatFloatSpec(v.y, spec) + ")";
        } else if constexpr (std::is_same_v<T, Vec3>) {
          if (spec.empty()) return ToText(v);
          return "(" + detail::FormatFloatSpec(v.x, spec) + ", " + detail::FormatFloatSpec(v.y, spec) + ", " +
                 detail::FormatFloatSpec(v.z, spec) + ")";
        } else {
          return FormatDate(v, spec);
        }
      },
      arg);
}

[[noreturn]] void Bad(std::string_view format, std::string_view why) {
  throw FormatError("bad format item (" + std::string(why) + ") in \"" + std::string(format) + "\"");
}

}  // namespace

// Item syntax is {index[,width][:spec]}. Malformed items and indexes beyond the arguments throw
// FormatError, so no partial text is returned. For example, "{0,6:F1}" with 2.5 gives three spaces
// and "2.5".
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c == '}') {
      // Doubled braces are matched before items are parsed, so "{{0}}" prints "{0}" without
      // touching the arguments.
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out.push_back('}');
        i += 2;
        continue;
      }
      Bad(format, "lone '}'");
    }
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    ++i;
    size_t index = 0;
    size_t start = i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      index = index * 10 + static_cast<size_t>(format[i] - '0');
      // Checking after each digit stops a long run of digits before the multiplication can
      // overflow. The width loop does the same.
      if (index > 1000000) Bad(format, "index too large");
      ++i;
    }
    if (i == start) Bad(format, "missing index");
    while (i < format.size() && format[i] == ' ') ++i;
    long width = 0;
    if (i < format.size() && format[i] == ',') {
      ++i;
      while (i < format.size() && format[i] == ' ') ++i;
      bool neg = i < format.size() && format[i] == '-';
      if (neg) ++i;
      size_t wstart = i;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        width = width * 10 + (format[i] - '0');
        if (width > 100000) Bad(format, "width too large");
        ++i;
      }
      if (i == wstart) Bad(format, "missing width");
      while (i < format.size() && format[i] == ' ') ++i;
      // The sign carries the alignment: positive widths pad on the left, negative ones on the
      // right. Width 0 adds nothing.
      if (neg) width = -width;
    }
    std::string_view spec;
    if (i < format.size() && format[i] == ':') {
      size_t sstart = ++i;
      // The spec ends at the first '}', even inside quotes, and an opening brace in it is
      // rejected.
      while (i < format.size() && format[i] != '}') {
        if (format[i] == '{') Bad(format, "'{' inside an item");
        ++i;
      }
      spec = format.substr(sstart, i - sstart);
    }
    if (i >= format.size() || format[i] != '}') Bad(format, "unclosed '{'");
    ++i;
    if (index >= args.size())
      throw FormatError("format item {" + std::to_string(index) + "} has no argument (" + std::to_string(args.size()) +
                        " given) in \"" + std::string(format) + "\"");
    std::string text = FormatOne(args[index], spec);
    // Width is measured in code points, not bytes, so non-ASCII text lines up. Text longer than
    // the width is kept whole.
    size_t len = CodePoints(text);
    size_t w = static_cast<size_t>(width < 0 ? -width : width);
    if (len < w && width > 0) out.append(w - len, ' ');
    out += text;
    if (len < w && width < 0) out.append(w - len, ' ');
  }
  return out;
}

std::string ToText(float f) { return detail::FormatShortestFloat(f); }
std::string ToText(double d) { return detail::FormatShortestDouble(d); }
std::string ToText(bool b) { return b ? "True" : "False"; }
std::string ToText(int v) { return std::to_string(v); }
std::string ToText(int64_t v) { return std::to_string(v); }
std::string ToText(uint64_t v) { return std::to_string(v); }

std::string ToText(Vec2 v) {
  return "(" + detail::FormatFloatSpec(v.x, "F2") + ", " + detail::FormatFloatSpec(v.y, "F2") + ")";
}

std::string ToText(Vec3 v) {
  return "(" + detail::FormatFloatSpec(v.x, "F2") + ", " + detail::FormatFloatSpec(v.y, "F2") + ", " +
         detail::FormatFloatSpec(v.z, "F2") + ")";
}

std::string ToText(const Color& c) {
  return "RGBA(" + detail::FormatFloatSpec(c.r, "F3") + ", " + detail::FormatFloatSpec(c.g, "F3") + ", " +
         detail::FormatFloatSpec(c.b, "F3") + ", " + detail::FormatFloatSpec(c.a, "F3") + ")";
}

// The limit lies just under 2^63, which keeps the cast to int64_t defined. Larger or non-finite
// values fall through to the double path, where "D" and "X" throw for finite values. Any fraction
// is dropped before integer formatting: 3.9 is formatted as 3.
std::string FormatNumber(double value, std::string_view spec, bool isInteger) {
  if (isInteger && std::isfinite(value) && std::fabs(value) < 9.2e18)
    return detail::FormatInteger(static_cast<int64_t>(std::trunc(value)), spec);
  return detail::FormatDoubleSpec(value, spec);
}

std::string FormatFloat(float value, std::string_view spec) { return detail::FormatFloatSpec(value, spec); }
std::string FormatInteger(int64_t value, std::string_view spec) { return detail::FormatInteger(value, spec); }

}  // namespace engine::text
