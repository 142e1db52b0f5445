/*
 * Checks conversion between Unix time and calendar fields, date arithmetic, and the clock that
 * supplies the current time. The date tests compare against fixed tables and convert back, so an
 * error in either direction shows. The clock tests switch a process-wide clock between a virtual
 * source, driven by a function the test controls, and the operating system. Because that choice is
 * shared state, the fixture puts a fixed virtual clock back after each test.
 */
#include "engine/clock/wall_clock.hpp"

#include <gtest/gtest.h>

#include <ctime>

namespace engine {
namespace {

// The order of the members matters, as the tables fill them by position. Days of the week count
// from 0 for Sunday, so Thursday is 4, and days of the year count from 1.
struct Fields {
  int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

// Milliseconds are not compared here; tests that care about them check them separately.
void ExpectFields(const DateTime& t, const Fields& f) {
  EXPECT_EQ(t.year, f.year);
  EXPECT_EQ(t.month, f.month);
  EXPECT_EQ(t.day, f.day);
  EXPECT_EQ(t.hour, f.hour);
  EXPECT_EQ(t.minute, f.minute);
  EXPECT_EQ(t.second, f.second);
  EXPECT_EQ(t.dayOfWeek, f.dayOfWeek);
  EXPECT_EQ(t.dayOfYear, f.dayOfYear);
}

TEST(DateTime, FromUnixKnownDatesAndOffsets) {
  struct Case {
    int64_t unix;
    int offset;
    Fields expected;
  };
  // The offset is in minutes and is added to the Unix time before it is split into fields. For
  // example, 1709164799 is one second before midnight, and an offset of 60 makes it 00:59:59 on
  // the 29th.
  const Case cases[] = {
      {0, 0, {1970, 1, 1, 0, 0, 0, 4, 1}},
      {1709164800, 0, {2024, 2, 29, 0, 0, 0, 4, 60}},  // leap day, a Thursday
      {1700000000, 0, {2023, 11, 14, 22, 13, 20, 2, 318}},
      {-1, 0, {1969, 12, 31, 23, 59, 59, 3, 365}},
      {951782400, 0, {2000, 2, 29, 0, 0, 0, 2, 60}},  // 2000 is a leap year
      {4107542400, 0, {2100, 3, 1, 0, 0, 0, 1, 60}},  // 2100 is not
      {253402300799, 0, {9999, 12, 31, 23, 59, 59, 5, 365}},
      {-62135596800, 0, {1, 1, 1, 0, 0, 0, 1, 1}},
      // Offsets that move the wall clock across midnight and year ends.
      {1709164800 - 1, 60, {2024, 2, 29, 0, 59, 59, 4, 60}},
      {1709164800, -60, {2024, 2, 28, 23, 0, 0, 3, 59}},
      {1700000000, 120, {2023, 11, 15, 0, 13, 20, 3, 319}},
      {1704067200, -1, {2023, 12, 31, 23, 59, 0, 0, 365}},
      {1704067200 - 3600, 330, {2024, 1, 1, 4, 30, 0, 1, 1}},
      {1703980800, -720, {2023, 12, 30, 12, 0, 0, 6, 364}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unix << " offset " << c.offset);
    DateTime t = DateTime::FromUnix(c.unix, c.offset);
    ExpectFields(t, c.expected);
    EXPECT_EQ(t.millisecond, 0);
    // Going back needs the same offset, since the fields alone do not tell which one was applied.
    EXPECT_EQ(t.ToUnix(c.offset), c.unix);
  }
}

TEST(DateTime, MillisecondsAndNegativeTimes) {
  // One millisecond before the epoch belongs to the previous second: -1 ms is second -1 plus 999
  // ms.
  DateTime t = DateTime::FromUnixMilliseconds(-1, 0);
  ExpectFields(t, {1969, 12, 31, 23, 59, 59, 3, 365});
  EXPECT_EQ(t.millisecond, 999);
  EXPECT_EQ(t.ToUnixMilliseconds(0), -1);
  EXPECT_EQ(t.ToUnix(0), -1);  // floors rather than truncating toward zero
  DateTime u = DateTime::FromUnixMilliseconds(1709164800123, 0);
  EXPECT_EQ(u.millisecond, 123);
  EXPECT_EQ(u.ToUnix(0), 1709164800);
}

TEST(DateTime, CalendarArithmetic) {
  DateTime feb28 = DateTime::FromFields(2024, 2, 28, 18, 30, 5, 250);
  ExpectFields(feb28.AddDays(1), {2024, 2, 29, 18, 30, 5, 4, 60});
  ExpectFields(feb28.AddDays(2), {2024, 3, 1, 18, 30, 5, 5, 61});
  EXPECT_EQ(feb28.AddDays(1).millisecond, 250);
  ExpectFields(DateTime::FromFields(2023, 12, 31).AddDays(1), {2024, 1, 1, 0, 0, 0, 1, 1});
  // The span contains 29 February 2024, so going back a whole year from 1 March takes 366 days.
  ExpectFields(DateTime::FromFields(2024, 3, 1).AddDays(-366), {2023, 3, 1, 0, 0, 0, 3, 60});
  ExpectFields(feb28.Date(), {2024, 2, 28, 0, 0, 0, 3, 59});
  EXPECT_EQ(feb28.Date().millisecond, 0);
  ExpectFields(feb28.AddSeconds(6 * 3600), {2024, 2, 29, 0, 30, 5, 4, 60});
  // Out-of-range fields carry over.
  ExpectFields(DateTime::FromFields(2023, 13, 1), {2024, 1, 1, 0, 0, 0, 1, 1});
  // Day 0 is the day before the 1st, so this gives the last day of February, the 29th in 2024.
  ExpectFields(DateTime::FromFields(2024, 3, 0), {2024, 2, 29, 0, 0, 0, 4, 60});
  ExpectFields(DateTime::FromFields(2024, 1, 1, 0, 0, -1), {2023, 12, 31, 23, 59, 59, 0, 365});
  EXPECT_EQ(DateTime::FromFields(1970, 1, 2).DaysSinceEpoch(), 1);
}

TEST(DateTime, ComparisonAndFormatting) {
  DateTime a = DateTime::FromFields(2024, 2, 29, 12);
  DateTime b = a.AddSeconds(1);
  EXPECT_LT(a, b);
  EXPECT_GT(b, a);
  EXPECT_LE(a, a);
  EXPECT_EQ(a, DateTime::FromUnix(a.ToUnix(0), 0));
  EXPECT_NE(a, b);
  EXPECT_LT(a.Date(), a);
  EXPECT_EQ(text::Format("{0:yyyy-MM-dd} {0:dddd}", a), "2024-02-29 Thursday");
  EXPECT_EQ(text::Format("{0}", DateTime::FromUnix(1700000000, 0)), "2023-11-14 22:13:20");
  text::DateTimeArg arg = a.ToFormatArg();
  EXPECT_EQ(arg.dayOfWeek, 4);
  EXPECT_EQ(arg.hour, 12);
}

class WallClockTest : public testing::Test {
 protected:
  // Besides undoing the system clock, this drops the function set by a test. That function refers
  // to a local variable of the test body, which is gone by now, so a later call would read a dead
  // variable.
  void TearDown() override { WallClock::UseVirtualClock(1700000000, 0, nullptr); }
};

TEST_F(WallClockTest, VirtualClockIsEpochPlusElapsed) {
  double elapsed = 0;
  // The function captures elapsed by reference, so assigning to the variable moves the clock.
  WallClock::UseVirtualClock(1709164800 - 10, 90, [&] { return elapsed; });
  EXPECT_TRUE(WallClock::IsVirtual());
  EXPECT_EQ(WallClock::UtcNowUnix(), 1709164790);
  EXPECT_EQ(WallClock::UtcOffsetMinutes(), 90);
  elapsed = 12.75;
  EXPECT_EQ(WallClock::UtcNowUnix(), 1709164802);
  EXPECT_DOUBLE_EQ(WallClock::UtcNowUnixPrecise(), 1709164802.75);
  DateTime utc = WallClock::UtcNow();
  ExpectFields(utc, {2024, 2, 29, 0, 0, 2, 4, 60});
  EXPECT_EQ(utc.millisecond, 750);
  ExpectFields(WallClock::LocalNow(), {2024, 2, 29, 1, 30, 2, 4, 60});
  elapsed = -20.5;  // still floors
  // 1709164790 - 20.5 is 1709164769.5, which floors to 1709164769, or 23:59:29 on the day before.
  EXPECT_EQ(WallClock::UtcNowUnix(), 1709164769);
  ExpectFields(WallClock::UtcNow(), {2024, 2, 28, 23, 59, 29, 3, 59});

  WallClock::UseVirtualClock(1700000000, -300, nullptr);  // no function: nothing elapses
  EXPECT_EQ(WallClock::UtcNowUnix(), 1700000000);
  ExpectFields(WallClock::LocalNow(), {2023, 11, 14, 17, 13, 20, 2, 318});
}

TEST_F(WallClockTest, SystemClockFollowsTheOs) {
  WallClock::UseSystemClock();
  EXPECT_FALSE(WallClock::IsVirtual());
  // The system time is read first, so the clock under test can only be equal or later. The margin
  // of 2 s allows for a slow run.
  int64_t before = static_cast<int64_t>(std::time(nullptr));
  int64_t now = WallClock::UtcNowUnix();
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 2);
  EXPECT_NEAR(WallClock::UtcNowUnixPrecise(), static_cast<double>(now), 2.0);
  std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  EXPECT_EQ(WallClock::UtcOffsetMinutes(), local.tm_gmtoff / 60);
  DateTime utc = WallClock::UtcNow(), loc = WallClock::LocalNow();
  // Both times are converted with offset 0, which treats the local fields as if they were UTC.
  // Their difference is then the offset itself in seconds, give or take the moment between the two
  // readings.
  int64_t diff = loc.ToUnix(0) - utc.ToUnix(0);
  EXPECT_NEAR(static_cast<double>(diff), WallClock::UtcOffsetMinutes() * 60.0, 2.0);
}

}  // namespace
}  // namespace engine
