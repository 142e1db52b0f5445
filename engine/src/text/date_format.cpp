/*
 * Renders a date argument under a pattern made of repeated letters. An empty spec gets a default
 * pattern and a known one-letter spec is swapped for a longer one. A single left-to-right loop
 * then takes a run of equal characters at a time and appends its text. The run's length picks the
 * padding or the short or long name, while quotes, backslash and percent replace that length to
 * control how far the loop moves.
 */
#include <string>

#include "engine/text/format.hpp"

namespace engine::text {
namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Zeros go between the sign and the digits, and width is only a minimum: (-5, 3) gives "-005"
// while (2024, 3) stays "2024".
std::string Padded(long long v, size_t width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return v < 0 ? "-" + s : s;
}

// A single letter without a case here, such as "M", comes back unchanged and is then read as a
// custom pattern.
std::string_view Expand(std::string_view spec) {
  if (spec.size() != 1) return spec;
  switch (spec[0]) {
    case 'd':
      return "MM/dd/yyyy";
    case 'D':
      return "dddd, dd MMMM yyyy";
    case 't':
      return "HH:mm";
    case 'T':
      return "HH:mm:ss";
    case 'g':
      return "MM/dd/yyyy HH:mm";
    case 'G':
      return "MM/dd/yyyy HH:mm:ss";
    case 's':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 'u':
      return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    default:
      return spec;
  }
}

}  // namespace

std::string FormatDate(const DateTimeArg& d, std::string_view spec) {
  std::string_view f = spec.empty() ? std::string_view("yyyy-MM-dd HH:mm:ss") : Expand(spec);
  std::string out;
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == c) ++n;
    // An out-of-range month or weekday gives an empty name instead of indexing outside the table;
    // the numeric forms still print the raw value.
    const std::string_view month = d.month >= 1 && d.month <= 12 ? kMonths[d.month - 1] : "";
    const std::string_view day = d.dayOfWeek >= 0 && d.dayOfWeek <= 6 ? kDays[d.dayOfWeek] : "";
    switch (c) {
      case 'y':
        if (n <= 2)
          out += Padded(d.year % 100, n);
        else
          out += Padded(d.year, n);
        break;
      case 'M':
        if (n <= 2)
          out += Padded(d.month, n);
        else if (n == 3)
          out += month.substr(0, 3);
        else
          out += month;
        break;
      case 'd':
        if (n <= 2)
          out += Padded(d.day, n);
        else if (n == 3)
          out += day.substr(0, 3);
        else
          out += day;
        break;
      case 'H':
        out += Padded(d.hour, std::min<size_t>(n, 2));
        break;
      case 'h':
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        out += Padded(d.hour % 12 == 0 ? 12 : d.hour % 12, std::min<size_t>(n, 2));
        break;
      case 'm':
        out += Padded(d.minute, std::min<size_t>(n, 2));
        break;
      case 's':
        out += Padded(d.second, std::min<size_t>(n, 2));
        break;
      case 't':
        out += n == 1 ? (d.hour < 12 ? "A" : "P") : (d.hour < 12 ? "AM" : "PM");
        break;
      case 'f':
      case 'F': {
        // Seven digits are built so that runs up to "fffffff" can be cut from the left: 120 ms
        // becomes "1200000", "ff" takes "12", and "FFF" takes "120" and trims it to "12".
        std::string frac = Padded(d.millisecond, 3) + "0000";
        frac.resize(std::min<size_t>(n, 7));
        if (c == 'F') {
          while (!frac.empty() && frac.back() == '0') frac.pop_back();
          // With no fraction left, the point already written goes too, so "ss.FFF" at 5 s and 0 ms
          // gives "05".
          if (frac.empty() && !out.empty() && out.back() == '.') out.pop_back();
        }
        out += frac;
        break;
      }
      case 'g':
        out += "A.D.";
        break;
      case 'z':
      case 'K':
        break;  // no offset is carried
      case '\'':
      case '"': {
        size_t end = f.find(c, i + 1);
        if (end == std::string_view::npos)
          throw FormatError("unclosed quote in date format \"" + std::string(f) + "\"");
        out += f.substr(i + 1, end - i - 1);
        // The run length is replaced by the quoted span including both quotes, so an adjacent pair
        // is an empty literal.
        n = end - i + 1;
        break;
      }
      case '\\':
        if (i + 1 < f.size()) out.push_back(f[i + 1]);
        n = 2;
        break;
      case '%':
        n = 1;
        break;  // "%d" is the custom one-letter form
      default:
        out.append(n, c);
        break;
    }
    i += n;
  }
  return out;
}

}  // namespace engine::text
