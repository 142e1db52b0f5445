/*
 * Finds week starts and weekday positions by counting days from the weekday number.
 */
#include "foundation/date_time_extensions.hpp"

namespace Zolt {

engine::DateTime DateTimeExtensions::StartOfWeek(const engine::DateTime& date, DayOfWeek startDay) {
  // Adding 7 keeps the remainder non-negative: Sunday with a Monday start gives (0 - 1 + 7) % 7 =
  // 6 days back.
  const int back = (date.dayOfWeek - static_cast<int>(startDay) + 7) % 7;
  return date.AddDays(-back).Date();
}

engine::DateTime DateTimeExtensions::DayOfCurrentWeek(const engine::DateTime&, DayOfWeek day) {
  const engine::DateTime monday = StartOfWeek(engine::WallClock::LocalNow(), DayOfWeek::Monday);
  return monday.AddDays(day == DayOfWeek::Sunday ? 6 : static_cast<int>(day) - 1);
}

int DateTimeExtensions::DayOfWeekIndex(DayOfWeek day) {
  return day == DayOfWeek::Sunday ? 6 : static_cast<int>(day) - 1;
}

}  // namespace Zolt
