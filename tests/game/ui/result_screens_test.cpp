// The win and defeat result screens, built from their shipped templates and driven by taps and by the scripted host's
// video answers: each payout made once and game-plus scaled, the free doubling and tripling, late or repeated rewards
// paying nothing, the superpower unlock panel always offering a way on, and Continue reloading the menu scene after
// its delay.
#include <gtest/gtest.h>

#include <string>

#include "../kit/documents.hpp"
#include "bootstrap.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/abilities_preview_scene.hpp"
#include "ui/counter.hpp"
#include "ui/screen_defeat_result.hpp"
#include "ui/screen_new_skin.hpp"
#include "ui/screen_win_result.hpp"

namespace {

using engine::json;
using engine::Vec2;
using Zolt::UI::ScreenDefeatResult;
using Zolt::UI::ScreenWinResult;
using SP = Inventory::SuperpowerID;

// Wraps the fields in the envelope of an asset document. The type string has to name a registered
// type, which is why SetUp registers the game types before it adds the tables.
json Asset(const char* type, json fields) {
  return json{{"format", "zolt-asset/1"}, {"type", type}, {"fields", std::move(fields)}};
}

// A test sets the level just played, builds a screen from its template and shows it, waits in real
// time for the buttons, then taps them or sends the host's answer. Payouts are measured against
// coins0, and loads counts the returns to the menu.
class ResultScreens : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& config) override { config.platform = engine::RuntimePlatform::Android; }
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    // The tables have to be in place before the first use of Inventory, because the saved state is
    // checked against them when it starts.
    AddDatabase();
    Inventory::ResetInstance();
    Runtime::ResetInstance();
    // An empty scene is enough: the tests only need a menu that can be loaded and counted.
    AddAsset("scenes/Menu", json{{"format", "zolt-scene/1"}, {"objects", json::array()}});
    loadSub = engine::SceneManager::sceneLoaded().Add([this](engine::Scene, engine::LoadSceneMode) { ++loads; });
    engine::SceneManager::LoadScene("Menu");
    Frames(1);
    // SetUp's own load has been counted by now, so the count is cleared and covers only reloads
    // made by the screens.
    loads = 0;
    bridge = Spawn<AdsManagerNew>("[AdsManagerNew]");
    Frames(1);
    Spawn<engine::EventSystem>("EventSystem");
    runtime = Spawn<Runtime>("[Runtime]");
    // The runtime stays disabled and serves only as the holder of the level, the location and the
    // kill count.
    runtime->SetEnabled(false);
    runtime->locationData.title = "城市";
    canvas = engine::ui::NewObject("Canvas", nullptr)->AddComponent<engine::Canvas>();
    coins0 = inv().Coins;
  }
  void TearDown() override {
    // The handler captures this fixture, so it is removed before the fixture is torn down.
    engine::SceneManager::sceneLoaded().Remove(loadSub);
    EngineFixture::TearDown();
  }

  // Levels 0..3: rewards 100, 200, 300 (boss, ends location 0), 400 (bonus, location 1); game plus x2 with step 0.5.
  // Superpowers 1-3 are earned, the others are sold in-app; two progression entries, both for a video.
  void AddDatabase() {
    json levels = json::array({json{{"endLevelReward", 100}, {"location", 0}, {"waves", json::array()}},
                               json{{"endLevelReward", 200}, {"location", 0}, {"waves", json::array()}},
                               json{{"endLevelReward", 300}, {"location", 0}, {"type", 3}, {"waves", json::array()}},
                               json{{"endLevelReward", 400}, {"location", 1}, {"type", 1}, {"waves", json::array()}}});
    AddAsset("test/db/progression", Asset("Zolt.Data.TableProgression", {{"levels", levels}}));
    // Skins 20 and 30 come with level 12 (only 30 for the popup, for a video), 40 with level 13 (free), 50 with
    // level 14 (not for the popup).
    json rarities = json::array();
    // Each rarity is written as a pair of key and record. Rarity 10 belongs to skin 30, and its
    // text is what the popup's caption is searched for.
    for (int r : {0, 10})
      rarities.push_back(json::array(
          {r, json{{"rarity", r}, {"rarityString", r == 0 ? "普通" : "稀有"}, {"rarityStringColor", {1, 0, 0, 1}}}}));
    AddAsset(
        "test/db/skins",
        Asset("Zolt.Data.TableSkins",
              {{"items", json::array({json{{"itemId", 0}}, json{{"itemId", 20}, {"levelToUnlock", 12}},
                                      json{{"itemId", 30},
                                           {"levelToUnlock", 12},
                                           {"rarity", 10},
                                           {"adsToUnlock", 3},
                                           {"showAfterLevelCompletion", true}},
                                      json{{"itemId", 40}, {"levelToUnlock", 13}, {"showAfterLevelCompletion", true}},
                                      json{{"itemId", 50}, {"levelToUnlock", 14}}})},
               {"_skinRarities", rarities}}));
    json superRows = json::array();
    for (SP id : engine::EnumValues<SP>())
      if (id != SP::NONE)
        superRows.push_back(json{{"itemId", static_cast<int>(id)}, {"inappPurchase", static_cast<int>(id) > 3}});
    AddAsset(
        "test/db/superpowers",
        Asset("Zolt.Data.TableSuperpowers",
              {{"items", superRows},
               {"boost", 30},
               {"levelsCountCycle", 4},
               {"superpowerProgressions", json::array({json{{"level", 2}, {"itemID", 1}, {"openedForAds", true}},
                                                       json{{"level", 4}, {"itemID", 2}, {"openedForAds", true}}})}}));
    // Level 3 matches both defeat records, since it is at least 2 and at least 0. The later record
    // wins, giving 10 and not 70, and this order lets a test tell the two rules apart.
    AddAsset("test/db/locations", Asset("Zolt.Data.TableLocations",
                                        {{"items", json::array({json{{"itemId", 0}}})},
                                         {"defeatRewards", json::array({json{{"fromLevel", 2}, {"reward", 70}},
                                                                        json{{"fromLevel", 0}, {"reward", 10}}})}}));
    AddAsset("test/db/shared", Asset("SharedGameData", {{"levelStartRV", 2}}));
    AddAsset("test/db/gameplus",
             Asset("Zolt.Data.TableGamePlus", {{"winCoinsReward", {{"multiplier", 2}, {"step", 0.5}}}}));
    AddAsset("test/db/energy", Asset("Zolt.Data.TableEnergy", {{"maxEnergy", 20}, {"restoreOneEnergySeconds", 300}}));
    // Tables the saved state checks at start.
    AddAsset("test/db/abilities",
             Asset("Zolt.Data.TableAbilities", {{"items", json::array({json{{"itemId", 4}}, json{{"itemId", 25}}})}}));
    AddAsset("test/db/talents", Asset("Zolt.Data.TableTalents", {{"items", json::array()}}));
    AddAsset("test/db/boosters", Asset("Zolt.Data.TableBoosters",
                                       {{"items", json::array({json{{"itemId", 0}, {"progression", {0, 10}}}})}}));
    AddAsset("test/db/purchases", Asset("Zolt.Data.TablePurchases", {{"items", json::array()}}));
    json labRows = json::array();
    for (int id : {0, 1, 2, 3}) labRows.push_back(json{{"itemId", id}});
    AddAsset("test/db/laboratory", Asset("Zolt.Data.TableLaboratory", {{"items", labRows}, {"keysToUnlock", 3}}));
    // Refers to a table by its asset path, so the name given here must match the one used in
    // AddAsset above.
    auto ref = [](const char* p) { return json{{"$asset", std::string("test/db/") + p}}; };
    json group = {
        {"progression", ref("progression")}, {"superpowers", ref("superpowers")}, {"skins", ref("skins")},
        {"locations", ref("locations")},     {"sharedGameData", ref("shared")},   {"gamePlus", ref("gameplus")},
        {"energy", ref("energy")},           {"laboratory", ref("laboratory")},   {"abilities", ref("abilities")},
        {"talents", ref("talents")},         {"boosters", ref("boosters")},       {"purchases", ref("purchases")}};
    // The database is found under this resource path. Group 0 selects the only entry of
    // A_B_Groups.
    AddAsset("resources/Services/[DB]",
             kit::Scene("DB", "Zolt.Data.DB", {{"Group", 0}, {"A_B_Groups", json::array({group})}}));
  }

  Inventory& inv() { return *Inventory::Instance(); }

  template <class T>
  T* Make(const std::string& path) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>(path);
    EXPECT_NE(tmpl, nullptr) << path;
    // EXPECT_NE records the failure but does not leave the function, and ASSERT cannot be used in
    // one that returns a value. The explicit return hands the caller null.
    if (!tmpl) return nullptr;
    engine::GameObject* go = engine::Object::Instantiate(*tmpl, &canvas->transform(), false);
    Frames(1);
    return go ? go->GetComponent<T>() : nullptr;
  }
  ScreenWinResult* MakeWin() { return Make<ScreenWinResult>("templates/ui/screen_win_result"); }
  ScreenDefeatResult* MakeDefeat() { return Make<ScreenDefeatResult>("templates/ui/screen_defeat_result"); }

  // The middle of the button's rectangle on screen, where a finger would touch it.
  static Vec2 Where(const engine::Button* button) {
    // Corners 0 and 2 lie opposite each other, so their average is the centre. Corners at (100,
    // 200) and (300, 260) give (200, 230).
    auto corners = static_cast<const engine::RectTransform&>(button->transform()).GetWorldCorners();
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  }
  // Touches a point on the screen and asks nothing of what lies there. A dead or hidden button can
  // be tapped too, which the tests for repeated payouts rely on.
  void Tap(Vec2 at) {
    Input().Tap(at);
    Frames(2);
  }
  void Tap(const engine::Ref<engine::Button>& button) { Tap(Where(button.Get())); }
  // The host's scripted answer: the video was watched.
  void HostRewards(engine::Component* screen) {
    // The message is addressed by the object's name and is sent whether or not a video was asked
    // for. That is how the tests stage late and repeated rewards.
    HostDouble().SendMessage(screen->gameObject().Name(), "onReward", "");
    Frames(2);
  }
  int Videos() { return static_cast<int>(HostDouble().CallsOf("showRewardVideo").size()); }
  // The level just played; the saved completion level is the same number.
  void Level(int completion, int killed = 7) {
    // The completion value is copied, changed and assigned back as a whole, which keeps its other
    // fields.
    auto c = inv().completion.Value();
    c.level = completion;
    inv().completion = c;
    runtime->CurrentLevel = completion;
    runtime->SetKilledEnemiesAtLevel(killed);
  }
  // Superpowers 1 to 3 are the ones that can be earned here, so owning them leaves nothing to
  // unlock and the win screen skips its bar and unlock panel.
  void OwnAll() { inv().superpowers = std::vector<SP>{SP(1), SP(2), SP(3)}; }
  // One superpower owned, the first entry current, its bar two levels long and starting at level 2.
  void BarOfTwoFrom2() {
    // Superpower 3 is in neither progression entry, so owning it leaves entries 1 and 2 to be
    // earned. The bar starts after level 1 and is two levels long: level 3 gives (3 - 1) / 2 = 1,
    // level 5 gives 2.
    inv().superpowers = std::vector<SP>{SP(3)};
    inv().superpowersShown = 0;
    inv().superpowersDeltas = std::vector<int>{2, 2};
    inv().LevelLastSuperpowerOpened = 1;
  }
  // The panel slides in sideways and counts as reached only when it rests at exactly 0.
  bool OnUnlockPanel(ScreenWinResult* win) { return win->unlockRoot->anchoredPosition().x == 0.0f; }

  AdsManagerNew* bridge = nullptr;
  Runtime* runtime = nullptr;
  engine::Canvas* canvas = nullptr;
  int coins0 = 0;
  int loads = 0;
  engine::Subscription loadSub;
};

// ---------------------------------------------------------------- win

TEST_F(ResultScreens, WinTitlesByLevelKind) {
  OwnAll();
  struct Case {
    int level;
    const char* title;
  };
  // Levels count from zero, so level 1 is titled 2. Level 6 wraps round the four levels to 6 - 4 =
  // 2, the boss level, and has the same title as level 2.
  for (const Case& c :
       {Case{1, "关卡 2\n 胜利"}, Case{2, "城市 胜利"}, Case{3, "奖励关卡\n 胜利"}, Case{6, "城市 胜利"}}) {
    Level(c.level);
    runtime->currentLocationID =
        c.level == 3 ? Zolt::Data::LocationItemID::LOCATION_2 : Zolt::Data::LocationItemID::LOCATION_1;
    auto* win = MakeWin();
    ASSERT_NE(win, nullptr);
    win->ShowInstant();
    EXPECT_EQ(win->_titleLabel->text, c.title) << "level " << c.level;
    // The next case builds a new screen on the same canvas, so this one is removed first.
    engine::Object::Destroy(&win->gameObject());
    Frames(1);
  }
}

TEST_F(ResultScreens, WinNoThanksPaysThePlainRewardOnceThenReloadsTheMenuAfterItsDelay) {
  OwnAll();
  Level(2);
  auto* win = MakeWin();
  win->Show();
  // The wait covers the counting labels and the fade-in of the buttons, which have to be ready
  // before a tap counts.
  RealSeconds(3);
  EXPECT_FALSE(win->progressBarRoot->activeSelf()) << "every superpower owned: no bar";
  EXPECT_EQ(win->_enemyLabel->GetValue(), 7);
  EXPECT_EQ(win->_coinsLabel->GetValue(), 300);
  Tap(win->_noThanksButton);
  // The second tap and the doubling tap come after the payout. Neither may pay again or ask for a
  // video.
  Tap(win->_noThanksButton);
  Tap(win->_take2xButton);
  EXPECT_EQ(inv().Coins, coins0 + 300);
  EXPECT_EQ(inv().analytics.Value().receivedLevelsWin, 300);
  EXPECT_EQ(Videos(), 0);
  // The menu loads between 2.5 and 3.5 s after the payout, so both ends of the delay are checked.
  RealSeconds(2.5);
  EXPECT_EQ(loads, 0);
  RealSeconds(1);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(inv().Coins, coins0 + 300);
}

TEST_F(ResultScreens, WinDoublingByVideoPaysOnceGamePlusScaledAndIgnoresRepeatedRewardsAndLaterTaps) {
  OwnAll();
  // Level 5 is one past the first round of four, so it pays level 1's reward of 200, doubled by
  // game plus to 400.
  Level(5);                                    // game plus 1: (2 + 0.5 * 0) x 200
  HostDouble().OnCall("showRewardVideo", {});  // the video answers only when the test says so
  auto* win = MakeWin();
  win->Show();
  RealSeconds(3);
  EXPECT_EQ(win->_coinsLabel->GetValue(), 400);
  Tap(win->_take2xButton);
  ASSERT_TRUE(win->VideoPending());
  Tap(win->_take2xButton);  // no second request while the first is awaited
  EXPECT_EQ(Videos(), 1);
  EXPECT_EQ(inv().Coins, coins0);
  HostRewards(win);
  EXPECT_EQ(inv().Coins, coins0 + 800);
  // The total paid is 800, but only the extra 400 is booked as earned by the video.
  EXPECT_EQ(inv().analytics.Value().receivedAdWin, 400);
  HostRewards(win);
  Tap(win->_noThanksButton);
  EXPECT_EQ(inv().Coins, coins0 + 800);
  RealSeconds(3.5);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, AfterADoublingVideoWithTheBoostStillOfferedNoThanksLeavesWithoutPayingAgain) {
  inv().superpowers = std::vector<SP>{SP(3)};
  inv().superpowersShown = 0;
  // A bar four levels long that starts after level 1 stands at (4 - 1) / 4 = 0.75 on level 4. It
  // is not full, so the boost is on offer next to the doubling.
  inv().superpowersDeltas = std::vector<int>{4, 4};
  inv().LevelLastSuperpowerOpened = 1;
  Level(4);
  HostDouble().OnCall("showRewardVideo", {});
  auto* win = MakeWin();
  win->Show();
  // The doubling is taken and paid before the no-thanks button has faded in.
  auto offered = [&] {
    return win->_take2xButton->isActiveAndEnabled() && win->_take2xButton->IsInteractable() &&
           win->_take2xButton->transform().localScale().x >= 1 && win->superpowerBoostAvailable;
  };
  // Steps frame by frame to catch the first moment the doubling can be tapped. The cap of 600
  // frames ends the loop if that moment does not come.
  for (int i = 0; i < 600 && !offered(); ++i) Frames(1);
  ASSERT_TRUE(offered());
  // Checks the starting point: if no-thanks were already usable here, the test would not cover the
  // case where it still has to appear after the payout.
  ASSERT_FALSE(win->_noThanksButton->isActiveAndEnabled() && win->_noThanksButton->IsInteractable());
  Tap(win->_take2xButton);
  HostRewards(win);
  EXPECT_EQ(inv().Coins, coins0 + 400);  // game plus 1: 2 x 2 x 100
  // This is as long as the normal reload delay, so a screen that left by itself would have done so
  // by now.
  RealSeconds(3.5);
  EXPECT_EQ(loads, 0) << "the boost is still offered, so the screen waits for the player";
  ASSERT_TRUE(win->_noThanksButton->isActiveAndEnabled() && win->_noThanksButton->IsInteractable())
      << "the way on shows";
  Tap(win->_noThanksButton);
  // Half a second is enough here, unlike after a first payout, where the reload takes more than
  // 2.5 s.
  RealSeconds(0.5);
  EXPECT_EQ(loads, 1) << "no-thanks is the way on once the doubling is paid";
  EXPECT_EQ(inv().Coins, coins0 + 400);
}

TEST_F(ResultScreens, WinNoThanksWhileAVideoIsAwaitedPaysPlainlyAndTheLateRewardPaysNothing) {
  OwnAll();
  Level(2);
  HostDouble().OnCall("showRewardVideo", {});
  auto* win = MakeWin();
  win->Show();
  RealSeconds(3);
  Tap(win->_take2xButton);
  ASSERT_TRUE(win->VideoPending());
  // Taking the plain reward settles the payout while the request is still open. The reward that
  // arrives next finds it settled and adds neither coins nor analytics.
  Tap(win->_noThanksButton);  // the video failed: the player takes the plain reward
  EXPECT_EQ(inv().Coins, coins0 + 300);
  HostRewards(win);
  EXPECT_EQ(inv().Coins, coins0 + 300);
  EXPECT_EQ(inv().analytics.Value().receivedAdWin, 0);
  RealSeconds(3.5);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, WinBelowTheVideoThresholdDoublesAtOnceWithoutAVideo) {
  OwnAll();
  // On the win screen level 1 is still below the video threshold, although the defeat screen
  // already asks for a video at this level.
  Level(1);
  auto* win = MakeWin();
  win->Show();
  RealSeconds(3);
  EXPECT_FALSE(win->moneyForAds);
  EXPECT_FALSE(win->moneyAdsRoot->activeSelf());
  Tap(win->getX2MoneyNoAds);
  EXPECT_EQ(Videos(), 0);
  // Twice level 1's reward of 200, paid within the tap.
  EXPECT_EQ(inv().Coins, coins0 + 400);
  Tap(win->getX2MoneyNoAds);
  RealSeconds(3.5);
  EXPECT_EQ(inv().Coins, coins0 + 400);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, AFullBarLeadsToTheUnlockPanelWhosePassButtonAppearsEvenAfterAVideoWasAsked) {
  BarOfTwoFrom2();
  Level(3);  // the second level of the bar: p = 1
  HostDouble().OnCall("showRewardVideo", {});
  auto* win = MakeWin();
  win->Show();
  // The screen has to fill the bar and slide to the unlock panel without a tap, which takes longer
  // than waiting for the buttons.
  RealSeconds(7);
  EXPECT_EQ(win->p, 1.0f);
  EXPECT_EQ(win->nextUnlockedSuperpower, SP(1));
  ASSERT_TRUE(OnUnlockPanel(win));
  EXPECT_EQ(inv().Coins, coins0 + 400) << "paid plainly on reaching the panel";
  Tap(win->_getItSuperpowerButton);
  EXPECT_TRUE(win->getSuperpowerPressed);
  EXPECT_EQ(Videos(), 1);
  RealSeconds(2);
  Tap(win->_loseItSuperpowerButton);  // the video never answered: the pass button is there anyway
  // Passing uses up the entry just as taking it does: the shown count advances and level 3 becomes
  // the start of the next bar. Only the superpower itself stays locked.
  EXPECT_EQ(inv().superpowersShown, 1);
  EXPECT_EQ(inv().LevelLastSuperpowerOpened, 3);
  EXPECT_FALSE(inv().SuperpowerUnlocked(SP(1)));
  HostRewards(win);  // too late: the request went with the screen
  EXPECT_FALSE(inv().SuperpowerUnlocked(SP(1)));
  EXPECT_EQ(inv().Coins, coins0 + 400);
  // No wait comes before this check: leaving the unlock panel loads the menu at once.
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, AWatchedGetVideoGrantsAndSelectsTheSuperpower) {
  BarOfTwoFrom2();
  Level(3);
  HostDouble().OnCall("showRewardVideo", {});
  auto* win = MakeWin();
  win->Show();
  RealSeconds(7);
  Tap(win->_getItSuperpowerButton);
  // One answer from the host unlocks the superpower, selects it, advances the progression and
  // leaves the screen.
  HostRewards(win);
  EXPECT_TRUE(inv().SuperpowerUnlocked(SP(1)));
  EXPECT_EQ(inv().selectedSuperpower.Value(), SP(1));
  EXPECT_EQ(inv().superpowersShown, 1);
  EXPECT_EQ(inv().LevelLastSuperpowerOpened, 3);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, ABarPastFullStillCountsAsFull) {
  BarOfTwoFrom2();
  Level(5);  // four levels into a bar of two: p = 2
  auto* win = MakeWin();
  win->Show();
  RealSeconds(7);
  // The raw value keeps the overshoot, while the fill and the text below are capped at 1 and 100%.
  // A test for exactly 1 would miss this bar.
  EXPECT_EQ(win->p, 2.0f);
  EXPECT_FALSE(win->superpowerBoostAvailable);
  EXPECT_EQ(win->progressFill->fillAmount, 1.0f);
  EXPECT_EQ(win->progressText.front()->text, "100%");
  EXPECT_TRUE(OnUnlockPanel(win)) << "the unlock panel, not the doubling buttons";
  EXPECT_EQ(inv().Coins, coins0 + 400);  // game plus 1: 2 x 200
}

TEST_F(ResultScreens, ABoostThatFillsTheBarOffersTheFreeGetWhichAdvancesTheProgression) {
  inv().superpowers = std::vector<SP>{SP(3)};
  inv().superpowersShown = 0;
  inv().superpowersDeltas = std::vector<int>{4, 4};
  inv().LevelLastSuperpowerOpened = 1;
  Level(4);  // three levels into a bar of four: 0.75, and a boost of 30 fills it
  HostDouble().OnCall("showRewardVideo", {});
  auto* win = MakeWin();
  win->Show();
  RealSeconds(4);
  ASSERT_TRUE(win->superpowerBoostAvailable);
  EXPECT_FALSE(OnUnlockPanel(win));
  // The fill shows the state before the boost, which is the edge the spark starts from further
  // down.
  EXPECT_EQ(win->progressFill->fillAmount, 0.75f);
  Tap(win->boostSuperowerButton);
  EXPECT_EQ(Videos(), 1);
  HostRewards(win);
  // The bar lacked a quarter, and the value comes out at exactly 1, neither short of full nor past
  // it.
  EXPECT_EQ(win->p, 1.0f);
  RealSeconds(1.2);  // into the fill: the spark rides its edge
  EXPECT_TRUE(win->progressFX->isEmitting());
  // The spark is placed by the fill over a width of 800, so 0.75 is x = 600. Being beyond that
  // shows it moves with the growing bar.
  EXPECT_GT(static_cast<const engine::RectTransform&>(win->progressFX->transform()).anchoredPosition().x, 0.75f * 800);
  EXPECT_FALSE(win->progressCompleteFX->isEmitting());
  RealSeconds(0.8);  // filled and cross-faded
  EXPECT_FALSE(win->progressFX->isEmitting());
  EXPECT_TRUE(win->progressCompleteFX->isEmitting());
  RealSeconds(5);
  ASSERT_TRUE(OnUnlockPanel(win));
  // A video has already been watched for the boost, so the panel offers the superpower without
  // another one.
  EXPECT_TRUE(win->noAdsRoot->activeSelf());
  EXPECT_FALSE(win->adsRoot->activeSelf());
  EXPECT_EQ(inv().Coins, coins0 + 200);  // game plus 1: 2 x 100, paid on reaching the panel
  Tap(win->_getSuperpowerButtonNoAds);
  RealSeconds(0.5);
  EXPECT_TRUE(inv().SuperpowerUnlocked(SP(1)));
  // The next win moves on to the second entry instead of offering the first again.
  EXPECT_EQ(inv().superpowersShown, 1);
  EXPECT_EQ(inv().LevelLastSuperpowerOpened, 4);
  // The boost was spent on this bar and is cleared, so the next bar starts without it.
  EXPECT_EQ(inv().currentBoost.Value(), 0.0f);
  EXPECT_EQ(inv().Coins, coins0 + 200);
  EXPECT_EQ(loads, 1);
}

// ---------------------------------------------------------------- defeat

TEST_F(ResultScreens, DefeatTitlesByLevelKind) {
  struct Case {
    int level;
    const char* title;
  };
  // The boss level has a fixed title here, while the win screen names the location. The ordinary
  // level again shows its number plus one.
  for (const Case& c : {Case{1, "关卡 2\n 失败"}, Case{2, "目标关卡\n 失败"}, Case{3, "奖励关卡\n 失败"}}) {
    Level(c.level);
    auto* defeat = MakeDefeat();
    ASSERT_NE(defeat, nullptr);
    defeat->ShowInstant();
    EXPECT_EQ(defeat->_titleLabel->text, c.title) << "level " << c.level;
    engine::Object::Destroy(&defeat->gameObject());
    Frames(1);
  }
}

TEST_F(ResultScreens, DefeatPaysTheLastMatchingConsolationOnceAndReloadsAfterItsDelay) {
  Level(3);  // video threshold 2: tripling costs a video
  auto* defeat = MakeDefeat();
  defeat->Show();
  RealSeconds(2);
  EXPECT_EQ(defeat->reward, 10);  // the later record wins, whatever the order
  EXPECT_TRUE(defeat->adsRoot->activeSelf());
  EXPECT_FALSE(defeat->noAdsRoot->activeSelf());
  EXPECT_EQ(defeat->_coinsLabel->GetValue(), 10);
  Tap(defeat->_noThanksButton);
  // Both later taps come after the payout and must leave the coins at a single consolation of 10.
  Tap(defeat->_noThanksButton);
  Tap(defeat->_take2xButton);
  EXPECT_EQ(inv().Coins, coins0 + 10);
  EXPECT_EQ(inv().analytics.Value().receivedLevelsLose, 10);
  // The menu loads between 0.3 and about 0.6 s after the tap, much sooner than from the win
  // screen.
  RealSeconds(0.3);
  EXPECT_EQ(loads, 0);
  RealSeconds(0.3);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(inv().Coins, coins0 + 10);
}

TEST_F(ResultScreens, DefeatTriplingByVideoPaysOnceGamePlusScaledAndSlowsTheGameToAStop) {
  Level(5);  // game plus 1: x2
  HostDouble().OnCall("showRewardVideo", {});
  auto* defeat = MakeDefeat();
  defeat->Show();
  RealSeconds(2);
  // The screen holds its own time scale at 0. The test therefore waits in real seconds, and the
  // screen has to fade, pay and reload on real time.
  EXPECT_EQ(TimeManager::Instance()->GetTimeScale(ScreenDefeatResult::kTimeOwner), 0.0f);
  Tap(defeat->_take2xButton);
  ASSERT_TRUE(defeat->VideoPending());
  Tap(defeat->_take2xButton);
  EXPECT_EQ(Videos(), 1);
  HostRewards(defeat);
  HostRewards(defeat);
  Tap(defeat->_noThanksButton);
  EXPECT_EQ(inv().Coins, coins0 + 60);  // 2 x 3 x 10
  // Of the 60 paid, 20 is the plain reward with game plus, and only the 40 on top counts as earned
  // by the video.
  EXPECT_EQ(inv().analytics.Value().receivedAdLose, 40);
  RealSeconds(0.6);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, DefeatNoThanksWhileAVideoIsAwaitedPaysOnceAndTheLateRewardPaysNothing) {
  Level(1);  // exactly levelStartRV - 1: the video button, not the free one
  HostDouble().OnCall("showRewardVideo", {});
  auto* defeat = MakeDefeat();
  defeat->Show();
  RealSeconds(2);
  EXPECT_TRUE(defeat->adsRoot->activeSelf());
  Tap(defeat->_take2xButton);
  ASSERT_TRUE(defeat->VideoPending());
  Tap(defeat->_noThanksButton);
  // The payout was settled by no-thanks, so this reward must neither raise the 10 to 30 nor be
  // booked as video income.
  HostRewards(defeat);
  EXPECT_EQ(inv().Coins, coins0 + 10);
  EXPECT_EQ(inv().analytics.Value().receivedAdLose, 0);
}

TEST_F(ResultScreens, DefeatBelowTheThresholdTriplesForFreeAfterItsPopIn) {
  // Level 0 is below levelStartRV - 1 = 1, so the free button shows and the video button does not.
  Level(0);
  auto* defeat = MakeDefeat();
  defeat->Show();
  RealSeconds(2);
  EXPECT_TRUE(defeat->noAdsRoot->activeSelf());
  EXPECT_FALSE(defeat->adsRoot->activeSelf());
  Tap(defeat->_take2xButtonNoAds);
  EXPECT_EQ(Videos(), 0);
  // Three times the consolation of 10, with no game plus in the first round.
  EXPECT_EQ(inv().Coins, coins0 + 30);
  Tap(defeat->_noThanksButton);
  EXPECT_EQ(inv().Coins, coins0 + 30);
  RealSeconds(0.6);
  EXPECT_EQ(loads, 1);
}

// ---------------------------------------------------------------- the new-skin popup

class NewSkinPopup : public ResultScreens {
 protected:
  using Skin = Zolt::Data::SkinItemID;
  // Returns the saved record itself and not a copy, so a later call sees what the popup has
  // changed. The skin must have a status, since the pointer is dereferenced directly.
  RuntimeSkinStatus& Status(int id) { return *inv().GetSkinStatus(Skin(id)); }
  // Owns one superpower, with a bar far from full: after the popup the screen goes on with its buttons.
  void LongBar() {
    // The bar starts after level 10 and is twenty levels long, so level 11 stands at 1 / 20 =
    // 0.05.
    inv().superpowers = std::vector<SP>{SP(3)};
    inv().superpowersShown = 0;
    inv().superpowersDeltas = std::vector<int>{20, 20};
    inv().LevelLastSuperpowerOpened = 10;
  }
  ScreenWinResult* ShowWin() {
    auto* win = MakeWin();
    win->Show();
    // Long enough for the popup to slide in and become ready for taps, if the level brings one.
    RealSeconds(6);
    return win;
  }
};

TEST_F(NewSkinPopup, OfTwoNewSkinsTheFlaggedOneIsOfferedBothAreFoundAndOneVideoTakesItBackToTheScreen) {
  LongBar();
  // Completing level 11 brings the skins marked for level 12, so a skin's number is one above the
  // level played.
  Level(11);
  HostDouble().OnCall("showRewardVideo", {});
  auto* win = ShowWin();
  ScreenNewSkin* popup = win->newSkinRootScript.Get();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->gameObject().activeSelf());
  // Skin 20 arrives with the same level but is not flagged for the popup, so skin 30 is offered.
  EXPECT_EQ(popup->SkinToShow(), Skin(30));
  EXPECT_TRUE(Status(20).found && Status(30).found) << "every skin of the level is found";
  EXPECT_FALSE(Status(40).found);
  // The caption comes from a text with a placeholder. Both halves are checked: the rarity's name
  // is in, and the placeholder is gone.
  EXPECT_NE(popup->_captionText->text.find("稀有"), std::string::npos) << popup->_captionText->text;
  EXPECT_EQ(popup->_captionText->text.find("{rarity}"), std::string::npos);
  EXPECT_TRUE(popup->_getItVideoIcon->activeSelf());
  EXPECT_TRUE(popup->_loseItButton->gameObject().activeSelf());
  EXPECT_EQ(popup->_RT()->anchoredPosition().x, 0.0f) << "slid in";
  EXPECT_NE(win->screenRoot->anchoredPosition().x, 0.0f) << "the win panel slid out";

  Tap(popup->_getItButton);
  EXPECT_EQ(Videos(), 1);
  EXPECT_FALSE(Status(30).unlocked) << "granted only by the video";
  HostRewards(popup);
  EXPECT_TRUE(Status(30).unlocked);
  EXPECT_FALSE(Status(30).seen) << "marked new for the skins screen";
  EXPECT_EQ(inv().selectedSkin.Value(), Skin(30));
  HostRewards(popup);  // a repeated answer grants nothing more

  // The superpower bar is unfinished, so closing the popup returns to the win panel instead of
  // ending the screen.
  RealSeconds(4);
  EXPECT_FALSE(popup->gameObject().activeSelf());
  EXPECT_EQ(win->screenRoot->anchoredPosition().x, 0.0f) << "back on the win panel";
  EXPECT_TRUE(win->progressBarRoot->activeSelf());
  EXPECT_EQ(loads, 0);
  Tap(win->_noThanksButton);
  EXPECT_GT(inv().Coins, coins0);
}

// The popup shows the offered skin on the hero preview stage: the stage's hero wears it, the popup's picture is the
// stage camera's texture, and the camera draws only while the popup shows.
TEST_F(NewSkinPopup, TheOfferedSkinIsWornOnThePreviewStageWhoseCameraRunsWhileThePopupShows) {
  auto* stageObject = SpawnObject("Preview stage");
  auto* camera = SpawnObject("Preview camera")->AddComponent<engine::Camera>();
  // The camera starts switched off, so finding it on below means that the popup turned it on.
  camera->SetEnabled(false);
  auto* stage = stageObject->AddComponent<Zolt::UI::AbilitiesPreviewScene>();
  stage->previewCamera = camera;
  LongBar();
  Level(11);
  HostDouble().OnCall("showRewardVideo", {});
  auto* win = ShowWin();
  ScreenNewSkin* popup = win->newSkinRootScript.Get();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->gameObject().activeSelf());
  EXPECT_TRUE(camera->enabled()) << "the stage draws while the popup shows";
  ASSERT_NE(popup->_preview.Get(), nullptr);
  EXPECT_NE(camera->targetTexture.Get(), nullptr);
  // Both sides must be the same texture object, not just two textures that are set.
  EXPECT_EQ(popup->_preview->texture.Get(), camera->targetTexture.Get()) << "the popup shows the stage's picture";
  Tap(popup->_loseItButton);
  RealSeconds(4);
  EXPECT_FALSE(popup->gameObject().activeSelf());
  EXPECT_FALSE(camera->enabled()) << "and stops once it is gone";
}

TEST_F(NewSkinPopup, AFreeSkinCanOnlyBeTakenAndATapUnlocksAndSelectsIt) {
  OwnAll();
  // Level 12 brings skin 40, which has no video count and is therefore free. With no price there
  // is nothing to decline, so the popup has a single button.
  Level(12);
  auto* win = ShowWin();
  ScreenNewSkin* popup = win->newSkinRootScript.Get();
  ASSERT_TRUE(popup->gameObject().activeSelf());
  EXPECT_EQ(popup->SkinToShow(), Skin(40));
  EXPECT_FALSE(popup->_loseItButton->gameObject().activeSelf());
  EXPECT_FALSE(popup->_getItVideoIcon->activeSelf());
  auto* label = static_cast<engine::RectTransform*>(&popup->_getItBtnText->transform());
  EXPECT_EQ(label->anchoredPosition().x, 6.0f);
  Tap(popup->_getItButton);
  EXPECT_EQ(Videos(), 0);
  EXPECT_TRUE(Status(40).unlocked);
  EXPECT_EQ(inv().selectedSkin.Value(), Skin(40));
  // Every superpower owned: taking the skin ends the screen with the plain reward.
  EXPECT_EQ(inv().Coins, coins0 + win->ShownReward());
  RealSeconds(3.5);
  EXPECT_EQ(loads, 1);
}

TEST_F(NewSkinPopup, ASkinNotMeantForThePopupIsLeftUnfoundForTheSkinsScreen) {
  OwnAll();
  // Level 13 brings only skin 50, which is not flagged, so the win screen goes straight to its
  // buttons.
  Level(13);
  auto* win = ShowWin();
  EXPECT_FALSE(win->newSkinRootScript->gameObject().activeSelf());
  EXPECT_FALSE(Status(50).found);
  Tap(win->_noThanksButton);
  EXPECT_EQ(inv().Coins, coins0 + win->ShownReward());
}

TEST_F(NewSkinPopup, AVideoThatNeverAnswersGrantsNothingAndDecliningLeavesTheSkinFoundAndLocked) {
  OwnAll();
  Level(11);
  HostDouble().OnCall("showRewardVideo", {});
  auto* win = ShowWin();
  ScreenNewSkin* popup = win->newSkinRootScript.Get();
  Tap(popup->_getItButton);
  EXPECT_EQ(Videos(), 1);
  // With no answer from the host the popup must stay open and usable, since declining is then the
  // only way on.
  RealSeconds(2);
  EXPECT_FALSE(Status(30).unlocked);
  EXPECT_TRUE(popup->gameObject().activeSelf()) << "the popup waits with both buttons";
  EXPECT_TRUE(popup->_loseItButton->IsInteractable());
  Tap(popup->_loseItButton);
  HostRewards(popup);  // too late
  // Found and unlocked are separate: the offer alone marks the skin found, and only taking it
  // unlocks it. The selected skin stays the starting one.
  EXPECT_TRUE(Status(30).found);
  EXPECT_FALSE(Status(30).unlocked);
  EXPECT_EQ(inv().selectedSkin.Value(), Skin(0));
  RealSeconds(3.5);
  EXPECT_EQ(loads, 1);
}

}  // namespace
