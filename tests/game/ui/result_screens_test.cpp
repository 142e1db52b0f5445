// The win and defeat result screens driven by taps and by the scripted host's video answers: each payout made once
// and game-plus scaled, the free doubling and tripling, late or repeated rewards paying nothing, the superpower unlock
// panel always offering a way on, and Continue reloading the menu scene after its delay.
#include <gtest/gtest.h>

#include <string>

#include "bootstrap.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/scene/scene.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/counter.hpp"
#include "ui/screen_defeat_result.hpp"
#include "ui/screen_win_result.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::json;
using engine::Vec2;
using Zolt::UI::ScreenDefeatResult;
using Zolt::UI::ScreenWinResult;

json Asset(const char* type, json fields) {
  return json{{"format", "zolt-asset/1"}, {"type", type}, {"fields", std::move(fields)}};
}

class ResultScreens : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& config) override { config.platform = engine::RuntimePlatform::Android; }
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    AddDatabase();
    Inventory::ResetInstance();
    Zolt::UI::UIManager::ResetInstance();
    Runtime::ResetInstance();
    AddAsset("scenes/Menu", json{{"format", "zolt-scene/1"}, {"objects", json::array()}});
    loadSub = engine::SceneManager::sceneLoaded().Add([this](engine::Scene, engine::LoadSceneMode) { ++loads; });
    engine::SceneManager::LoadScene("Menu");
    Frames(1);
    loads = 0;
    bridge = Spawn<AdsManagerNew>("[AdsManagerNew]");
    Frames(1);
    Spawn<engine::EventSystem>("EventSystem");
    runtime = Spawn<Runtime>("[Runtime]");
    runtime->SetEnabled(false);
    canvas = engine::ui::NewObject("Canvas", nullptr)->AddComponent<engine::Canvas>();
  }

  // Levels 0..3: rewards 100, 200, 300 (boss), 400 (bonus); game plus x2 with step 0.5.
  void AddDatabase() {
    json levels = json::array({json{{"endLevelReward", 100}, {"location", 0}, {"waves", json::array()}},
                               json{{"endLevelReward", 200}, {"location", 0}, {"waves", json::array()}},
                               json{{"endLevelReward", 300}, {"location", 0}, {"type", 3}, {"waves", json::array()}},
                               json{{"endLevelReward", 400}, {"location", 0}, {"type", 1}, {"waves", json::array()}}});
    AddAsset("test/db/progression", Asset("Zolt.Data.TableProgression", {{"levels", levels}}));
    AddAsset("test/db/skins", Asset("Zolt.Data.TableSkins", {{"items", json::array({json{{"itemId", 0}}})}}));
    json superRows = json::array();
    for (int id : {1, 2, 3}) superRows.push_back(json{{"itemId", id}});
    AddAsset(
        "test/db/superpowers",
        Asset("Zolt.Data.TableSuperpowers",
              {{"items", superRows},
               {"boost", 30},
               {"levelsCountCycle", 4},
               {"superpowerProgressions", json::array({json{{"level", 2}, {"itemID", 1}, {"openedForAds", true}},
                                                       json{{"level", 4}, {"itemID", 2}, {"openedForAds", true}}})}}));
    AddAsset("test/db/locations", Asset("Zolt.Data.TableLocations",
                                        {{"items", json::array({json{{"itemId", 0}}})},
                                         {"defeatRewards", json::array({json{{"fromLevel", 2}, {"reward", 70}},
                                                                        json{{"fromLevel", 0}, {"reward", 10}}})}}));
    AddAsset("test/db/shared", Asset("SharedGameData", {{"levelStartRV", 2}}));
    AddAsset("test/db/gameplus",
             Asset("Zolt.Data.TableGamePlus", {{"winCoinsReward", {{"multiplier", 2}, {"step", 0.5}}}}));
    AddAsset("test/db/energy", Asset("Zolt.Data.TableEnergy", {{"maxEnergy", 20}, {"restoreOneEnergySeconds", 300}}));
    auto ref = [](const char* p) { return json{{"$asset", std::string("test/db/") + p}}; };
    json group = {{"progression", ref("progression")},
                  {"superpowers", ref("superpowers")},
                  {"skins", ref("skins")},
                  {"locations", ref("locations")},
                  {"sharedGameData", ref("shared")},
                  {"gamePlus", ref("gameplus")},
                  {"energy", ref("energy")}};
    json db = {
        {"format", "zolt-scene/1"},
        {"objects",
         json::array({json{
             {"id", 1},
             {"name", "DB"},
             {"components", json::array({json{{"id", 2},
                                              {"type", "Zolt.Data.DB"},
                                              {"fields", {{"Group", 0}, {"A_B_Groups", json::array({group})}}}}})}}})}};
    AddAsset("resources/Services/[DB]", db);
  }

  Inventory& inv() { return *Inventory::Instance(); }

  engine::GameObject* Box(const std::string& name, Vec2 at, engine::Transform* parent) {
    engine::GameObject* go = engine::ui::NewObject(name, parent);
    auto& rt = static_cast<engine::RectTransform&>(go->transform());
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetSizeDelta({200, 100});
    rt.SetAnchoredPosition(at);
    return go;
  }
  engine::Button* MakeButton(const std::string& name, Vec2 at, engine::Transform* parent) {
    engine::GameObject* go = Box(name, at, parent);
    go->AddComponent<engine::Image>();
    return go->AddComponent<engine::Button>();
  }
  ValueCounter* MakeCounter(const std::string& name, engine::Transform* parent) {
    engine::GameObject* go = Box(name, {0, 0}, parent);
    auto* counter = go->AddComponent<ValueCounter>();
    counter->_label = engine::Ref<engine::Text>(go->AddComponent<engine::Text>());
    counter->_format = "{0}";
    return counter;
  }
  // The screen lays its panels over the whole canvas: lower-left anchored children keep screen pixels.
  engine::GameObject* ScreenObject(const std::string& name) {
    engine::GameObject* go = Box(name, {0, 0}, &canvas->transform());
    auto& rt = static_cast<engine::RectTransform&>(go->transform());
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
    go->AddComponent<engine::CanvasGroup>();
    return go;
  }
  engine::RectTransform* Panel(const std::string& name, engine::Transform* parent) {
    engine::GameObject* go = Box(name, {0, 0}, parent);
    auto& rt = static_cast<engine::RectTransform&>(go->transform());
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
    return &rt;
  }

  ScreenWinResult* MakeWin() {
    engine::GameObject* go = ScreenObject("ScreenWinResult");
    auto* s = go->AddComponent<ScreenWinResult>();
    s->screenRoot = engine::Ref<engine::RectTransform>(Panel("Main", &go->transform()));
    s->unlockRoot = engine::Ref<engine::RectTransform>(Panel("Unlock", &go->transform()));
    engine::Transform* main = s->screenRoot.Get();
    s->_titleLabel = engine::Ref<engine::Text>(Box("Title", {540, 1700}, main)->AddComponent<engine::Text>());
    s->_coinsLabel = engine::Ref<ValueCounter>(MakeCounter("Coins", main));
    s->_enemyLabel = engine::Ref<ValueCounter>(MakeCounter("Kills", main));
    s->moneyAdsRoot = engine::Ref<engine::GameObject>(Box("MoneyAds", {0, 0}, main));
    s->moneyNoAdsRoot = engine::Ref<engine::GameObject>(Box("MoneyNoAds", {0, 0}, main));
    s->_take2xButton = engine::Ref<engine::Button>(MakeButton("X2", kX2, main));
    s->getX2MoneyNoAds = engine::Ref<engine::Button>(MakeButton("X2Free", kX2Free, main));
    s->_noThanksButton = engine::Ref<engine::Button>(MakeButton("NoThanks", kNoThanks, main));
    s->boostSuperowerButton = engine::Ref<engine::Button>(MakeButton("Boost", kBoost, main));
    s->progressBarRoot = engine::Ref<engine::GameObject>(Box("Bar", {0, 0}, main));
    auto* fill = Box("Fill", {540, 1200}, main)->AddComponent<engine::Image>();
    s->progressFill = engine::Ref<engine::Image>(fill);
    engine::Transform* unlock = s->unlockRoot.Get();
    s->adsRoot = engine::Ref<engine::GameObject>(Box("UnlockAds", {0, 0}, unlock));
    s->noAdsRoot = engine::Ref<engine::GameObject>(Box("UnlockNoAds", {0, 0}, unlock));
    s->_getItSuperpowerButton = engine::Ref<engine::Button>(MakeButton("GetAds", kGetAds, &s->adsRoot->transform()));
    s->_getSuperpowerButtonNoAds =
        engine::Ref<engine::Button>(MakeButton("GetFree", kGetFree, &s->noAdsRoot->transform()));
    s->_loseItSuperpowerButton = engine::Ref<engine::Button>(MakeButton("Pass", kPass, unlock));
    Frames(1);
    return s;
  }

  ScreenDefeatResult* MakeDefeat() {
    engine::GameObject* go = ScreenObject("ScreenDefeatResult");
    auto* s = go->AddComponent<ScreenDefeatResult>();
    s->_titleLabel =
        engine::Ref<engine::Text>(Box("Title", {540, 1700}, &go->transform())->AddComponent<engine::Text>());
    s->_coinsLabel = engine::Ref<ValueCounter>(MakeCounter("Coins", &go->transform()));
    s->_enemyLabel = engine::Ref<ValueCounter>(MakeCounter("Kills", &go->transform()));
    s->adsRoot = engine::Ref<engine::GameObject>(Box("Ads", {0, 0}, &go->transform()));
    s->noAdsRoot = engine::Ref<engine::GameObject>(Box("NoAds", {0, 0}, &go->transform()));
    s->_take2xButton = engine::Ref<engine::Button>(MakeButton("X3", kX2, &s->adsRoot->transform()));
    s->_take2xButtonNoAds = engine::Ref<engine::Button>(MakeButton("X3Free", kX2Free, &s->noAdsRoot->transform()));
    s->_noThanksButton = engine::Ref<engine::Button>(MakeButton("NoThanks", kNoThanks, &go->transform()));
    Frames(1);
    return s;
  }

  void Tap(Vec2 p) {
    engine::input::Scripted().Tap(p);
    Frames(2);
  }
  // The host's scripted answer: the video was watched.
  void HostRewards(const std::string& object) {
    HostDouble().SendMessage(object, "onReward", "");
    Frames(2);
  }
  void Level(int completion, int killed = 7) {
    auto c = inv().completion.Value();
    c.level = completion;
    inv().completion = c;
    runtime->CurrentLevel = completion;
    runtime->SetKilledEnemiesAtLevel(killed);
  }

  static constexpr Vec2 kX2{300, 600}, kX2Free{300, 400}, kNoThanks{800, 400}, kBoost{800, 800};
  static constexpr Vec2 kGetAds{540, 900}, kGetFree{540, 700}, kPass{540, 300};

  AdsManagerNew* bridge = nullptr;
  Runtime* runtime = nullptr;
  engine::Canvas* canvas = nullptr;
  int loads = 0;
  engine::Subscription loadSub;

  void TearDown() override {
    engine::SceneManager::sceneLoaded().Remove(loadSub);
    EngineFixture::TearDown();
  }
};

// ---------------------------------------------------------------- win

TEST_F(ResultScreens, WinNoThanksPaysThePlainRewardOnceThenReloadsTheMenuAfterItsDelay) {
  inv().superpowers = std::vector<Inventory::SuperpowerID>{Inventory::SuperpowerID(1), Inventory::SuperpowerID(2),
                                                           Inventory::SuperpowerID(3)};
  Level(2);
  const int coins = inv().Coins;
  auto* win = MakeWin();
  win->Show();
  RealSeconds(3);
  EXPECT_EQ(win->_titleLabel->text, "关卡 3\n 胜利");
  EXPECT_EQ(win->_enemyLabel->GetValue(), 7);
  EXPECT_EQ(win->_coinsLabel->GetValue(), 300);
  Tap(kNoThanks);
  Tap(kNoThanks);
  Tap(kX2);
  EXPECT_EQ(inv().Coins, coins + 300);
  EXPECT_EQ(inv().analytics.Value().receivedLevelsWin, 300);
  RealSeconds(2.5);
  EXPECT_EQ(loads, 0);
  RealSeconds(1);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(inv().Coins, coins + 300);
}

TEST_F(ResultScreens, WinDoublingByVideoPaysOnceAndIgnoresRepeatedRewardsAndLaterTaps) {
  inv().superpowers = std::vector<Inventory::SuperpowerID>{Inventory::SuperpowerID(1), Inventory::SuperpowerID(2),
                                                           Inventory::SuperpowerID(3)};
  Level(5);                                    // game plus 1: (2 + 0.5 * 0) x 200
  HostDouble().OnCall("showRewardVideo", {});  // the video answers only when the test says so
  const int coins = inv().Coins;
  auto* win = MakeWin();
  win->Show();
  RealSeconds(3);
  EXPECT_EQ(win->_coinsLabel->GetValue(), 400);
  Tap(kX2);
  ASSERT_TRUE(win->VideoPending());
  Tap(kNoThanks);  // no taps while the video runs
  EXPECT_EQ(inv().Coins, coins);
  HostRewards("ScreenWinResult");
  EXPECT_EQ(inv().Coins, coins + 800);
  EXPECT_EQ(inv().analytics.Value().receivedAdWin, 400);
  HostRewards("ScreenWinResult");
  Tap(kNoThanks);
  EXPECT_EQ(inv().Coins, coins + 800);
  RealSeconds(3.5);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, WinBelowTheVideoThresholdDoublesAtOnceWithoutAVideo) {
  inv().superpowers = std::vector<Inventory::SuperpowerID>{Inventory::SuperpowerID(1), Inventory::SuperpowerID(2),
                                                           Inventory::SuperpowerID(3)};
  Level(1);
  const int coins = inv().Coins;
  auto* win = MakeWin();
  win->Show();
  RealSeconds(3);
  EXPECT_FALSE(win->moneyForAds);
  Tap(kX2Free);
  EXPECT_EQ(HostDouble().Calls().size(), 0u);
  EXPECT_EQ(inv().Coins, coins + 400);
  Tap(kX2Free);
  RealSeconds(3.5);
  EXPECT_EQ(inv().Coins, coins + 400);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, AFullBarLeadsToTheUnlockPanelWhosePassButtonAppearsEvenAfterAVideoWasAsked) {
  // one superpower owned, the first entry (level 2, for a video) current; level 3 ends its bar
  inv().superpowers = std::vector<Inventory::SuperpowerID>{Inventory::SuperpowerID(3)};
  inv().superpowersShown = 0;
  inv().superpowersDeltas = std::vector<int>{2, 2};
  inv().LevelLastSuperpowerOpened = 1;
  Level(3);
  HostDouble().OnCall("showRewardVideo", {});
  const int coins = inv().Coins;
  auto* win = MakeWin();
  win->Show();
  RealSeconds(6);
  EXPECT_GE(win->p, 1.0f);
  EXPECT_EQ(win->nextUnlockedSuperpower, Inventory::SuperpowerID(1));
  EXPECT_EQ(inv().Coins, coins + 300);  // paid plainly on reaching the panel
  Tap(kGetAds);
  EXPECT_TRUE(win->getSuperpowerPressed);
  RealSeconds(2);
  Tap(kPass);  // the video never answered: the pass button is there anyway
  EXPECT_EQ(inv().superpowersShown, 1);
  EXPECT_EQ(inv().LevelLastSuperpowerOpened, 3);
  EXPECT_FALSE(inv().SuperpowerUnlocked(Inventory::SuperpowerID(1)));
  EXPECT_EQ(inv().Coins, coins + 300);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, AWatchedGetVideoGrantsAndSelectsTheSuperpower) {
  inv().superpowers = std::vector<Inventory::SuperpowerID>{Inventory::SuperpowerID(3)};
  inv().superpowersShown = 0;
  inv().superpowersDeltas = std::vector<int>{2, 2};
  inv().LevelLastSuperpowerOpened = 1;
  Level(3);
  HostDouble().OnCall("showRewardVideo", {});
  auto* win = MakeWin();
  win->Show();
  RealSeconds(6);
  Tap(kGetAds);
  HostRewards("ScreenWinResult");
  EXPECT_TRUE(inv().SuperpowerUnlocked(Inventory::SuperpowerID(1)));
  EXPECT_EQ(inv().selectedSuperpower.Value(), Inventory::SuperpowerID(1));
  EXPECT_EQ(inv().superpowersShown, 1);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, ABarPastFullStillCountsAsFull) {
  inv().superpowers = std::vector<Inventory::SuperpowerID>{Inventory::SuperpowerID(3)};
  inv().superpowersShown = 0;
  inv().superpowersDeltas = std::vector<int>{2, 2};
  inv().LevelLastSuperpowerOpened = 1;
  Level(5);  // four wins past the bar's start: p = 2
  auto* win = MakeWin();
  win->Show();
  RealSeconds(6);
  EXPECT_GE(win->p, 2.0f);
  EXPECT_FALSE(win->superpowerBoostAvailable);
  EXPECT_EQ(win->progressFill->fillAmount, 1.0f);
  EXPECT_EQ(win->unlockRoot->anchoredPosition().x, 0.0f);  // on the unlock panel, not the doubling buttons
}

// ---------------------------------------------------------------- defeat

TEST_F(ResultScreens, DefeatPaysTheLastMatchingConsolationOnceAndReloadsAfterItsDelay) {
  Level(3);  // video threshold 2: tripling costs a video
  const int coins = inv().Coins;
  auto* defeat = MakeDefeat();
  defeat->Show();
  RealSeconds(2);
  EXPECT_EQ(defeat->_titleLabel->text, "目标关卡\n 失败");
  EXPECT_EQ(defeat->reward, 10);  // the later record wins, whatever the order
  EXPECT_TRUE(defeat->adsRoot->activeSelf());
  Tap(kNoThanks);
  Tap(kNoThanks);
  EXPECT_EQ(inv().Coins, coins + 10);
  HostRewards("ScreenDefeatResult");
  EXPECT_EQ(inv().Coins, coins + 10);
  RealSeconds(0.6);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultScreens, DefeatTriplingByVideoPaysOnceAndSlowsTheGameToAStop) {
  Level(1);  // exactly levelStartRV - 1: the video button
  HostDouble().OnCall("showRewardVideo", {});
  const int coins = inv().Coins;
  auto* defeat = MakeDefeat();
  defeat->Show();
  RealSeconds(2);
  EXPECT_EQ(TimeManager::Instance()->GetTimeScale(ScreenDefeatResult::kTimeOwner), 0.0f);
  EXPECT_TRUE(defeat->adsRoot->activeSelf());
  Tap(kX2);
  Tap(kNoThanks);  // blocked while the video runs
  EXPECT_EQ(inv().Coins, coins);
  HostRewards("ScreenDefeatResult");
  HostRewards("ScreenDefeatResult");
  EXPECT_EQ(inv().Coins, coins + 30);  // 3 x 10
  EXPECT_EQ(inv().analytics.Value().receivedAdLose, 20);
}

TEST_F(ResultScreens, DefeatBelowTheThresholdTriplesForFreeAndScalesInGamePlus) {
  Level(4);  // game plus 1 but the saved level is the threshold test's: free below levelStartRV - 1 only
  auto c = inv().completion.Value();
  c.level = 0;
  inv().completion = c;
  runtime->CurrentLevel = 4;  // the bonus level of the first cycle's wrap
  const int coins = inv().Coins;
  auto* defeat = MakeDefeat();
  defeat->Show();
  RealSeconds(2);
  EXPECT_EQ(defeat->_titleLabel->text, "奖励关卡\n 失败");
  EXPECT_TRUE(defeat->noAdsRoot->activeSelf());
  Tap(kX2Free);
  EXPECT_EQ(HostDouble().Calls().size(), 0u);
  EXPECT_EQ(inv().Coins, coins + 3 * 70);
}

}  // namespace
