/*
 * Pins down the text that the formatter produces, character by character. Format takes composite
 * strings such as "{0,5:0.0}", picks an argument by index, applies the spec after the colon and
 * then pads to the width. The number tables run through RunTable and One, which hand a single
 * argument to FormatArgs. Further tests call the helpers for numbers, dates and strings directly,
 * and malformed items or specs must throw FormatError instead of giving partial text.
 */
#include "engine/text/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace engine::text {
namespace {

// The C++ type of arg is part of the case: 0.1f + 0.2f prints as 0.3 but 0.1 + 0.2 as
// 0.30000000000000004, and D accepts int64_t{7} but no double.
struct SpecCase {
  const char* format;
  FormatArg arg;
  const char* expected;
};

// Views the one argument as a span of length 1 without copying it; the reference outlives the
// call, so the span stays valid.
std::string One(const char* format, const FormatArg& arg) {
  return FormatArgs(format, std::span<const FormatArg>(&arg, 1));
}

// Uses EXPECT so that one bad row doesn't hide the rows after it, and prints the format because
// the failure line is the same for the whole table.
void RunTable(const std::vector<SpecCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(One(c.format, c.arg), c.expected) << "format " << c.format;
}

TEST(TextFormat, CompositeItemsBracesAndAlignment) {
  EXPECT_EQ(Format("Wave {0}/{1}", 2, 5), "Wave 2/5");
  EXPECT_EQ(Format("{1}{0}{1}", "a", "b"), "bab");
  // A doubled brace stands for one literal brace, so "{{0}}" is plain text and only the middle {0}
  // is replaced.
  EXPECT_EQ(Format("{{0}} {0} }}{{", 7), "{0} 7 }{");
  EXPECT_EQ(Format("no items"), "no items");
  // A positive width pads on the left and a negative one on the right. Width is a minimum: 42 in
  // width 1 is not cut.
  EXPECT_EQ(Format("[{0,5}|{1,-4}|{0,1}]", 42, "ab"), "[   42|ab  |42]");
  // The spec is applied before the padding: 1.25 becomes "1.3", three characters, and then gets
  // one space to reach 4.
  EXPECT_EQ(Format("[{0,4:0.0}]", 1.25f), "[ 1.3]");
  EXPECT_EQ(Format("{0,3}|", "日本"), " 日本|");  // width counts characters, not bytes
  std::string s = "str";
  std::string_view sv = "view";
  EXPECT_EQ(Format("{0} {1} {2} {3}", s, sv, true, false), "str view True False");
  EXPECT_EQ(Format("IS_FIRST_MEETING_{0}", 3u), "IS_FIRST_MEETING_3");
}

TEST(TextFormat, BadItemsThrow) {
  // One argument is passed, so "{1}" is out of range. The others break the syntax: unclosed or
  // empty items, lone closing braces, an index that is not a number, a brace inside a spec, a
  // comma with no width, and text after the index.
  for (const char* bad : {"{1}", "{0", "{", "{}", "a } b", "{x}", "{0:ab{c}", "{0,}", "{0 x}", "}"}) {
    EXPECT_THROW(Format(bad, 1), FormatError) << bad;
  }
  EXPECT_THROW(Format("{0}"), FormatError);
  EXPECT_THROW(Format("{0:D2}", 1.5), FormatError);  // D and X need integers
  EXPECT_THROW(Format("{0:X}", 1.5f), FormatError);
  EXPECT_THROW(Format("{0:Z1}", 5), FormatError);
}

TEST(TextFormat, DefaultNumberText) {
  // Without a spec, floating-point numbers get the shortest digits that still identify the value
  // in their own type. Doubles turn to exponent form at 1e15 and below 0.0001. For floats the
  // digits count as well as the size: 1e7f gives 1E+07, yet the larger 12345678 stays plain.
  RunTable({
      {"{0}", int64_t{-42}, "-42"},
      {"{0}", std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {"{0}", std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
      {"{0}", 0.3f, "0.3"},
      {"{0}", 0.1f + 0.2f, "0.3"},
      {"{0}", 0.1 + 0.2, "0.30000000000000004"},
      {"{0}", 1.0f / 3.0f, "0.33333334"},
      {"{0}", 1.5, "1.5"},
      {"{0}", 100.0, "100"},
      {"{0}", 1e-5, "1E-05"},
      {"{0}", 0.0001, "0.0001"},
      {"{0}", 1e14, "100000000000000"},
      {"{0}", 1e15, "1E+15"},
      {"{0}", 123456789012345680.0, "1.2345678901234568E+17"},
      {"{0}", 1e7f, "1E+07"},
      {"{0}", 1234567.0f, "1234567"},
      {"{0}", 12345678.0f, "12345678"},
      {"{0}", 2.5e-7f, "2.5E-07"},
      {"{0}", -0.0f, "-0"},
      {"{0}", 0.0, "0"},
      {"{0}", std::nan(""), "NaN"},
      {"{0}", -INFINITY, "-Infinity"},
  });
  EXPECT_EQ(ToText(0.3f), "0.3");
  EXPECT_EQ(ToText(true), "True");
  EXPECT_EQ(ToText(int64_t{-5}), "-5");
}

TEST(TextFormat, ShortestTextReadsBackExactly) {
  // Includes the largest finite float, the smallest normal and the smallest subnormal one.
  // 16777217 has no float of its own and is stored as 16777216, so the text has to match the
  // stored value. The comparison is exact, with no tolerance.
  for (float f : {0.1f, 1.0f / 3, 3.4028235e38f, 1.17549435e-38f, 1e-45f, 123.456f, 16777217.0f}) {
    EXPECT_EQ(std::strtof(ToText(f).c_str(), nullptr), f) << ToText(f);
  }
  for (double d : {0.1, 1.0 / 3, 1.7976931348623157e308, 5e-324, 123456.789e10}) {
    EXPECT_EQ(std::strtod(ToText(d).c_str(), nullptr), d) << ToText(d);
  }
}

TEST(TextFormat, CustomNumericSpecs) {
  // In custom specs 0 forces a digit and # shows one only if needed. Rounding may carry into the
  // layout: 9.99 under 0.0e0 becomes 10.0 and is rescaled to 1.0e1. With sections split by
  // semicolons, a negative number uses the second without an added minus, so -1.5 gives (1.5).
  RunTable({
      {"{0:0.##}", 1.5f, "1.5"},
      {"{0:0.##}", 2.0, "2"},
      {"{0:0.##}", 2.0f, "2"},
      {"{0:0.##}", 0.125, "0.13"},   // halves round away from zero
      {"{0:0.##}", 1.005f, "1.01"},  // the float is first rounded to 7 digits
      {"{0:0.##}", -0.001, "0"},     // rounds to zero: no minus sign
      {"{0:0.##}", int64_t{12}, "12"},
      {"{0:0.0}", int64_t{3}, "3.0"},
      {"{0:0.0}", 3.0f, "3.0"},
      {"{0:0.0}", -2.25, "-2.3"},
      {"{0:0}", 2.5, "3"},
      {"{0:0}", -0.4, "0"},
      {"{0:#}", 0.0, ""},
      {"{0:#.##}", 0.5, ".5"},
      {"{0:.00}", 12.5, "12.50"},
      {"{0:0000}", int64_t{42}, "0042"},
      {"{0:00.00}", 9.999, "10.00"},
      {"{0:#,0}", int64_t{1234567}, "1,234,567"},
      {"{0:#,0}", int64_t{0}, "0"},
      {"{0:#,0}", -1234.5f, "-1,235"},
      {"{0:#,##0.00}", 1234.5, "1,234.50"},
      {"{0:0,,}", int64_t{1234567890}, "1235"},  // each trailing comma divides by 1000
      {"{0:0%}", 0.25, "25%"},
      {"{0:'#'0}", int64_t{5}, "#5"},
      {"{0:0\\%}", int64_t{5}, "5%"},
      {"{0:x 0 y}", int64_t{-5}, "-x 5 y"},
      {"{0:0.0E+0}", int64_t{12345}, "1.2E+4"},
      {"{0:0E0}", 0.00012, "1E-4"},
      {"{0:00.00E+00}", 12345.0, "12.35E+03"},
      {"{0:0.0e0}", 9.99, "1.0e1"},
      {"{0:0.0;(0.0);zero}", -1.5, "(1.5)"},
      {"{0:0.0;(0.0);zero}", 0.0, "zero"},
      {"{0:0.0;(0.0);zero}", 2.0, "2.0"},
      {"{0:0;;zero}", int64_t{-3}, "-3"},  // an empty section falls back to the first
  });
}

TEST(TextFormat, StandardNumericSpecs) {
  // The digit count of D leaves out the sign, so -7 under D2 is -07. E writes at least three
  // exponent digits, unlike the custom form. X prints -1 as eight digits, but -5000000000 doesn't
  // fit in 32 bits and takes sixteen. The int64 minimum is there because its magnitude has no
  // positive int64.
  RunTable({
      {"{0:D2}", int64_t{7}, "07"},
      {"{0:D2}", int64_t{-7}, "-07"},
      {"{0:D2}", int64_t{123}, "123"},
      {"{0:D}", uint64_t{0}, "0"},
      {"{0:F1}", 2.25, "2.3"},
      {"{0:F0}", 2.5, "3"},
      {"{0:F2}", int64_t{7}, "7.00"},
      {"{0:F}", 1.0f, "1.00"},
      {"{0:F2}", -0.001, "0.00"},
      {"{0:F3}", 0.1f, "0.100"},
      {"{0:N0}", int64_t{1234567}, "1,234,567"},
      {"{0:N2}", 1234.567, "1,234.57"},
      {"{0:N0}", -1234.5, "-1,235"},
      {"{0:N0}", std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
      {"{0:E0}", int64_t{12345}, "1E+004"},
      {"{0:E0}", 12345.0f, "1E+004"},
      {"{0:E2}", 0.00012, "1.20E-004"},
      {"{0:e1}", -1500.0, "-1.5e+003"},
      {"{0:E}", 0.0, "0.000000E+000"},
      {"{0:E0}", 9.6, "1E+001"},
      {"{0:P0}", 0.5, "50%"},
      {"{0:P1}", 0.125f, "12.5%"},
      {"{0:P}", int64_t{2}, "200.00%"},
      {"{0:X}", int64_t{255}, "FF"},
      {"{0:x4}", int64_t{255}, "00ff"},
      {"{0:X}", int64_t{-1}, "FFFFFFFF"},
      {"{0:X}", int64_t{-5000000000}, "FFFFFFFED5FA0E00"},
      {"{0:G}", 0.1 + 0.2, "0.30000000000000004"},
      {"{0:G3}", 12345.0, "1.23E+04"},
      {"{0:G3}", 0.5, "0.5"},
      {"{0:R}", 0.3f, "0.3"},
  });
}

TEST(TextFormat, NumberHelpers) {
  EXPECT_EQ(FormatNumber(7, "D2", true), "07");
  EXPECT_EQ(FormatNumber(2.5, "0", false), "3");
  EXPECT_EQ(FormatNumber(12345, "E0", true), "1E+004");
  // The same D2 that is accepted for 7 above is refused for a fraction, as in composite strings.
  EXPECT_THROW(FormatNumber(7.5, "D2", false), FormatError);
  EXPECT_EQ(FormatFloat(1.005f, "0.##"), "1.01");
  EXPECT_EQ(FormatFloat(0.3f, ""), "0.3");
  EXPECT_EQ(FormatInteger(-42, "N0"), "-42");
}

TEST(TextFormat, VectorsColorsAndBools) {
  EXPECT_EQ(Format("{0}", Vec3(1, 2, 3)), "(1.00, 2.00, 3.00)");
  // Components default to two decimals. The float nearest 1.255 lies just below it, so -1.26 comes
  // out only because floats are rounded to 7 digits first, giving 1.255, and then half away from
  // zero.
  EXPECT_EQ(Format("{0}", Vec2(0.5f, -1.255f)), "(0.50, -1.26)");
  // A spec is applied to each component in turn, and the brackets and commas stay.
  EXPECT_EQ(Format("{0:0.#}", Vec3(1, 2.5f, -3)), "(1, 2.5, -3)");
  // Both 0.004 and -0.004 round to zero, and the second must not leave a minus sign behind.
  EXPECT_EQ(ToText(Vec3(0.004f, 0, -0.004f)), "(0.00, 0.00, 0.00)");
  EXPECT_EQ(ToText(Color(1, 0.5f, 0, 1)), "RGBA(1.000, 0.500, 0.000, 1.000)");
  EXPECT_EQ(Format("{0}", Color(0, 0, 1, 0.25f)), "RGBA(0.000, 0.000, 1.000, 0.250)");
  EXPECT_EQ(Format("{0:0.0}", true), "True");  // specs do not apply to bools or strings
  EXPECT_EQ(Format("{0:0.0}", "x"), "x");
}

TEST(TextFormat, DateSpecs) {
  // Year, month, day, hour, minute, second, millisecond and weekday. The weekday is passed in as
  // 4, which the table expects to print as Thursday.
  const DateTimeArg d{2024, 2, 29, 13, 5, 9, 42, 4};
  // Case matters: MM is the month and mm the minute. A lone s or d is a complete standard pattern,
  // not one field, so the day number is written %d in the quoted example.
  const std::pair<const char*, const char*> cases[] = {
      {"{0:yyyy-MM-dd}", "2024-02-29"},
      {"{0:HH:mm:ss}", "13:05:09"},
      {"{0:dd}|{0:MM}|{0:yyyy}|{0:HH}|{0:mm}|{0:ss}", "29|02|2024|13|05|09"},
      {"{0:dd/MM/yy}", "29/02/24"},
      {"{0:ddd dddd MMM MMMM}", "Thu Thursday Feb February"},
      {"{0:h:mm tt}", "1:05 PM"},
      {"{0:ss.fff}", "09.042"},
      {"{0:ss.FF}", "09.04"},
      {"{0:'Day' %d}", "Day 29"},
      {"{0:s}", "2024-02-29T13:05:09"},
      {"{0:d}", "02/29/2024"},
      {"{0}", "2024-02-29 13:05:09"},
  };
  for (auto [f, expected] : cases) EXPECT_EQ(Format(f, d), expected) << f;
  // Year 5 is padded to four digits, and hour 0 shows as 12 on the 12-hour clock.
  EXPECT_EQ(FormatDate({5, 1, 2, 0, 0, 0, 0, 0}, "yyyy h tt"), "0005 12 AM");
  EXPECT_THROW(FormatDate(d, "'open"), FormatError);
}

TEST(TextStrings, CaseTrimSplitReplace) {
  EXPECT_EQ(ToUpper("abc xyz ä 日本 ß"), "ABC XYZ ä 日本 ß");  // ASCII only
  EXPECT_EQ(ToLower("ABC Ä"), "abc Ä");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_TRUE(StartsWith("POLYGON_LOCATION", "POLY"));
  // A suffix longer than the text is simply no match; the comparison must not start before the
  // beginning of the text.
  EXPECT_FALSE(EndsWith("a", "ab"));
  EXPECT_EQ(Replace("aaa", "a", "bb"), "bbbbbb");
  EXPECT_EQ(Replace("x{0}y{0}", "{0}", ""), "xy");
  EXPECT_EQ(Replace("abc", "", "z"), "abc");
  // Split gives one piece more than there are separators and keeps empty pieces, so two commas
  // make three entries.
  EXPECT_EQ(Split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split("", ','), (std::vector<std::string>{""}));
  EXPECT_EQ(Split(",", ','), (std::vector<std::string>{"", ""}));
}

}  // namespace
}  // namespace engine::text
