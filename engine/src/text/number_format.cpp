/*
 * Formats numbers by first turning them into a sign, a digit string and a decimal scale, then
 * laying those digits out as text. The public functions handle empty specs and non-finite values,
 * build a Decimal, and pass it to FormatDecimal. A letter with an optional precision goes to
 * FormatStandard; other specs go to FormatCustom, which picks a section and renders it token by
 * token. Rounding and percent scaling work on the decimal digits, so they add no binary error.
 */
#include "number_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/text/format.hpp"

namespace engine::text::detail {
namespace {

// Keeps equal values in one form. The scale counts from the front, so removing digits at the back
// leaves it unchanged, except that zero is reset to scale 0.
void StripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.scale = 0;
}

// Parses "d.ddde+XX" (as printed by to_chars or %e) into a Decimal.
Decimal ParseScientific(const char* s, bool negative) {
  Decimal d;
  d.negative = negative;
  const char* p = s;
  while (*p && *p != 'e' && *p != 'E') {
    if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    ++p;
  }
  int exp = 0;
  if (*p) exp = std::atoi(p + 1);
  size_t lead = d.digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    d.digits.clear();
    d.scale = 0;
    return d;
  }
  d.digits.erase(0, lead);
  // The printed exponent counts from the first digit, while scale counts from a point before it,
  // hence the +1. "1.50e+03" gives digits "15" and scale 4, which is 0.15 * 10^4.
  d.scale = exp + 1 - static_cast<int>(lead);
  StripTrailingZeros(d);
  return d;
}

// Keeps `keep` leading digits, rounding half away from zero as .NET's formatter does.
void Round(Decimal& d, int keep) {
  if (d.digits.empty()) return;
  // A negative keep means the value lies more than one place below the last kept position, so it
  // rounds to zero.
  if (keep < 0) {
    d.digits.clear();
    d.scale = 0;
    return;
  }
  if (keep >= static_cast<int>(d.digits.size())) return;
  // With keep 0 the first digit still decides: 0.5 at no decimals has digits "5" and scale 0, and
  // becomes "1" with scale 1.
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // The carry ran past the front, so the number gains a digit. Keeping two digits of 9.96
      // turns "99" into "100" and raises the scale from 1 to 2; stripping then leaves "1", which
      // reads as 10.
      d.digits.insert(d.digits.begin(), '1');
      ++d.scale;
    }
  }
  StripTrailingZeros(d);
}

// Power 0 is the ones place and -1 the tenths. Places outside the stored digits read as '0', which
// restores stripped zeros. In 123.45 (scale 3), power 2 reads index 0 and power -1 reads index 3.
char DigitAt(const Decimal& d, int power) {
  int idx = d.scale - 1 - power;
  return idx >= 0 && idx < static_cast<int>(d.digits.size()) ? d.digits[idx] : '0';
}

bool IsZero(const Decimal& d) { return d.digits.empty(); }

// Walks from the highest power down, so separators depend on distance from the ones place: 1234567
// becomes "1,234,567". Values below one give a single "0".
std::string IntegerPart(const Decimal& d, bool grouping) {
  std::string out;
  int n = std::max(d.scale, 0);
  if (n == 0) return "0";
  for (int p = n - 1; p >= 0; --p) {
    out.push_back(DigitAt(d, p));
    if (grouping && p > 0 && p % 3 == 0) out.push_back(',');
  }
  return out;
}

std::string FractionPart(const Decimal& d, int decimals) {
  std::string out;
  for (int j = 1; j <= decimals; ++j) out.push_back(DigitAt(d, -j));
  return out;
}

// A value rounded to zero loses its minus sign, so callers ask for the sign after rounding.
std::string SignFor(const Decimal& d) { return d.negative && !IsZero(d) ? "-" : ""; }

// The exponent is widened before negation, so even the smallest int has a valid magnitude. Zeros
// are added before the sign: (-5, 3) gives "-005".
std::string ExponentText(int exp, int minDigits, bool plus) {
  std::string digits = std::to_string(exp < 0 ? -static_cast<int64_t>(exp) : exp);
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return (exp < 0 ? "-" : plus ? "+" : "") + digits;
}

// Shortest / general layout: fixed unless the exponent is out of range.
std::string General(Decimal d, int maxDigits, char expChar) {
  // Unlike SignFor, this keeps the sign of negative zero.
  if (IsZero(d)) return d.negative ? "-0" : "0";
  std::string out = d.negative ? "-" : "";
  int len = static_cast<int>(d.digits.size());
  // 0.0001 has scale -3 and stays fixed, while 0.00001 has scale -4 and becomes "1E-05". At the
  // top, a scale above maxDigits would need padding zeros beyond the allowed precision.
  if (d.scale > maxDigits || d.scale < -3) {
    out.push_back(d.digits[0]);
    if (len > 1) out += "." + d.digits.substr(1);
    out.push_back(expChar);
    out += ExponentText(d.scale - 1, 2, true);
    return out;
  }
  if (d.scale <= 0) {
    out += "0." + std::string(-d.scale, '0') + d.digits;
  } else {
    out += IntegerPart(d, false);
    if (len > d.scale) out += "." + d.digits.substr(d.scale);
  }
  return out;
}

std::string Scientific(Decimal d, int decimals, char expChar, int minExpDigits) {
  Round(d, decimals + 1);
  // The exponent is read after rounding because a carry can raise it: 9.996 with two decimals
  // becomes "1.00E+001". Zero has no leading digit and uses exponent 0.
  int exp = IsZero(d) ? 0 : d.scale - 1;
  std::string out = SignFor(d);
  out.push_back(IsZero(d) ? '0' : d.digits[0]);
  if (decimals > 0) {
    out.push_back('.');
    for (int j = 1; j <= decimals; ++j) out.push_back(j < static_cast<int>(d.digits.size()) ? d.digits[j] : '0');
  }
  out.push_back(expChar);
  out += ExponentText(exp, minExpDigits, true);
  return out;
}

std::string Fixed(Decimal d, int decimals, bool grouping) {
  // Scale is the number of digits before the point, so adding decimals gives the digits to keep.
  // Taking the sign afterwards makes -0.001 print as "0.00" at two decimals.
  Round(d, d.scale + decimals);
  std::string out = SignFor(d) + IntegerPart(d, grouping);
  if (decimals > 0) out += "." + FractionPart(d, decimals);
  return out;
}

// Reads only the places at or above the ones. Callers have already rejected non-integers, and the
// value came from at most 64 bits, so it fits.
uint64_t Magnitude(const Decimal& d) {
  uint64_t v = 0;
  for (int p = d.scale - 1; p >= 0; --p) v = v * 10 + static_cast<uint64_t>(DigitAt(d, p) - '0');
  return v;
}

struct Standard {
  char letter;
  int precision;  // -1 when absent
};

// Accepts one letter followed by up to three digits, such as "F2". Anything else returns nullopt
// and is treated as a custom pattern; a well-formed but unknown letter is rejected later by
// FormatStandard.
std::optional<Standard> ParseStandard(std::string_view spec) {
  if (spec.empty() || !std::isalpha(static_cast<unsigned char>(spec[0]))) return std::nullopt;
  if (spec.size() > 4) return std::nullopt;
  for (size_t i = 1; i < spec.size(); ++i)
    if (spec[i] < '0' || spec[i] > '9') return std::nullopt;
  int precision = spec.size() > 1 ? std::atoi(std::string(spec.substr(1)).c_str()) : -1;
  return Standard{spec[0], precision};
}

// Two's complement text for negatives, 32 bits wide when the value fits an int.
std::string Hex(const Decimal& d, int64_t signedValue, bool lower, int minDigits) {
  // The digits hold only the absolute value, so negatives take their bits from signedValue. Thus
  // -1 gives "FFFFFFFF", and a value below INT32_MIN keeps 64 bits.
  uint64_t v = d.negative ? static_cast<uint64_t>(signedValue) : Magnitude(d);
  if (d.negative && signedValue >= INT32_MIN) v &= 0xffffffffull;
  const char* set = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out;
  // The body runs at least once, so zero gives "0".
  do {
    out.insert(out.begin(), set[v & 15]);
    v >>= 4;
  } while (v);
  if (static_cast<int>(out.size()) < minDigits) out.insert(0, minDigits - out.size(), '0');
  return out;
}

std::string FormatStandard(const Decimal& d, Standard s, int64_t signedValue, std::string_view spec) {
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(s.letter)));
  bool lower = s.letter != up;
  switch (up) {
    case 'D': {
      if (!d.integer) throw FormatError("format '" + std::string(spec) + "' needs an integer");
      std::string digits = IntegerPart(d, false);
      // Precision is a minimum digit count that excludes the sign: -5 with "D3" gives "-005".
      if (static_cast<int>(digits.size()) < s.precision) digits.insert(0, s.precision - digits.size(), '0');
      return SignFor(d) + digits;
    }
    case 'X':
      if (!d.integer) throw FormatError("format '" + std::string(spec) + "' needs an integer");
      return Hex(d, signedValue, lower, s.precision);
    case 'F':
      return Fixed(d, s.precision < 0 ? 2 : s.precision, false);
    case 'N':
      return Fixed(d, s.precision < 0 ? 2 : s.precision, true);
    case 'P': {
      Decimal p = d;
      // Moving the scale by two multiplies by 100 exactly: 0.256 becomes 25.6 and prints as
      // "25.60%". Zero is skipped to keep its scale at 0.
      if (!IsZero(p)) p.scale += 2;
      return Fixed(p, s.precision < 0 ? 2 : s.precision, true) + "%";
    }
    case 'E':
      return Scientific(d, s.precision < 0 ? 6 : s.precision, lower ? 'e' : 'E', 3);
    case 'G':
    case 'R': {
      char e = lower ? 'e' : 'E';
      // An explicit precision both rounds and limits fixed layout, so 1234 with "G2" becomes
      // "1.2E+03". Without one, integers print in full and other values keep the digits they were
      // built with.
      if (up == 'G' && s.precision > 0) {
        Decimal r = d;
        Round(r, s.precision);
        return General(r, s.precision, e);
      }
      if (d.integer) return SignFor(d) + IntegerPart(d, false);
      return General(d, std::max(static_cast<int>(d.digits.size()), d.customPrecision), e);
    }
    default:
      throw FormatError("unknown number format '" + std::string(spec) + "'");
  }
}

// ---- custom formats ("0.##", "#,0", "0.0E+0", sections separated by ';') ----

enum class Tok { Zero, Hash, Point, Comma, Percent, Permille, Exp, Literal };

struct Token {
  Tok kind;
  std::string text;  // literal text, or the 'E'/'e' letter for Exp
  int expDigits = 0;
  bool expPlus = false;
};

// Splits a section into placeholders and literals in source order; the renderer later walks the
// list twice. Quoted and escaped characters become Literal tokens here, so they can't act as
// placeholders.
std::vector<Token> Tokenize(std::string_view f) {
  std::vector<Token> out;
  bool seenExp = false;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '0')
      out.push_back({Tok::Zero, ""});
    else if (c == '#')
      out.push_back({Tok::Hash, ""});
    else if (c == '.')
      out.push_back({Tok::Point, ""});
    else if (c == ',')
      out.push_back({Tok::Comma, ""});
    else if (c == '%')
      out.push_back({Tok::Percent, "%"});
    else if (f.substr(i, 3) == "\xE2\x80\xB0") {
      out.push_back({Tok::Permille, "\xE2\x80\xB0"});
      i += 2;
    } else if ((c == 'E' || c == 'e') && !seenExp) {
      size_t j = i + 1;
      bool plus = false;
      if (j < f.size() && (f[j] == '+' || f[j] == '-')) plus = f[j++] == '+';
      size_t zeros = 0;
      while (j + zeros < f.size() && f[j + zeros] == '0') ++zeros;
      // An 'E' without a following zero is ordinary text. Only the letter is consumed, so a sign
      // after it is scanned again as a literal.
      if (zeros == 0) {
        out.push_back({Tok::Literal, std::string(1, c)});
        continue;
      }
      seenExp = true;
      out.push_back({Tok::Exp, std::string(1, c), static_cast<int>(zeros), plus});
      // Stops on the last zero because the loop adds one more.
      i = j + zeros - 1;
    } else if (c == '\\') {
      if (i + 1 < f.size()) out.push_back({Tok::Literal, std::string(1, f[++i])});
    } else if (c == '\'' || c == '"') {
      size_t end = f.find(c, i + 1);
      // A missing closing quote makes the rest of the section literal.
      if (end == std::string_view::npos) end = f.size();
      out.push_back({Tok::Literal, std::string(f.substr(i + 1, end - i - 1))});
      i = end;
    } else {
      out.push_back({Tok::Literal, std::string(1, c)});
    }
  }
  return out;
}

// Semicolons inside quotes or after a backslash don't split. The result has at least one element,
// which may be empty, so FormatCustom can index the first section.
std::vector<std::string_view> SplitSections(std::string_view f) {
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\\') {
      ++i;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.push_back(f.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(f.substr(start));
  return out;
}

// Works in two passes. The first counts placeholders and finds grouping and scaling, since the
// number must be scaled and rounded before a digit can be placed. The second emits tokens from
// left to right. d is a private copy and may be changed freely.
std::string FormatCustomSection(Decimal d, std::string_view section, bool printSign) {
  std::vector<Token> toks = Tokenize(section);
  int intPlaceholders = 0, firstZeroInt = -1, decPlaceholders = 0, lastZeroDec = 0, percent = 0, permille = 0;
  int scaleCommas = 0;
  bool grouping = false, hasPoint = false, sci = false;
  // Commas between integer placeholders group; commas right after them scale down by 1000 each.
  {
    bool inInt = true;
    int pendingCommas = 0;
    for (const Token& t : toks) {
      bool digit = t.kind == Tok::Zero || t.kind == Tok::Hash;
      if (t.kind == Tok::Exp) {
        sci = true;
        inInt = false;
      }
      if (t.kind == Tok::Point && !hasPoint && !sci) {
        hasPoint = true;
        inInt = false;
        scaleCommas += pendingCommas;
        pendingCommas = 0;
      }
      if (t.kind == Tok::Percent) ++percent;
      if (t.kind == Tok::Permille) ++permille;
      if (digit && inInt) {
        if (pendingCommas) grouping = true;
        pendingCommas = 0;
        // Integer placeholders from the first '0' onward print even without a digit, so "000"
        // shows 5 as "005".
        if (t.kind == Tok::Zero && firstZeroInt < 0) firstZeroInt = intPlaceholders;
        ++intPlaceholders;
      } else if (digit && hasPoint && !sci) {
        ++decPlaceholders;
        // Decimals up to the last '0' are mandatory; later '#' places print only while digits
        // remain. "0.0##" shows 1.5 as "1.5".
        if (t.kind == Tok::Zero) lastZeroDec = decPlaceholders;
      }
      if (t.kind == Tok::Comma && inInt && intPlaceholders > 0) ++pendingCommas;
    }
    // Trailing commas also count when the section has no point: "0,," turns 1234567 into "1".
    if (inInt) scaleCommas += pendingCommas;
  }

  // Scaling comes before rounding, so 0.256 with "0%" rounds 25.6 and gives "26%". Rounding first
  // would leave zero.
  if (!IsZero(d)) d.scale += 2 * percent + 3 * permille - 3 * scaleCommas;
  int exponent = 0;
  if (sci) {
    Round(d, std::max(intPlaceholders + decPlaceholders, 1));
    if (!IsZero(d)) {
      // The integer placeholders fix how many digits stand before the point, and the exponent
      // absorbs the rest. For 1234.5 with "0.0E+0", rounding leaves "12" at scale 4, so the
      // exponent is 3 and the output is "1.2E+3".
      exponent = d.scale - intPlaceholders;
      d.scale = intPlaceholders;
    }
  } else {
    Round(d, d.scale + decPlaceholders);
  }

  const int intDigits = std::max(d.scale, 0);
  const int fracDigits = std::max(static_cast<int>(d.digits.size()) - d.scale, 0);
  std::string out = printSign && d.negative && !IsZero(d) ? "-" : "";
  int intIndex = 0, decIndex = 0;
  bool afterPoint = false, afterExp = false;
  auto emitInt = [&](int power, bool forced, bool& any) {
    if (power < intDigits || forced) {
      out.push_back(DigitAt(d, power));
      any = true;
    }
    // A separator needs a digit before it, so "#,###" shows 12 without a leading comma.
    if (any && grouping && power > 0 && power % 3 == 0) out.push_back(',');
  };
  bool anyInt = false;
  for (const Token& t : toks) {
    bool digit = t.kind == Tok::Zero || t.kind == Tok::Hash;
    if (digit && afterExp) continue;
    if (digit && !afterPoint) {
      if (intIndex >= intPlaceholders) continue;
      int power = intPlaceholders - 1 - intIndex;
      bool forced = firstZeroInt >= 0 && intIndex >= firstZeroInt;
      // The first placeholder also takes the digits that exceed the pattern. For 1234567 under
      // "#,0" it emits powers 6 down to 1, and the second placeholder emits power 0.
      int top = intIndex == 0 ? std::max(intDigits - 1, power) : power;
      for (int p = top; p >= power; --p) emitInt(p, forced && p == power, anyInt);
      ++intIndex;
    } else if (digit) {
      ++decIndex;
      if (decIndex <= lastZeroDec || decIndex <= fracDigits) out.push_back(DigitAt(d, -decIndex));
    } else if (t.kind == Tok::Point) {
      if (afterPoint) continue;
      afterPoint = true;
      // With no integer placeholders, the integer digits come out at the point: ".00" shows 12.5
      // as "12.50" and 0.5 as ".50".
      if (intPlaceholders == 0)
        for (int p = intDigits - 1; p >= 0; --p) emitInt(p, false, anyInt);
      // The point is omitted when no decimals follow, so "0.##" shows 3 as "3".
      if (lastZeroDec > 0 || (decPlaceholders > 0 && fracDigits > 0)) out.push_back('.');
    } else if (t.kind == Tok::Exp) {
      afterPoint = afterExp = true;
      out += t.text + ExponentText(exponent, t.expDigits, t.expPlus);
    } else if (t.kind == Tok::Comma) {
      continue;
    } else {
      out += t.text;
    }
  }
  return out;
}

// Sections mean positive, negative and zero in that order. The negative section supplies its own
// marking, so -2.5 under "0.0;(0.0)" gives "(2.5)". An empty chosen section falls back to the
// first, with the automatic minus sign restored.
std::string FormatCustom(const Decimal& d, std::string_view spec) {
  std::vector<std::string_view> sections = SplitSections(spec);
  size_t idx = 0;
  if (IsZero(d) && sections.size() >= 3)
    idx = 2;
  else if (d.negative && !IsZero(d) && sections.size() >= 2)
    idx = 1;
  if (sections[idx].empty()) idx = 0;
  return FormatCustomSection(d, sections[idx], idx == 0);
}

std::string FormatDecimal(const Decimal& d, std::string_view spec, int64_t signedValue) {
  if (auto s = ParseStandard(spec)) return FormatStandard(d, *s, signedValue, spec);
  return FormatCustom(d, spec);
}

// Must run before conversion to Decimal: the printed names contain no digits, so ParseScientific
// would read them as zero.
std::optional<std::string> NonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  return std::nullopt;
}

}  // namespace

Decimal FromUnsigned(uint64_t v) {
  Decimal d;
  d.integer = true;
  d.digits = std::to_string(v);
  if (v == 0) d.digits.clear();
  // The scale is taken before stripping: 1200 has scale 4 and then keeps only "12". Zero is
  // cleared first so that it ends with no digits and scale 0.
  d.scale = static_cast<int>(d.digits.size());
  StripTrailingZeros(d);
  return d;
}

Decimal FromInteger(int64_t v) {
  // Negating in unsigned arithmetic gives the right magnitude for INT64_MIN, where signed negation
  // would overflow.
  uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  Decimal d = FromUnsigned(mag);
  d.negative = v < 0;
  return d;
}

Decimal FromDouble(double v, int precision) {
  char buf[64];
  if (precision <= 0) {
    // to_chars writes no terminator, so one byte is held back for the zero that ParseScientific
    // needs.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific);
    *r.ptr = 0;
  } else {
    // %e prints one digit before the point, so precision - 1 decimals give precision significant
    // digits.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
  }
  // signbit, unlike a comparison with zero, also preserves the sign of -0.0.
  Decimal d = ParseScientific(buf, std::signbit(v));
  d.customPrecision = 15;
  return d;
}

Decimal FromFloat(float v, int precision) {
  Decimal d;
  if (precision <= 0) {
    char buf[64];
    // The float overload finds the shortest digits that identify a float, so 0.1f gives "1";
    // widening to double first would expose extra digits.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific);
    *r.ptr = 0;
    d = ParseScientific(buf, std::signbit(v));
  } else {
    d = FromDouble(static_cast<double>(v), precision);
  }
  // Set last because FromDouble has already stored 15.
  d.customPrecision = 7;
  return d;
}

std::string FormatShortestDouble(double v) {
  if (auto s = NonFinite(v)) return *s;
  Decimal d = FromDouble(v, 0);
  // The limit grows with the digit count, so a value with 17 significant digits isn't forced into
  // exponent form. 1e15 has scale 16 and prints as "1E+15".
  return General(d, std::max(static_cast<int>(d.digits.size()), 15), 'E');
}

std::string FormatShortestFloat(float v) {
  if (auto s = NonFinite(v)) return *s;
  Decimal d = FromFloat(v, 0);
  return General(d, std::max(static_cast<int>(d.digits.size()), 7), 'E');
}

std::string FormatInteger(int64_t v, std::string_view spec) {
  if (spec.empty()) return std::to_string(v);
  return FormatDecimal(FromInteger(v), spec, v);
}

std::string FormatUnsigned(uint64_t v, std::string_view spec) {
  if (spec.empty()) return std::to_string(v);
  // Unsigned values are not negative, so Hex doesn't use the signed argument and 0 is enough.
  return FormatDecimal(FromUnsigned(v), spec, 0);
}

// Like the Mono runtime, a spec sees the value rounded to 15 (double) or 7 (float) significant digits first.
std::string FormatDoubleSpec(double v, std::string_view spec) {
  if (spec.empty()) return FormatShortestDouble(v);
  if (auto s = NonFinite(v)) return *s;
  auto st = ParseStandard(spec);
  if (st &&
      (st->letter == 'R' || st->letter == 'r' || ((st->letter == 'G' || st->letter == 'g') && st->precision <= 0)))
    return FormatDecimal(FromDouble(v, 0), spec, 0);
  // Rounding to 15 digits first hides binary error: 2.675 is stored slightly low, but becomes
  // exactly 2.675 here and "F2" gives "2.68".
  return FormatDecimal(FromDouble(v, 15), spec, 0);
}

std::string FormatFloatSpec(float v, std::string_view spec) {
  if (spec.empty()) return FormatShortestFloat(v);
  if (auto s = NonFinite(v)) return *s;
  auto st = ParseStandard(spec);
  if (st &&
      (st->letter == 'R' || st->letter == 'r' || ((st->letter == 'G' || st->letter == 'g') && st->precision <= 0)))
    return FormatDecimal(FromFloat(v, 0), spec, 0);
  // The same step at 7 digits lets 0.35f, stored just below 0.35, give "0.4" with "F1".
  return FormatDecimal(FromFloat(v, 7), spec, 0);
}

}  // namespace engine::text::detail
