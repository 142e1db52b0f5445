// The popups that interrupt a level, driven by taps on their buttons: the revive offer with its timer and its one
// answer per opening (the ad host scripted on Android), the 3-2-1 countdown, and the pause that stops time until the
// countdown brings it back.
#include <gtest/gtest.h>

#include <set>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "data/tables_powers.hpp"
#include "engine/core/time.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "hud_fixture.hpp"
#include "level_popups_fixture.hpp"
#include "services/ads_manager_new.hpp"
#include "services/ryl_ads.hpp"

namespace {

using engine::json;
using kit::Character;
using Zolt::UI::ScreenType;
using Zolt::UI::UIManager;

class LevelPopups : public hudtest::HudKit {
 protected:
  // Keeps the kit's own settings and changes nothing but the platform, which decides whether the
  // revive button has an ad host to ask.
  void Configure(engine::EngineConfig& config) override {
    HudKit::Configure(config);
    if (android) config.platform = engine::RuntimePlatform::Android;
  }
  void SetUp() override {
    HudKit::SetUp();
    bridge = Spawn<AdsManagerNew>("[AdsManagerNew]");
    Frames(1);
    popups.Build();
    // Videos come back only when a test sends the reward.
    HostDouble().OnCall("showRewardVideo", {});
  }
  // The callback appends and doesn't overwrite, so `answers` also counts the replies. Comparing
  // the whole vector is how the tests catch a second answer.
  void OpenRevive() {
    UIManager::Instance()->ShowPopup<Zolt::UI::PopupRevive, bool>([this](bool a) { answers.push_back(a); });
    Frames(1);
  }
  void Tap(engine::Vec2 p) {
    Input().Tap(p);
    Frames(2);
  }
  // Plays the host's part: a finished video is reported by a message addressed to the popup's
  // object by name.
  void Reward() {
    HostDouble().SendMessage("PopupRevive", "onReward", "");
    Frames(2);
  }
  // Reads the scale set by one owner, apart from engine::Time::timeScale, which is the one the
  // game runs at.
  float Scale(const TimeOwner& owner) { return TimeManager::Instance()->GetTimeScale(owner); }

  // Read in Configure, so a derived fixture has to change it in its constructor; a change in SetUp
  // after the base call would come too late.
  bool android = true;
  AdsManagerNew* bridge = nullptr;
  popupkit::LevelPopups popups;
  std::vector<bool> answers;
};

TEST_F(LevelPopups, TheReviveTimerShowsFiveToZeroAndDeclinesOnceWhenItRunsOut) {
  // Levels count from 0 and the title from 1, so 6 is shown as 7.
  runtime->CurrentLevel = 6;
  OpenRevive();
  EXPECT_EQ(popups.revive->titleLabel->text, "关卡 7\n失败");
  EXPECT_EQ(popups.revive->timerLabel->text, "5");
  // The game all but stands still while the offer is open, so the five seconds are measured in
  // unscaled time.
  EXPECT_FLOAT_EQ(Scale(popups.revive), 0.001f);
  std::vector<std::string> shown{"5"};
  const double opened = engine::Time::unscaledTime;
  // The bound of 7 s ends the loop when no answer comes; the checks below then fail and the test
  // doesn't hang.
  while (answers.empty() && engine::Time::unscaledTime - opened < 7) {
    Frames(1);
    // Records a text when it changes, so the list shows the order of the numbers and would reveal
    // one that is skipped or repeated later.
    if (popups.revive->timerLabel->text != shown.back()) shown.push_back(popups.revive->timerLabel->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  EXPECT_NEAR(engine::Time::unscaledTime - opened, 5, 0.1);
  EXPECT_EQ(answers, std::vector<bool>{false});
  // Gives the popup time to close. It must then be inactive, gone from the manager and no longer
  // slowing time, still with a single answer.
  RealSeconds(1);
  EXPECT_FALSE(popups.revive->gameObject().activeSelf());
  EXPECT_FALSE(UIManager::Instance()->PopupPresent(ScreenType::POPUP_REVIVE));
  EXPECT_FLOAT_EQ(Scale(popups.revive), 1);
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(LevelPopups, TheDeclineTakesTapsOnlyAfterItsFirstSecond) {
  OpenRevive();
  RealSeconds(0.5);
  Tap(popupkit::LevelPopups::kDecline);
  EXPECT_TRUE(answers.empty());
  // 0.5 s plus 0.8 s puts the next tap about 1.3 s after opening, past the first second. The
  // second tap in a row must not add an answer.
  RealSeconds(0.8);
  Tap(popupkit::LevelPopups::kDecline);
  Tap(popupkit::LevelPopups::kDecline);
  EXPECT_EQ(answers, std::vector<bool>{false});
  RealSeconds(6);  // nor does the timer answer again
  EXPECT_EQ(answers, std::vector<bool>{false});
}

// One answer per opening, whatever the host does with the video.
TEST_F(LevelPopups, AVideoRequestStopsTheTimerAndOnlyItsOwnRewardRevives) {
  struct Case {
    const char* name;
    float videoSeconds;  // how long the video plays before the host reports
    int outcome;         // 0 the reward, 1 the ad closes without one, 2 it fails to show
    bool expected;
  };
  // In the first case the request comes at about 1.5 s and the reward 8 s later, well past the
  // five-second limit, so it can revive only if the timer really stopped.
  const Case cases[] = {
      {"a video longer than the limit still revives", 8, 0, true},
      {"a short video revives", 1, 0, true},
      {"closed without a reward", 3, 1, false},
      {"failed to show", 0.5f, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one popup and one list of answers, so the list is emptied here and the popup
    // is hidden at the end of the loop.
    answers.clear();
    OpenRevive();
    RealSeconds(1.5);
    Tap(popupkit::LevelPopups::kRevive);
    ASSERT_EQ(HostDouble().CallsOf("showRewardVideo").size() > 0, true);
    EXPECT_TRUE(popups.revive->VideoRequested());
    EXPECT_TRUE(log().Contains("FadeAll"));
    EXPECT_FALSE(popups.revive->timerLabel->enabled());
    const std::string before = popups.revive->timerLabel->text;
    RealSeconds(c.videoSeconds);
    EXPECT_EQ(popups.revive->timerLabel->text, before) << "the timer stands still while the video plays";
    EXPECT_TRUE(answers.empty());
    // The reward comes as a message from the host, the two failures through the ad handlers.
    // Whichever route is taken, it has to end in one answer.
    if (c.outcome == 0) Reward();
    if (c.outcome == 1) RylRewardsAds::onCloseHandler.Invoke("", false);
    if (c.outcome == 2) RylRewardsAds::onShowErrorHandler.Invoke("", "no fill");
    Frames(1);
    EXPECT_EQ(answers, std::vector<bool>{c.expected});
    // A late or repeated reward, and the timer, answer nothing more.
    Reward();
    // Longer than the timer's full five seconds, so a timer that was merely paused and then went
    // on would show up as a second answer.
    RealSeconds(6);
    EXPECT_EQ(answers, std::vector<bool>{c.expected});
    UIManager::Instance()->HidePopupInstant(ScreenType::POPUP_REVIVE);
    Frames(1);
  }
}

TEST_F(LevelPopups, AVideoAnsweredAfterTheDeclineGrantsNothing) {
  // The host plays the video to its end 3 s after the request, whatever happens meanwhile.
  HostDouble().OnCall("showRewardVideo",
                      [](const engine::platform::HostCall& c, engine::platform::ScriptedHostBridge& h) {
                        // The request's first argument names the object to report to, so the reply
                        // goes back to whoever asked.
                        h.SendMessage(c.Arg(0), "onReward", "", 180);
                      });
  OpenRevive();
  RealSeconds(1.5);
  Tap(popupkit::LevelPopups::kDecline);
  ASSERT_EQ(answers, std::vector<bool>{false});
  // Called directly, so the popup itself has to refuse the press; a tap might not get through to
  // the button of a closing popup.
  popups.revive->OnClickRevive();  // a stray press while the popup closes
  EXPECT_TRUE(HostDouble().CallsOf("showRewardVideo").empty());
  Reward();
  // Longer than the host's 3 s delay, so the reply to a request sent by mistake would arrive
  // within the test.
  RealSeconds(4);
  EXPECT_EQ(answers, std::vector<bool>{false});
  // No request may stay waiting in the bridge either, where a later reward could still be matched
  // to it.
  EXPECT_EQ(bridge->PendingRewardedCount(), 0u);
}

class DesktopLevelPopups : public LevelPopups {
 protected:
  // Runs after the member's default of true is set and before SetUp, so Configure sees false.
  DesktopLevelPopups() { android = false; }
};

TEST_F(DesktopLevelPopups, WithoutAnAdHostTheReviveButtonDeclinesAtOnce) {
  OpenRevive();
  RealSeconds(1.5);
  // With no video to wait for, the tap gives the answer false right away, and the wait below shows
  // that the timer adds none.
  Tap(popupkit::LevelPopups::kRevive);
  EXPECT_EQ(answers, std::vector<bool>{false});
  RealSeconds(6);
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(LevelPopups, TheCountdownShowsThreeTwoOneInRealTimeThenResumesPlay) {
  SpawnHero();
  // Play is paused and input is off by hand, so that the end of the countdown has something to
  // undo.
  runtime->Pause();
  runtime->inputEnabled = false;
  bool ended = false;
  UIManager::Instance()->ShowPopup<Zolt::UI::PopupCountdown, bool>([&](bool e) { ended = e; });
  EXPECT_FLOAT_EQ(Scale(popups.countdown), 0);
  // Pairs a digit with the time it was first seen, beginning with the one on show at the opening.
  std::vector<std::pair<std::string, double>> digits{{popups.countdown->label->text, engine::Time::unscaledTime}};
  const double opened = engine::Time::unscaledTime;
  while (!ended && engine::Time::unscaledTime - opened < 4) {
    Frames(1);
    if (popups.countdown->label->text != digits.back().first)
      digits.emplace_back(popups.countdown->label->text, engine::Time::unscaledTime);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0) << "the game stands still through the count";
  }
  ASSERT_EQ(digits.size(), 3u);
  EXPECT_EQ(digits[0].first, "3");
  EXPECT_EQ(digits[1].first, "2");
  EXPECT_EQ(digits[2].first, "1");
  // The 2.5 s are split evenly over three digits: "3" gives way to "2" at about 0.83 s, "2" to "1"
  // at about 1.67 s, and the count ends at 2.5 s.
  EXPECT_NEAR(digits[1].second - opened, 2.5 / 3, 0.05);
  EXPECT_NEAR(digits[2].second - opened, 5.0 / 3, 0.05);
  EXPECT_NEAR(engine::Time::unscaledTime - opened, 2.5, 0.06);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(location->isPaused());
  EXPECT_TRUE(runtime->inputEnabled);
  Frames(2);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
}

TEST_F(LevelPopups, PauseStopsTimeAndTheGraphUntilTheCountdownAfterResumeEnds) {
  Character* hero = SpawnHero();
  // The list follows the table's order and shows only held abilities; a stacked one shows its level.
  auto& rows = Zolt::Data::DB::Instance()->abilities()->items;
  // The order here differs from the order in which the hero gets the abilities: Dot Fire is added
  // first but has to be listed after Vampire. Shield is in the table and never given, so it must
  // not appear.
  for (auto [id, title] : {std::pair{Zolt::Data::AbilityItemID::VAMPIRE, "Vampire"},
                           std::pair{Zolt::Data::AbilityItemID::SHIELD, "Shield"},
                           std::pair{Zolt::Data::AbilityItemID::DOT_FIRE, "Dot Fire"}}) {
    Zolt::Data::AbilityData row;
    row.itemId = id;
    row.Title = title;
    rows.push_back(row);
  }
  AddAsset("popups/plain", kit::Asset("Ability", json::object()));
  // Three progression entries leave room to stack, so adding this ability twice below gives "LVL
  // 2".
  AddAsset(
      "popups/stack",
      kit::Asset("AbilityCritical", {{"progression", json::array({json::object(), json::object(), json::object()})}}));
  hero->AddAbility(*engine().Assets().Load<Ability>("popups/plain"), Zolt::Data::AbilityItemID::DOT_FIRE, false, -1);
  auto& stack = *engine().Assets().Load<Ability>("popups/stack");
  hero->AddAbility(stack, Zolt::Data::AbilityItemID::VAMPIRE, false, -1);
  hero->AddAbility(stack, Zolt::Data::AbilityItemID::VAMPIRE, false, -1);
  UIManager::Instance()->ShowPopup<Zolt::UI::PopupPause, bool>({});
  RealSeconds(0.5);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0);
  EXPECT_TRUE(location->isPaused());
  EXPECT_FALSE(runtime->inputEnabled);
  std::vector<std::string> listed;
  for (const auto& item : popups.pause->CreatedItems()) {
    auto* row = item->GetComponent<Zolt::UI::PausePopupAbilityItem>();
    listed.push_back(row->_name->text + " " + row->_level->text);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"Vampire LVL 2", "Dot Fire LVL 1"}));

  Tap(popupkit::LevelPopups::kResume);
  // Resume doesn't start play itself: it trades the pause popup for the countdown, and time stays
  // stopped across the change.
  EXPECT_FALSE(UIManager::Instance()->PopupPresent(ScreenType::POPUP_PAUSE));
  EXPECT_TRUE(UIManager::Instance()->PopupPresent(ScreenType::POPUP_COUNTDOWN));
  // The countdown takes 2.5 s, so the game must still be paused at 2.3 s and running again at 2.7
  // s.
  RealSeconds(2.3);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0);
  EXPECT_TRUE(location->isPaused());
  RealSeconds(0.4);
  EXPECT_FALSE(location->isPaused());
  EXPECT_TRUE(runtime->inputEnabled);
  // The pause menu slows time under an owner key of its own, so its hold has to be released as
  // well as the countdown's.
  EXPECT_FLOAT_EQ(Scale(Zolt::UI::PopupPause::kPauseMenu), 1);
  Frames(2);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
}

}  // namespace
