#pragma once
// Decimal digit buffers shared by the number formatters.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::text::detail {

// value = 0.d1d2d3... * 10^scale; no trailing zeros; zero has no digits.
struct Decimal {
  bool negative = false;
  bool integer = false;
  std::string digits;
  int scale = 0;
  int customPrecision = 15;  // significant digits kept before applying a spec (15 double, 7 float)
};

Decimal FromInteger(int64_t v);
Decimal FromUnsigned(uint64_t v);
Decimal FromDouble(double v, int precision);  // precision 0: shortest round trip
Decimal FromFloat(float v, int precision);

std::string FormatShortestDouble(double v);
std::string FormatShortestFloat(float v);
std::string FormatInteger(int64_t v, std::string_view spec);
std::string FormatUnsigned(uint64_t v, std::string_view spec);
std::string FormatDoubleSpec(double v, std::string_view spec);
std::string FormatFloatSpec(float v, std::string_view spec);

}  // namespace engine::text::detail
