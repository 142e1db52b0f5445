/*
 * Works out the three weekend offer times of the current week and records those still ahead. The
 * start day comes from the purchases table, or is Friday without one. The Plan routine then passes
 * one message per frame to ScheduleNotification, which logs it and appends it to scheduled_;
 * earlier entries stay in that list.
 */
#include "services/notification_manager.hpp"

#include "data/db.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"

namespace Zolt {

void NotificationManager::Init() { StartRoutine(Authorize()); }

void NotificationManager::ScheduleWeekendOfferNotifications() {
  DayOfWeek startDay = DayOfWeek::Friday;
  if (Data::TablePurchases* table = Data::DB::Instance()->purchases())
    startDay = table->weekendOfferStartDayOfWeek;
  else
    engine::Log::Error("NotificationManager: the purchases table is missing; the weekend offer starts on Friday");
  ScheduleWeekendOfferNotifications(startDay);
}

void NotificationManager::ScheduleNotification(const engine::DateTime& time, const std::string& message, int) {
  engine::Log::Info(engine::text::Format("~~~ will Schedule notification for {0}", time));
  scheduled_.push_back({time, message});
}

std::vector<NotificationManager::Planned> NotificationManager::WeekendTimes(const engine::DateTime& now,
                                                                            DayOfWeek startDay) const {
  // Counting starts from a date without clock time, so the hours and minutes added below are times
  // of day.
  const engine::DateTime monday = DateTimeExtensions::StartOfWeek(now.Date(), DayOfWeek::Monday);
  const engine::DateTime start = monday.AddDays(DateTimeExtensions::DayOfWeekIndex(startDay));
  auto at = [&](int days, engine::Vec2Int hm) {
    // For {9, 30} this adds 9 * 3600 + 30 * 60 = 34200 seconds to the chosen day.
    return start.AddDays(days).AddSeconds(int64_t{hm.x} * 3600 + int64_t{hm.y} * 60);
  };
  return {{at(0, message1Time), weekendOfferMessageDay1},
          {at(1, message2Time), weekendOfferMessageDay2},
          {at(2, message3Time), weekendOfferMessageDay3}};
}

engine::Routine NotificationManager::Plan(DayOfWeek startDay) {
  // Read once, so that all three times are compared with the same moment although the routine
  // spans several frames.
  const engine::DateTime now = engine::WallClock::LocalNow();
  int id = 0;
  for (const Planned& p : WeekendTimes(now, startDay)) {
    // Counted before the check, so the second message carries id 2 even when the first is skipped.
    ++id;
    // A time already past is skipped, never moved to a later week.
    if (!(now < p.time)) continue;
    ScheduleNotification(p.time, p.message, id);
    co_await engine::Wait::EndOfFrame();
  }
}

void NotificationManager::Update() {
  check_ += engine::Time::deltaTime;
  if (check_ >= 1) check_ = 0;
}

}  // namespace Zolt
