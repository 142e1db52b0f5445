// The no-energy and no-internet popups in the shipped menu, opened by type as their openers do: the energy offer
// shows at once or its cooldown counts down a second at a time; close answers false and leaves the hiding to the
// opener; OK hides the no-internet notice without an answer.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../kit/shipped_level_fixture.hpp"
#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "engine/clock/wall_clock.hpp"
#include "save/inventory.hpp"
#include "ui/small_popups.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::UI::Composition;
using Zolt::UI::PopupNoEnergy;
using Zolt::UI::PopupNoInternet;
using Zolt::UI::ScreenType;

// RemainingText shows hours within a day: 86400 + 3600 + 1 seconds drop the whole day and read
// 01:00:01, while 2990 is 49 minutes and 50 seconds. A negative rest, as after the cooldown has
// run out, is clamped to zero rather than printed with a sign.
TEST(NavPopupsTime, TheCooldownReadsAsHoursMinutesAndSecondsWithoutDays) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  for (Case c : {Case{0, "00:00:00"}, Case{59, "00:00:59"}, Case{2990, "00:49:50"}, Case{3600 * 23 + 61, "23:01:01"},
                 Case{86400 + 3600 + 1, "01:00:01"}, Case{-5, "00:00:00"}})
    EXPECT_EQ(PopupNoEnergy::RemainingText(c.seconds), c.text) << c.seconds;
}

class NavPopups : public ShippedLevelTest {
 protected:
  // The tests open popups only once the menu is current and no transition is running; otherwise
  // the popup would start in the middle of a composition switch. Seeds come before Boot, so a test
  // adds its own seeds before calling this.
  void BootToMenu() {
    Seed("COMPLETION", R"({"level":6,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
    Seed("FTUE_STATE", "99");
    Boot();
    ASSERT_TRUE(
        RunUntil([this] { return CurrentComposition() == Composition::META_MAIN && !Manager()->Transiting(); }, 10))
        << Problems();
  }
  Zolt::UI::UIManager* Manager() const { return Zolt::UI::UIManager::Instance(); }
};

TEST_F(NavPopups, NoEnergyOffersTheVideoAtOnceAndClosesThroughItsOpener) {
  Seed("UNIX_TIME2", "0");
  BootToMenu();
  std::vector<bool> answers;
  // The answers are collected in a list rather than a flag, so a close that answered twice would
  // show up as two entries.
  Manager()->ShowPopup<PopupNoEnergy, bool>([&](bool r) { answers.push_back(r); });
  auto* popup = Manager()->GetScreen<PopupNoEnergy>();
  ASSERT_NE(popup, nullptr);
  RealSeconds(0.6);
  EXPECT_TRUE(popup->showAd->gameObject().activeSelf()) << "never used: the offer is ready";
  EXPECT_FALSE(popup->cannotUseAdRoot->activeSelf());

  ASSERT_TRUE(TapButton("PopupNoEnergy/Root/Close")) << Problems();
  ASSERT_EQ(answers, std::vector<bool>{false});
  // This waits as long as the later hide is given, so a popup that had begun to hide itself on
  // close would be gone by the checks below.
  RealSeconds(0.6);
  EXPECT_TRUE(Manager()->PopupPresent(ScreenType::POPUP_NO_ENERGY)) << "closing alone does not hide it";
  EXPECT_TRUE(popup->Shown());
  Manager()->HidePopup(ScreenType::POPUP_NO_ENERGY);
  RealSeconds(0.6);
  EXPECT_FALSE(popup->Shown());
}

TEST_F(NavPopups, NoEnergyCountsTheCooldownDownOnceASecond) {
  BootToMenu();
  const int cooldown = Zolt::Data::DB::Instance()->energy()->restoreAdForEnergySeconds;
  // The stamp is written straight into the running inventory after the boot, so the popup opens
  // ten seconds into its cooldown.
  Inventory::Instance()->lastEnergyAdUse = engine::WallClock::UtcNowUnix() - 10;
  Manager()->ShowPopup<PopupNoEnergy, bool>([](bool) {});
  auto* popup = Manager()->GetScreen<PopupNoEnergy>();
  Step();
  EXPECT_FALSE(popup->showAd->gameObject().activeSelf());
  EXPECT_TRUE(popup->cannotUseAdRoot->activeSelf());
  const std::string first = popup->cannotUseAdText->text;
  EXPECT_EQ(first, PopupNoEnergy::RemainingText(cooldown - 10));
  std::set<std::string> seen{first};
  int writes = 0;
  std::string last = first;
  const double start = engine::Time::realtimeAsDouble;
  // A window of 2.5 seconds crosses two or three second boundaries. Started 0.2 into a second, it
  // meets them after 0.8 and 1.8; started 0.6 into one, after 0.4, 1.4 and 2.4. Hence the bounds
  // of 2 and 3 below.
  while (engine::Time::realtimeAsDouble - start < 2.5) {
    Step();
    if (popup->cannotUseAdText->text != last) {
      last = popup->cannotUseAdText->text;
      ++writes;
    }
  }
  EXPECT_GE(writes, 2);
  EXPECT_LE(writes, 3) << "one new text a second";
  EXPECT_EQ(popup->lastSeconds, engine::WallClock::UtcNowUnix());

  // the cooldown over: the offer returns and the text is left alone
  Inventory::Instance()->lastEnergyAdUse = engine::WallClock::UtcNowUnix() - cooldown;
  // With the last use exactly one cooldown ago nothing remains, so the boundary itself already
  // counts as over.
  Step();
  EXPECT_TRUE(popup->showAd->gameObject().activeSelf());
  EXPECT_FALSE(popup->cannotUseAdRoot->activeSelf());
}

// Past January 2038 a 32-bit clock would wrap below any saved stamp and keep the offer cooling down for ever.
class NavPopupsAfter2038 : public NavPopups {
 protected:
  // The base configuration is applied first, so that these tests differ from NavPopups only in
  // where the wall clock starts.
  void Configure(engine::EngineConfig& config) override {
    NavPopups::Configure(config);
    config.wallClockEpoch = 2200000000;  // 2039
  }
};

TEST_F(NavPopupsAfter2038, TheCooldownEndsOnTimeAfter2038) {
  BootToMenu();
  const int cooldown = Zolt::Data::DB::Instance()->energy()->restoreAdForEnergySeconds;
  const int64_t now = engine::WallClock::UtcNowUnix();
  // Guards the test's premise: 2200000000 lies above 2147483648, the first value that a signed
  // 32-bit integer cannot hold. With an earlier clock the rest would pass without proving
  // anything.
  ASSERT_GT(now, int64_t{1} << 31);
  Inventory::Instance()->lastEnergyAdUse = now - 60;
  Manager()->ShowPopup<PopupNoEnergy, bool>([](bool) {});
  auto* popup = Manager()->GetScreen<PopupNoEnergy>();
  Step();
  EXPECT_TRUE(popup->cannotUseAdRoot->activeSelf());
  EXPECT_EQ(popup->cannotUseAdText->text, PopupNoEnergy::RemainingText(cooldown - 60));
  // The stamp is built from the earlier reading of the clock. Time that has passed since then only
  // adds to the elapsed span, so the cooldown is over by at least one second.
  Inventory::Instance()->lastEnergyAdUse = now - cooldown - 1;
  Step();
  EXPECT_TRUE(popup->showAd->gameObject().activeSelf());
}

TEST_F(NavPopups, NoInternetClosesOnOkWithoutAnAnswer) {
  BootToMenu();
  int answers = 0;
  Manager()->ShowPopup<PopupNoInternet, bool>([&](bool) { ++answers; });
  RealSeconds(0.6);
  ASSERT_TRUE(TapButton("PopupNoInternet/Panel/OK")) << Problems();
  EXPECT_EQ(answers, 0);
  // The popup leaves the manager's list at the tap, while Shown is checked after a wait that gives
  // its fade time to end. Here the popup asks for its own hiding, unlike the energy popup above.
  EXPECT_FALSE(Manager()->PopupPresent(ScreenType::POPUP_NO_INTERNET));
  RealSeconds(0.6);
  EXPECT_FALSE(Manager()->GetScreen<PopupNoInternet>()->Shown());
}

}  // namespace
}  // namespace shippedlevel
