#pragma once
// Calendar time without a time-zone database: a DateTime is a wall-clock reading (proleptic Gregorian) for a given
// UTC offset. WallClock reads the OS clock on desktop, or a virtual clock (epoch + virtual real seconds) headless.
#include <compare>
#include <cstdint>
#include <functional>

#include "engine/text/format.hpp"

namespace engine {

struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 4;  // 0 = Sunday
  int dayOfYear = 1;  // 1 = January 1st

  static DateTime FromUnix(int64_t unixSeconds, int utcOffsetMinutes);
  static DateTime FromUnixMilliseconds(int64_t unixMilliseconds, int utcOffsetMinutes);
  // Fields out of range carry over (month 13 is January of the next year, second 60 the next minute).
  static DateTime FromFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                             int millisecond = 0);

  int64_t ToUnix(int utcOffsetMinutes) const;  // whole seconds; milliseconds are dropped
  int64_t ToUnixMilliseconds(int utcOffsetMinutes) const;
  int64_t DaysSinceEpoch() const;  // of the calendar date, 1970-01-01 = 0
  DateTime Date() const;           // midnight of the same day
  DateTime AddDays(int days) const;
  DateTime AddSeconds(int64_t seconds) const;

  text::DateTimeArg ToFormatArg() const;
  operator text::DateTimeArg() const { return ToFormatArg(); }  // lets text::Format print a DateTime

  friend bool operator==(const DateTime& a, const DateTime& b) { return a.Key() == b.Key(); }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a.Key() <=> b.Key(); }

 private:
  int64_t Key() const { return ToUnixMilliseconds(0); }
};

class WallClock {
 public:
  static int64_t UtcNowUnix();
  static double UtcNowUnixPrecise();
  static DateTime UtcNow();
  static DateTime LocalNow();
  static int UtcOffsetMinutes();

  static void UseSystemClock();  // OS clock; local offset from localtime_r
  // now = epochUnix + elapsedRealSeconds(); a null function counts as 0 elapsed. This is also the state before any
  // configuration, with epoch 1700000000 and offset 0.
  static void UseVirtualClock(int64_t epochUnix, int utcOffsetMinutes, std::function<double()> elapsedRealSeconds);
  static bool IsVirtual();
};

}  // namespace engine
