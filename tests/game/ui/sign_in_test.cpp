// The daily sign-in in the shipped menu: the compliance overlay's sign-in button opens the seven-day panel, whose
// buttons claim one reward per local calendar day on the virtual wall clock, doubled through a rewarded video.
#include "ui/sign_in.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../kit/shipped_level_fixture.hpp"
#include "engine/clock/wall_clock.hpp"
#include "engine/core/time.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/ui/canvas.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/ui_public_controller.hpp"
#include "ui/buttons.hpp"
#include "ui/ui_manager.hpp"

namespace {

using Zolt::UI::Composition;

// 2024-03-05 15:59:00 UTC: 23:59 on the 5th at UTC+8, where the store's dates are written.
constexpr int64_t kEpoch = 1709654340;
// In minutes, so 480. It puts kEpoch one minute before local midnight, and a small step of the
// clock then changes the local date but not the UTC one.
constexpr int kOffsetMinutes = 8 * 60;

class SignInMenu : public shippedlevel::ShippedLevelTest {
 protected:
  void Configure(engine::EngineConfig& config) override {
    ShippedLevelTest::Configure(config);
    config.wallClockEpoch = kEpoch;
    config.utcOffsetMinutes = kOffsetMinutes;
    config.platform = engine::RuntimePlatform::Android;  // the scripted host answers rewarded videos
  }

  // A player past the first levels, at the loading screen.
  void BootPastTheFirstLevels() {
    SeedPastTheFirstLevels();
    Boot();
  }

  // The wall clock jumps; real time goes on from where it is.
  static void SetClock(int64_t unixSeconds) {
    // Taken at the jump and captured by value, so the function gives the time passed since then.
    // After a jump at 12 s it returns 0, and 3 s later it returns 3; without the subtraction the
    // new clock would start 12 s ahead.
    const double now = engine::Time::realtimeAsDouble;
    engine::WallClock::UseVirtualClock(unixSeconds, kOffsetMinutes,
                                       [now] { return engine::Time::realtimeAsDouble - now; });
  }

  static ScreenSign* Panel() { return engine::Object::FindObjectOfType<ScreenSign>(); }
  // An unset reference counts as not showing, and so does a button that is on itself but sits
  // under a hidden parent.
  static bool Active(const engine::Ref<engine::Button>& b) { return b.Get() && b->gameObject().activeInHierarchy(); }
  static int Coins() { return Inventory::Instance()->Coins.Value(); }
  static int Tokens() { return Inventory::Instance()->Tokens.Value(); }
  // The number of days claimed so far, which is also the index of the next one: 2 means that day 3
  // is waiting. Read from the prefs, so the tests see what was stored and not what the panel
  // draws.
  static int DayNum() { return engine::Prefs::GetInt(SignController::kDayNumKey); }
  static std::string LastSign() { return engine::Prefs::GetString(SignController::kLastSignKey); }

  void OpenPanel() {
    ASSERT_TRUE(TapButton("UIPublicController/SignInButton")) << Problems();
    ASSERT_TRUE(Panel()->isShowing);
  }
  // Which of the claim controls show: get, no-thanks, x2, signed.
  std::string Controls() {
    // The order is fixed and each button's word ends in a space, while "signed" has none; expected
    // strings must match that exactly, as in "nothanks x2 ".
    const ScreenSign& p = *Panel();
    std::string out;
    if (Active(p.getBtn)) out += "get ";
    if (Active(p.noThanksBtn)) out += "nothanks ";
    if (Active(p.adsX2Btn)) out += "x2 ";
    if (p.todayIsSignText.Get() && p.todayIsSignText->activeInHierarchy()) out += "signed";
    return out;
  }
  // One letter a day: G for claimed, H for the highlighted day, a dot for the rest. The claimed
  // mask is asked first, so a day with both reads as G. After one claim, on the next day, the row
  // is "GH.....".
  std::string Cells() {
    std::string out;
    for (const auto& cell : Panel()->signItems) {
      const SignItem& c = *cell.Get();
      out += c.gotMask->activeSelf() ? 'G' : c.highlight->activeSelf() ? 'H' : '.';
    }
    return out;
  }
};

TEST_F(SignInMenu, OneClaimPerLocalDayAndAClockSetBackPaysNothing) {
  BootToTheMenu();
  const int coins = Coins(), tokens = Tokens();
  OpenPanel();
  EXPECT_EQ(Cells(), "H......");
  EXPECT_EQ(Controls(), "nothanks x2 ") << "a coin day offers the doubled claim";
  EXPECT_EQ(Panel()->signItems[2]->title->text, "第3天");

  ASSERT_TRUE(TapButton("UIPublicController/ScreenSign/Panel/NoThanks"));
  // Declining the video still claims the day, at the single amount.
  EXPECT_EQ(Coins(), coins + 100);
  EXPECT_EQ(DayNum(), 1);
  EXPECT_EQ(LastSign(), "2024-03-05") << "the local date, not the UTC one";
  EXPECT_EQ(Cells(), "G......");
  EXPECT_EQ(Controls(), "signed");
  // The claim buttons are hidden by now, so both handlers are called directly: the refusal must
  // come from the claim itself and not from the missing buttons.
  Panel()->GetRewardButton();
  Panel()->onReward();
  EXPECT_EQ(Coins(), coins + 100) << "one claim a day, whatever asks";

  // Two minutes later it is the 6th where the player is (still the 5th in UTC): day 2, tokens only.
  SetClock(kEpoch + 120);
  // The panel has stayed open across the jump, so it is told to read the date again.
  Panel()->Refresh();
  EXPECT_EQ(Cells(), "GH.....");
  EXPECT_EQ(Controls(), "get ") << "a tokens-only day has the plain button";
  ASSERT_TRUE(TapButton("UIPublicController/ScreenSign/Panel/Get"));
  EXPECT_EQ(Tokens(), tokens + 5);
  EXPECT_EQ(LastSign(), "2024-03-06");

  // The clock set back a day: the claim of the 6th still counts as today's.
  SetClock(kEpoch - 86400);
  Panel()->Refresh();
  // The clock now says the 4th while the stored date is the 6th. A test for equal dates alone
  // would open a new claim here; a later stored date has to count as signed too.
  EXPECT_EQ(Controls(), "signed");
  Panel()->GetRewardButton();
  EXPECT_EQ(DayNum(), 2);
  EXPECT_EQ(Tokens(), tokens + 5);

  // Days later the next day waits: nothing was lost by missing some.
  SetClock(kEpoch + 5 * 86400);
  Panel()->Refresh();
  // Five days on, the third cell is next, since the count of claims picks the day and not the
  // calendar.
  EXPECT_EQ(Cells(), "GGH....");
  ASSERT_TRUE(TapButton("UIPublicController/ScreenSign/Panel/Back"));
  EXPECT_FALSE(Panel()->isShowing);
}

TEST_F(SignInMenu, TheDoubledClaimPaysTwiceTheCoinsAndTokensOnTheVideosReward) {
  engine::Prefs::SetInt(SignController::kDayNumKey, 2);  // day 3: 200 coins and 5 tokens
  // An earlier date than the clock's 5th, so a claim is open today.
  engine::Prefs::SetString(SignController::kLastSignKey, "2024-03-01");
  BootToTheMenu();
  const int coins = Coins(), tokens = Tokens();
  OpenPanel();
  EXPECT_EQ(Cells(), "GGH....");
  const auto* state = Panel()->adsX2Btn->gameObject().GetComponent<Zolt::UI::ButtonAdsAvailable>();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->place, Zolt::Ads::AdsManager::sign) << "the button follows the sign-in placement";
  ASSERT_TRUE(TapButton("UIPublicController/ScreenSign/Panel/AdsX2"));
  EXPECT_EQ(Coins(), coins) << "nothing before the video's reward";
  // Gives the scripted host time to answer the video; the reward is paid from that answer.
  RealSeconds(0.2);
  // Twice the day's amounts: 2 x 200 coins and, below, 2 x 5 tokens. The day count still moves by
  // one, from 2 to 3.
  EXPECT_EQ(Coins(), coins + 400);
  EXPECT_EQ(Tokens(), tokens + 10);
  EXPECT_EQ(DayNum(), 3);
  EXPECT_EQ(Controls(), "signed");
}

TEST_F(SignInMenu, SkinAndAbilityDaysGrantTheirItemsOnce) {
  // Five days claimed and no last date stored, so the sixth, at index 5, can be claimed at once.
  engine::Prefs::SetInt(SignController::kDayNumKey, 5);
  BootToTheMenu();
  auto* sign = SignController::Instance();
  ASSERT_NE(sign, nullptr);
  const auto& day6 = sign->signConfig->Items()[5].items.front();
  ASSERT_EQ(day6.signItemType, SignItemType::Skin);
  // Goes straight to the controller, without the panel, and must both unlock the skin and select
  // it.
  sign->Sign();
  Inventory& inv = *Inventory::Instance();
  ASSERT_NE(inv.GetSkinStatus(day6.skinId), nullptr);
  EXPECT_TRUE(inv.GetSkinStatus(day6.skinId)->unlocked);
  EXPECT_EQ(inv.selectedSkin.Value(), day6.skinId);

  // A full day later, since the sixth day's claim has used up today's.
  SetClock(kEpoch + 86400);
  const int coins = Coins();
  sign->SignX2();
  const auto& day7 = sign->signConfig->Items()[6].items;
  ASSERT_EQ(day7.front().signItemType, SignItemType::Ability);
  EXPECT_TRUE(inv.AbilityUnlocked(day7.front().abilityId));
  EXPECT_EQ(inv.selectedAbility.Value(), day7.front().abilityId);
  // The last entry of day 7 holds the coins and the first the ability, so doubling is applied
  // entry by entry.
  EXPECT_EQ(Coins(), coins + 2 * day7.back().num) << "coins double, the ability is one";
  EXPECT_TRUE(sign->SignAllGot());
  // Moved on once more so that the date does not block the claim; what stops it must be the end of
  // the seven days.
  SetClock(kEpoch + 2 * 86400);
  sign->Sign();
  EXPECT_EQ(DayNum(), 7) << "no eighth day";
  EXPECT_NE(Problems().find("no configured day at index 7"), std::string::npos) << "asked past the seventh day";
}

TEST_F(SignInMenu, AfterTheSeventhClaimTheMenuHasNoSignInButton) {
  engine::Prefs::SetInt(SignController::kDayNumKey, 7);
  BootToTheMenu();
  RealSeconds(0.2);
  // Looks for the name among the RectTransforms found, since a button that should be absent cannot
  // be tapped to prove it.
  for (auto* t : engine::Object::FindObjectsOfType<engine::RectTransform>())
    EXPECT_NE(t->gameObject().Name(), "SignInButton");
}

TEST_F(SignInMenu, AnUnreadableLastDateCountsAsNeverSigned) {
  // Read day first, this is the clock's own date, so a lenient parser would report today as
  // signed. The format is refused, and the refusal must show up in Problems().
  engine::Prefs::SetString(SignController::kLastSignKey, "05/03/2024");
  BootToTheMenu();
  EXPECT_FALSE(SignController::Instance()->IsSignToday());
  EXPECT_NE(Problems().find("not a yyyy-MM-dd date"), std::string::npos);
}

TEST_F(SignInMenu, TheOverlayShowsOnTheMainMenuOnly) {
  BootPastTheFirstLevels();
  RealSeconds(1);
  UIPublicController* overlay = UIPublicController::instance();
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->gameObject().activeSelf()) << "not over the loading screen";
  // Waits for the composition and not for a fixed time, for at most 10 s, because the length of
  // loading is not the test's concern.
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  EXPECT_TRUE(overlay->gameObject().activeSelf());
  EXPECT_TRUE(overlay->age->activeSelf());
  ASSERT_TRUE(TapButton("UIPublicController/AgeBadge"));
  EXPECT_TRUE(overlay->ageTips->activeSelf());
  // The panel behind the tips goes on and off together with them; left on after Close it would
  // fail the last check of this pair.
  EXPECT_TRUE(overlay->popupPanel->activeSelf());
  ASSERT_TRUE(TapButton("UIPublicController/AgeTips/Close"));
  EXPECT_FALSE(overlay->ageTips->activeSelf());
  EXPECT_FALSE(overlay->popupPanel->activeSelf());

  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_HUD_MAIN; }, 10)) << Problems();
  // The overlay is the same object throughout, so this shows it being switched off again on the
  // way into a level, not just starting hidden.
  EXPECT_FALSE(overlay->gameObject().activeSelf());
}

}  // namespace
