/*
 * Converts between Unix time and calendar fields with integer arithmetic, and reads the current
 * time from the system clock or from a virtual one. Fields are built in FromUnixMilliseconds; the
 * other constructors and the date arithmetic go through milliseconds and back through it, which
 * also brings out-of-range fields into range. Both time sources share one process-wide state,
 * which UseSystemClock and UseVirtualClock switch.
 */
#include "engine/clock/wall_clock.hpp"

#include <cmath>
#include <ctime>

namespace engine {
namespace {

// Rounds toward negative infinity, where plain division truncates toward zero: FloorDiv(-1, 7) is
// 0 - 1 = -1, which makes FloorMod(-1, 7) 6. Times before 1970 depend on it.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Howard Hinnant's civil-date algorithms (proleptic Gregorian).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // The year starts in March here, so January and February count to the year before and a leap day
  // comes last.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // Days since 1 March: April (m = 4) gives (153 + 2) / 5 = 31, January gives 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 has era 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t y;
  int m, d;
};

constexpr Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999, which gives year 399 and not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(CivilFromDays(19782).d == 29);  // 2024-02-29

struct ClockState {
  bool isVirtual = true;
  int64_t epoch = 1700000000;
  int offsetMinutes = 0;
  // While empty, the virtual clock stands still at epoch.
  std::function<double()> elapsed;
};

ClockState& State() {
  static ClockState s;
  return s;
}

double SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

DateTime DateTime::FromUnixMilliseconds(int64_t unixMs, int utcOffsetMinutes) {
  // Shifting before the split makes every field local, weekday and day of year included.
  const int64_t local = unixMs + int64_t{utcOffsetMinutes} * 60000;
  const int64_t days = FloorDiv(local, 86400000);
  // Lies in 0..86399999 even before 1970: unixMs -1 gives day -1 and 86399999, which is
  // 23:59:59.999 on 31 December 1969.
  const int64_t msOfDay = local - days * 86400000;
  const Civil c = CivilFromDays(days);
  DateTime t;
  t.year = static_cast<int>(c.y);
  t.month = c.m;
  t.day = c.d;
  t.hour = static_cast<int>(msOfDay / 3600000);
  t.minute = static_cast<int>(msOfDay / 60000 % 60);
  t.second = static_cast<int>(msOfDay / 1000 % 60);
  t.millisecond = static_cast<int>(msOfDay % 1000);
  // Sunday is 0.
  t.dayOfWeek = static_cast<int>(FloorMod(days + 4, 7));  // 1970-01-01 was a Thursday
  t.dayOfYear = static_cast<int>(days - DaysFromCivil(c.y, 1, 1) + 1);
  return t;
}

DateTime DateTime::FromUnix(int64_t unixSeconds, int utcOffsetMinutes) {
  return FromUnixMilliseconds(unixSeconds * 1000, utcOffsetMinutes);
}

DateTime DateTime::FromFields(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.millisecond = millisecond;
  // The round trip carries overflow and fills in weekday and day of year: month 13 of 2023 becomes
  // January 2024.
  return FromUnixMilliseconds(t.ToUnixMilliseconds(0), 0);
}

int64_t DateTime::DaysSinceEpoch() const {
  const int64_t m0 = int64_t{month} - 1;
  // Months carry into the year, and the day is a plain offset from the first: month 0 is December
  // of the year before, and 30 February 2024 is 1 March.
  return DaysFromCivil(year + FloorDiv(m0, 12), FloorMod(m0, 12) + 1, 1) + (day - 1);
}

int64_t DateTime::ToUnixMilliseconds(int utcOffsetMinutes) const {
  const int64_t local = DaysSinceEpoch() * 86400000 + int64_t{hour} * 3600000 + int64_t{minute} * 60000 +
                        int64_t{second} * 1000 + millisecond;
  return local - int64_t{utcOffsetMinutes} * 60000;
}

// Floors, so -1 ms belongs to second -1, not 0.
int64_t DateTime::ToUnix(int utcOffsetMinutes) const { return FloorDiv(ToUnixMilliseconds(utcOffsetMinutes), 1000); }

DateTime DateTime::Date() const { return FromUnixMilliseconds(DaysSinceEpoch() * 86400000, 0); }

DateTime DateTime::AddDays(int days) const {
  return FromUnixMilliseconds(ToUnixMilliseconds(0) + int64_t{days} * 86400000, 0);
}

DateTime DateTime::AddSeconds(int64_t seconds) const {
  return FromUnixMilliseconds(ToUnixMilliseconds(0) + seconds * 1000, 0);
}

text::DateTimeArg DateTime::ToFormatArg() const {
  return {year, month, day, hour, minute, second, millisecond, dayOfWeek};
}

double WallClock::UtcNowUnixPrecise() {
  const ClockState& s = State();
  if (!s.isVirtual) return SystemNow();
  return static_cast<double>(s.epoch) + (s.elapsed ? s.elapsed() : 0.0);
}

int64_t WallClock::UtcNowUnix() {
  const ClockState& s = State();
  if (!s.isVirtual) return static_cast<int64_t>(std::time(nullptr));
  // Only the elapsed part is floored, so the epoch stays an exact integer.
  return s.epoch + static_cast<int64_t>(std::floor(s.elapsed ? s.elapsed() : 0.0));
}

DateTime WallClock::UtcNow() {
  return DateTime::FromUnixMilliseconds(static_cast<int64_t>(std::floor(UtcNowUnixPrecise() * 1000)), 0);
}

DateTime WallClock::LocalNow() {
  return DateTime::FromUnixMilliseconds(static_cast<int64_t>(std::floor(UtcNowUnixPrecise() * 1000)),
                                        UtcOffsetMinutes());
}

int WallClock::UtcOffsetMinutes() {
  const ClockState& s = State();
  if (s.isVirtual) return s.offsetMinutes;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  // tm_gmtoff is in seconds east of UTC and includes daylight saving.
  return static_cast<int>(local.tm_gmtoff / 60);
}

void WallClock::UseSystemClock() {
  ClockState& s = State();
  s.isVirtual = false;
  s.elapsed = nullptr;
}

void WallClock::UseVirtualClock(int64_t epochUnix, int utcOffsetMinutes, std::function<double()> elapsedRealSeconds) {
  ClockState& s = State();
  s.isVirtual = true;
  s.epoch = epochUnix;
  s.offsetMinutes = utcOffsetMinutes;
  s.elapsed = std::move(elapsedRealSeconds);
}

bool WallClock::IsVirtual() { return State().isVirtual; }

}  // namespace engine
