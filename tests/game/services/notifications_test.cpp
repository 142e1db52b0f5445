// The weekend offer's local notifications: three fixed local times from the offer's start day in the current
// Monday-based week, of which only those still ahead are planned (logged), never moved to a later week.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clock/wall_clock.hpp"
#include "engine/testing/fixture.hpp"
#include "services/notification_manager.hpp"

namespace {

using Zolt::DayOfWeek;
using Zolt::NotificationManager;

class Notifications : public engine::testing::EngineFixture {
 protected:
  // Local wall-clock time, 8 hours east of UTC, so that the local day differs from the UTC one.
  static constexpr int kOffset = 480;
  void Configure(engine::EngineConfig& config) override {
    config.wallClockEpoch = engine::DateTime::FromFields(2026, 12, 27, 16).ToUnix(kOffset);  // a Sunday
    config.utcOffsetMinutes = kOffset;
  }
  NotificationManager* Manager() {
    NotificationManager::ResetInstance();
    return NotificationManager::Instance();
  }
  static std::vector<std::string> Times(const std::vector<NotificationManager::Planned>& planned) {
    std::vector<std::string> out;
    for (const auto& p : planned) out.push_back(engine::text::Format("{0:yyyy-MM-dd HH:mm}", p.time));
    return out;
  }
};

TEST_F(Notifications, TheThreeTimesFollowTheStartDayInTheMondayWeek) {
  NotificationManager* m = Manager();
  const engine::DateTime now = engine::WallClock::LocalNow();
  EXPECT_EQ(Times(m->WeekendTimes(now, DayOfWeek::Friday)),
            (std::vector<std::string>{"2026-12-25 09:30", "2026-12-26 15:30", "2026-12-27 17:30"}));
  // Sunday is the week's last day: the next two fall on the Monday and Tuesday after it
  EXPECT_EQ(Times(m->WeekendTimes(now, DayOfWeek::Sunday)),
            (std::vector<std::string>{"2026-12-27 09:30", "2026-12-28 15:30", "2026-12-29 17:30"}));
}

TEST_F(Notifications, OnlyTimesStillAheadArePlannedAndEachCallPlansAgain) {
  NotificationManager* m = Manager();
  m->ScheduleWeekendOfferNotifications(DayOfWeek::Saturday);
  Frames(3);
  ASSERT_EQ(Times(m->Scheduled()), (std::vector<std::string>{"2026-12-28 17:30"})) << "Monday 17:30 only";
  EXPECT_EQ(m->Scheduled()[0].message, m->weekendOfferMessageDay3);
  EXPECT_TRUE(log().ContainsSubstring("~~~ will Schedule notification for "));
  m->ScheduleWeekendOfferNotifications(DayOfWeek::Saturday);
  Frames(3);
  EXPECT_EQ(m->Scheduled().size(), 2u);
  // a start day whose whole offer has passed plans nothing
  m->ScheduleWeekendOfferNotifications(DayOfWeek::Monday);
  Frames(3);
  EXPECT_EQ(m->Scheduled().size(), 2u);
}

TEST_F(Notifications, TheMessagesCarryTheirEmojiAroundEachLine) {
  NotificationManager* m = Manager();
  EXPECT_EQ(m->weekendOfferMessageDay1.rfind("\U0001F48EA FREE GIFT Awaits\U0001F48E\n", 0), 0u);
  EXPECT_EQ(m->message2Time, engine::Vec2Int(15, 30));
}

}  // namespace
