#pragma once
// Local notifications of the weekend offer: one on each of its three days at a fixed local time. No notification
// reaches the device in this edition: planning one writes a log line, and authorisation, cancelling and listing do
// nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/clock/wall_clock.hpp"
#include "engine/math/math.hpp"
#include "engine/routine/routine.hpp"
#include "foundation/date_time_extensions.hpp"
#include "foundation/singleton.hpp"

namespace Zolt {

class NotificationManager : public Zolt::Singleton<NotificationManager> {
  ENGINE_TYPE(NotificationManager, Zolt::Singleton<NotificationManager>, "Zolt.NotificationManager")

 public:
  std::string weekendOfferMessageDay1 =
      "\U0001F48EA FREE GIFT Awaits\U0001F48E\n\U0001F4B0Hero's weekend is ON\U0001F4B0";
  engine::Vec2Int message1Time{9, 30};
  std::string weekendOfferMessageDay2 =
      "\U0001F48ELimited Time Deals\U0001F48E\n\U0001F9B8Get them now & become a HERO\U0001F9B8";
  engine::Vec2Int message2Time{15, 30};
  std::string weekendOfferMessageDay3 = "\u23F0LAST CHANCE\u23F0\n\U0001F4AAWrack Your Enemies\U0001F4AA";
  engine::Vec2Int message3Time{17, 30};

  ENGINE_FIELDS(weekendOfferMessageDay1, message1Time, weekendOfferMessageDay2, message2Time, weekendOfferMessageDay3,
                message3Time)

 public:
  struct Planned {
    engine::DateTime time;
    std::string message;
  };

  void Init();
  // From the purchases table's start day.
  void ScheduleWeekendOfferNotifications();
  void ScheduleWeekendOfferNotifications(DayOfWeek startDay) { StartRoutine(Plan(startDay)); }
  void ScheduleNotification(const engine::DateTime& time, const std::string& message, int id);
  void CancelAllScheduledNotifications() {}
  void ListNotifications() {}

  // The three notification times of the week of `now` (local) for an offer starting on startDay.
  std::vector<Planned> WeekendTimes(const engine::DateTime& now, DayOfWeek startDay) const;
  // Every notification planned so far, in order.
  const std::vector<Planned>& Scheduled() const { return scheduled_; }

 protected:
  void Setup() override { engine::Object::DontDestroyOnLoad(&gameObject()); }
  void Update() override;

 private:
  engine::Routine Plan(DayOfWeek startDay);
  engine::Routine Authorize() { co_return; }
  float check_ = 0;
  std::vector<Planned> scheduled_;
};

}  // namespace Zolt
