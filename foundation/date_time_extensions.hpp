#pragma once
// Week arithmetic on calendar dates (local wall-clock readings).
#include <cstdint>

#include "engine/clock/wall_clock.hpp"
#include "engine/text/enum.hpp"

namespace Zolt {

// Numbered as the calendar's weekday (Sunday 0).
enum class DayOfWeek : int32_t {
  Sunday = 0,
  Monday = 1,
  Tuesday = 2,
  Wednesday = 3,
  Thursday = 4,
  Friday = 5,
  Saturday = 6
};

struct DateTimeExtensions {
  // Midnight of the first day of date's week, weeks starting on startDay.
  static engine::DateTime StartOfWeek(const engine::DateTime& date, DayOfWeek startDay);
  // Midnight of weekday day in the Monday-based week of the current local time; date is not consulted.
  static engine::DateTime DayOfCurrentWeek(const engine::DateTime& date, DayOfWeek day);
  // Monday 0 ... Saturday 5, Sunday 6.
  static int DayOfWeekIndex(DayOfWeek day);
  static DayOfWeek DayOf(const engine::DateTime& date) { return static_cast<DayOfWeek>(date.dayOfWeek); }
};

}  // namespace Zolt

ENGINE_ENUM(Zolt::DayOfWeek, (Sunday, 0), (Monday, 1), (Tuesday, 2), (Wednesday, 3), (Thursday, 4), (Friday, 5),
            (Saturday, 6));
