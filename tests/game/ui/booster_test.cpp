// The booster box of a hard level through its real screen, tapped on the ad host of Android: the first card free and
// the others for a video, each pick saved once at its level, a video that never answers granting nothing, the coin
// booster's share and once-per-level rule, the count-up of its coins, and the sequence that walks the hero to the
// box, waits for "no thanks" and walks it back equipped.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/flow/graph.hpp"
#include "engine/serial/serial.hpp"
#include "flow/booster_box.hpp"
#include "flow/booster_sequence.hpp"
#include "flow/level_hud.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "hud_fixture.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/screen_booster.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::json;
using hudtest::Box;
using Zolt::Data::BoosterItemID;
using Zolt::RuntimeFlow::BoosterMenuHooks;
using Zolt::UI::ScreenBooster;

// Screen positions shared by BuildScreen, which places the boxes there, and by the tests, which
// tap there. Each video button sits 400 below its card, so a tap on one cannot land on the other:
// cards reach down to 900, buttons up to 760.
constexpr engine::Vec2 kCard[3] = {{180, 1100}, {540, 1100}, {900, 1100}};
constexpr engine::Vec2 kVideo[3] = {{180, 700}, {540, 700}, {900, 700}};
constexpr engine::Vec2 kNoThanks{540, 300};

// Fixture that builds the booster screen from code and plays the ad host's part: it records the
// video requests and sends the rewards itself. The tests call BuildScreen, then Open, then drive
// the screen by Tap and Reward.
class BoosterPick : public hudtest::HudKit {
 protected:
  void Configure(engine::EngineConfig& config) override {
    HudKit::Configure(config);
    config.platform = engine::RuntimePlatform::Android;
  }
  void SetUp() override {
    HudKit::SetUp();
    Spawn<AdsManagerNew>("[AdsManagerNew]");
    // A frame passes so that the ad manager has started before the tests use it.
    Frames(1);
    HostDouble().OnCall("showRewardVideo", {});  // videos answer only when a test sends the reward
    // Coin booster: the whole end reward at level 1, a quarter at level 2.
    json rows = json::array();
    // The progression list is indexed by the booster's level. For id 20 the 0 at level 1 pays the
    // full reward rather than nothing, and the 25 at level 2 is a percentage.
    for (int id : {0, 10, 20, 30, 40})
      rows.push_back(json{{"itemId", id},
                          {"progression", id == 20 ? json::array({0, 0, 25, 50}) : json::array({0, 10, 20, 30})},
                          {"fakeProgression", json::array({0, 10, 20, 30})}});
    AddAsset("kit/db/boosters", kit::Asset("Zolt.Data.TableBoosters", {{"items", rows}}));
    json wave = {{"waveIndex", 0}, {"enemiesOnLevel", 0}, {"commands", json::array()}};
    // A single hard level, index 0, whose one wave holds no enemies. Its end reward of 150 is the
    // base of every coin amount checked below.
    AddAsset("kit/db/progression", kit::Asset("Zolt.Data.TableProgression",
                                              {{"levels", json::array({json{{"type", 0},
                                                                            {"location", 0},
                                                                            {"IsHard", true},
                                                                            {"endLevelReward", 150},
                                                                            {"waves", json::array({wave})}}})}}));
    const json* db = engine().Assets().Document("resources/Services/[DB]");
    ASSERT_NE(db, nullptr);
    // The document is added as a copy, since db points at the one the asset store holds. The
    // instance is reset only after the tables are in place, so that it is built over them.
    AddAsset("resources/Services/[DB]", json(*db));
    Zolt::Data::DB::ResetInstance();
    BoosterMenuHooks::NoThanksClicked.Add([this] { ++noThanks; });
  }
  void TearDown() override {
    // The hook is static and its handler captures this fixture, so it has to be cleared before the
    // fixture is destroyed; otherwise a later test would call into a dead object.
    BoosterMenuHooks::NoThanksClicked.Clear();
    HudKit::TearDown();
  }

  // The screen with three spawn points, a card template, three video buttons and marks, a title and "no thanks".
  void BuildScreen(std::vector<int> kinds) {
    engine::GameObject* root = hudtest::Fill(canvas->transform(), "ScreenBooster");
    root->AddComponent<engine::CanvasGroup>();
    screen = root->AddComponent<ScreenBooster>();
    // One setting per requested kind. Passing exactly three kinds puts all of them on the three
    // cards; passing more leaves the choice to the screen.
    for (int kind : kinds)
      screen->boosterSettings.push_back(
          ScreenBooster::CardSettings{static_cast<BoosterItemID>(kind), "b" + std::to_string(kind), {}, true});
    engine::GameObject* tmpl = Box(root->transform(), "CardTemplate", {150, 200}, {300, 400});
    tmpl->AddComponent<engine::Image>();
    auto* view = tmpl->AddComponent<BoosterLevel>();
    view->button = tmpl->AddComponent<engine::Button>();
    view->titleText = Box(tmpl->transform(), "Title", {150, 350}, {300, 50})->AddComponent<engine::Text>();
    engine::GameObject* percent = Box(tmpl->transform(), "Percent", {150, 100}, {100, 50});
    view->percentCounter = percent->AddComponent<ValueCounter>();
    view->percentCounter->_label = percent->AddComponent<engine::Text>();
    view->percentCounter->_format = "+{0}";
    // With no duration the counter shows its final number at once, so the tests can read
    // GetValue() right after a pick. The money counter below is set up the same way.
    view->percentCounter->_duration = 0;
    view->backgroundMiniCardImage = percent;
    engine::GameObject* money = Box(tmpl->transform(), "Money", {150, 50}, {100, 50});
    view->moneyText = money;
    view->moneyCounter = money->AddComponent<ValueCounter>();
    view->moneyCounter->_label = money->AddComponent<engine::Text>();
    view->moneyCounter->_format = "{0}";
    view->moneyCounter->_duration = 0;
    // The labels lie over the card, and as raycast targets they could take the tap meant for the
    // card's button.
    for (auto* t : {view->titleText.Get(), view->percentCounter->_label.Get(), view->moneyCounter->_label.Get()})
      t->raycastTarget = false;
    // The template itself stays hidden; what the player sees are the cards made from it at the
    // spawn points.
    tmpl->SetActive(false);
    screen->cardTemplate = tmpl;
    // The three lists are filled in step, so index i means the same card in spawn points, video
    // buttons and check marks.
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* spot = Box(root->transform(), "Spot" + std::to_string(i), kCard[i], {300, 400});
      screen->boosterSpawnPoints.emplace_back(&spot->transform());
      engine::GameObject* video = Box(root->transform(), "Video" + std::to_string(i), kVideo[i], {250, 120});
      video->AddComponent<engine::Image>();
      screen->adsButtons.emplace_back(video->AddComponent<engine::Button>());
      screen->checkMarkObjects.emplace_back(Box(root->transform(), "Check" + std::to_string(i), kVideo[i], {10, 10}));
    }
    screen->TitleObject = Box(root->transform(), "Heading", {540, 1600}, {600, 100});
    engine::GameObject* no = Box(root->transform(), "NoThanks", kNoThanks, {400, 120});
    no->AddComponent<engine::Image>();
    screen->NoThanks = no->AddComponent<engine::Button>();
    // One second between the last pick and the automatic exit; the first test waits 1.1 seconds
    // for it.
    screen->pauseAfterAllBoostersTaken = 1;
    auto* ui = Zolt::UI::UIManager::Instance();
    ui->screens.push_back(screen);
    ui->compositions[Zolt::UI::Composition::BOOSTER_MENU] = {Zolt::UI::ScreenType::START_BOOSTER_BTN};
    // The screen is initialised only after every reference is set, then hidden, so that each test
    // starts from a closed screen and opens it itself.
    screen->InitializeScreen();
    screen->HideInstant();
  }
  void Open() {
    screen->Show();
    // Real time, to let the opening finish before the first tap.
    RealSeconds(0.5);
  }
  void Tap(engine::Vec2 p) {
    Input().Tap(p);
    // Gives the tap time to be handled before the test looks at its result.
    Frames(2);
  }
  void Reward() {
    // The reward is addressed to the screen by its object's name and carries no card number, so
    // the screen has to remember which card the video was for.
    HostDouble().SendMessage(screen->gameObject().Name(), "onReward", "");
    Frames(2);
  }
  // The stored level, where 0 stands for a booster that has not been picked.
  int Saved(BoosterItemID id) { return inventory().boosterStatus.Value().GetItem(id)->level; }
  int Videos() { return static_cast<int>(HostDouble().CallsOf("showRewardVideo").size()); }

  ScreenBooster* screen = nullptr;
  int noThanks = 0;
};

TEST_F(BoosterPick, TheFirstCardIsFreeTheOthersCostAVideoAndEachPickIsSavedOnceAtItsLevel) {
  BuildScreen({0, 30, 40});
  Open();
  ASSERT_EQ(screen->Cards().size(), 3u);
  EXPECT_FALSE(screen->NoThanks->gameObject().activeSelf()) << "no way out before the free pick";
  // The kinds are read back from the screen instead of being taken from the list above, so the
  // test holds whatever order the cards come in.
  const BoosterItemID a = screen->BoostType(0), b = screen->BoostType(1), c = screen->BoostType(2);

  Tap(kCard[0]);
  EXPECT_EQ(Videos(), 0);
  EXPECT_EQ(Saved(a), 1);
  // This level counts from 0 while the saved one counts from 1: the 1 seen here is saved as 2 when
  // the second card pays.
  EXPECT_EQ(screen->BoostLevelOf(1), 1) << "the cards still on offer grow stronger";
  EXPECT_TRUE(screen->NoThanks->gameObject().activeSelf());
  EXPECT_FALSE(screen->TitleObject->activeSelf());
  EXPECT_TRUE(screen->adsButtons[1]->gameObject().activeSelf());
  EXPECT_TRUE(screen->checkMarkObjects[0]->activeSelf());

  Tap(kCard[0]);
  EXPECT_EQ(Videos(), 0) << "a taken card takes no more taps";
  Tap(kVideo[1]);
  EXPECT_EQ(Videos(), 1);
  EXPECT_EQ(Saved(b), 0) << "nothing before the video pays";
  Reward();
  EXPECT_EQ(Saved(b), 2);
  EXPECT_EQ(Saved(a), 1) << "an earlier pick is not raised again";
  // The tap goes to the card and not to its video button, and it must lead to a paid pick all the
  // same.
  Tap(kCard[2]);
  Reward();
  EXPECT_EQ(Saved(c), 3);
  EXPECT_EQ(screen->ClickedCount(), 3);

  // Checked before the wait, to show that the exit comes from the pause and not straight from the
  // last reward.
  EXPECT_EQ(noThanks, 0);
  Seconds(1.1);
  EXPECT_EQ(noThanks, 1) << "with every card taken the screen leaves by itself";
}

TEST_F(BoosterPick, AVideoThatNeverAnswersGrantsNothingLaterPicksIncluded) {
  BuildScreen({0, 30, 40});
  Open();
  const BoosterItemID b = screen->BoostType(1), c = screen->BoostType(2);
  Tap(kCard[0]);
  Tap(kVideo[1]);  // this video never pays
  Tap(kVideo[2]);
  // Two videos were asked for and one reward arrives; it belongs to the card asked for last.
  Reward();
  // Level 2 and not 3: only the free pick came before it, as the unanswered video does not count
  // as one.
  EXPECT_EQ(Saved(c), 2);
  EXPECT_EQ(Saved(b), 0) << "the unanswered card is not taken along with the next pick";
  EXPECT_TRUE(screen->OnOffer(1));
  EXPECT_TRUE(screen->adsButtons[1]->gameObject().activeSelf());
  Tap(kNoThanks);
  EXPECT_EQ(noThanks, 1);
  EXPECT_EQ(Saved(b), 0);
}

TEST_F(BoosterPick, TheCoinBoosterPaysItsShareOncePerLevelAndCountsUpWithoutLosingOtherCoins) {
  BuildScreen({20, 30, 40});
  Open();
  // The coin card may be at any position, so it is searched for, and some other card is chosen for
  // the free pick.
  int coinCard = -1;
  for (int i = 0; i < 3; ++i)
    if (screen->BoostType(i) == BoosterItemID::REWARD) coinCard = i;
  ASSERT_GE(coinCard, 0);
  const int other = coinCard == 0 ? 1 : 0;
  EXPECT_EQ(screen->Cards()[static_cast<size_t>(coinCard)]->moneyCounter->GetValue(), 150)
      << "level 1 pays the whole end reward";
  // Spending the free pick elsewhere raises the coin card to level 2, where 150 * 25 / 100 = 37.5
  // is cut to 37.
  Tap(kCard[other]);
  EXPECT_EQ(screen->Cards()[static_cast<size_t>(coinCard)]->moneyCounter->GetValue(), 37)
      << "level 2 pays 25 % of 150, truncated";
  Tap(kVideo[coinCard]);
  Reward();
  EXPECT_EQ(screen->AddCoins(), 37);
  const auto& paid = inventory().boosterStatus.Value().receivedCoinsOnLvls;
  // The level is recorded by its index, 0, and this entry is what keeps the coins from being
  // offered there again.
  EXPECT_NE(std::find(paid.begin(), paid.end(), 0), paid.end());

  // Read after the reward but before "no thanks". The final sum still contains the 37, so the
  // coins are added by the count-up and not at the moment of the reward.
  const int before = inventory().Coins.Value();
  Tap(kNoThanks);
  Seconds(0.5);
  // A count-up that wrote absolute totals would overwrite these 5 coins; the expected before + 37
  // + 5 demands that it adds its steps to the current balance.
  inventory().Coins = inventory().Coins.Value() + 5;  // a coin flyer lands during the count-up
  Seconds(0.7);
  EXPECT_EQ(inventory().Coins.Value(), before + 37 + 5);
  EXPECT_EQ(inventory().analytics.Value().receivedBoosters, 37);
}

TEST_F(BoosterPick, ALevelWhoseCoinsWerePaidAndAPlayerWithoutSuperpowerAreOfferedNeither) {
  // Marks level 0 as already paid before the screen is built and opened, so the choice of cards
  // takes it into account.
  inventory().boosterStatus.Value().receivedCoinsOnLvls = {0};
  // Five kinds are on the list and two of them must be left out, which leaves just enough for
  // three cards.
  BuildScreen({0, 10, 20, 30, 40});
  Open();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(screen->BoostType(i), BoosterItemID::REWARD);
    EXPECT_NE(screen->BoostType(i), BoosterItemID::SUPERPOWER_FILL);
  }
}

class BoosterWalk : public BoosterPick {
 protected:
  // Builds a graph of two nodes: the sequence under test and, on its Out, a probe that counts
  // calls. The box opens at 0.5 of the walk, and the hero walks 2 units per second.
  engine::FlowGraph* Graph() {
    AddAsset(
        "boosterkit/graph",
        json{{"format", "zolt-asset/1"},
             {"type", "engine.FlowGraph"},
             {"fields", json::object()},
             {"nodes", json::array({json{{"id", 1},
                                         {"type", "Zolt.RuntimeFlow.BoosterSequence"},
                                         {"fields", {{"openboxPercent", 0.5}, {"speedWalk", 2}, {"delayReturn", 2}}}},
                                    json{{"id", 2}, {"type", "Kit.DeathProbe"}}})},
             {"connections", json::array({json{{"from", 1}, {"out", "Out"}, {"to", 2}, {"in", "In"}}})}});
    return engine().Assets().Load<engine::FlowGraph>("boosterkit/graph");
  }
  BoosterBox* MakeBox(engine::Vec3 spot) {
    engine::GameObject* go = SpawnObject("BoosterBox");
    // The box stands one unit beside the spot. The hero's goal is characterPoint, so the distance
    // walked is measured to the spot and not to the box.
    go->transform().SetPosition(spot + engine::Vec3(1, 0, 0));
    auto* box = go->AddComponent<BoosterBox>();
    engine::GameObject* point = SpawnObject("CharacterPoint");
    point->transform().SetPosition(spot);
    box->characterPoint = &point->transform();
    box->cameraPoint = &SpawnObject("CameraPoint")->transform();
    location->boosterBox = box;
    return box;
  }
};

TEST_F(BoosterWalk, TheHeroWalksToTheBoxWaitsForNoThanksAndComesBackEquipped) {
  BuildScreen({0, 30, 40});
  SpawnHero(0);
  hero->transform().SetPosition(engine::Vec3(0, 0, 0));
  // The distance is the 3-4-5 triangle over x and z. At 2 units per second the walk takes 2.5
  // seconds and reaches its half at 1.25, between the checks at 1.1 and 1.5.
  BoosterBox* box = MakeBox(engine::Vec3(4, 0, 3));  // 5 units away
  std::vector<Zolt::UI::Composition> wanted;
  // The kit's manager holds no compositions of the level: the test shows the booster menu when it is asked for.
  Zolt::RuntimeFlow::LevelHud::CompositionWanted.Add([&](Zolt::UI::Composition c) {
    wanted.push_back(c);
    if (c == Zolt::UI::Composition::BOOSTER_MENU) screen->Show();
  });
  engine::FlowGraph* g = Graph();
  ASSERT_NE(g, nullptr);
  g->FindNode(1)->FindFlowInput("In")->Invoke(engine::Flow::New());
  auto* node = dynamic_cast<Zolt::RuntimeFlow::BoosterSequence*>(g->FindNode(1));
  // Control is taken from the player as soon as the node is entered, before any time passes.
  EXPECT_FALSE(runtime->inputEnabled);

  Seconds(1.1);
  EXPECT_FALSE(box->IsOpen()) << "less than half of the walk is done";
  Seconds(0.4);
  EXPECT_TRUE(box->IsOpen()) << "at half of the walk the box opens";
  // 2.7 seconds in total, past the 2.5 of the walk, so the hero must stand at the spot's depth of
  // 3.
  Seconds(1.2);
  EXPECT_NEAR(hero->transform().position().z, 3, 1e-3);
  ASSERT_FALSE(wanted.empty());
  EXPECT_EQ(wanted.back(), Zolt::UI::Composition::BOOSTER_MENU);
  RealSeconds(0.5);
  ASSERT_TRUE(screen->Shown());

  // A long wait without a tap, to show that no timeout ends the choice.
  Seconds(10);
  EXPECT_FALSE(node->Dismissed()) << "only no thanks leads on";
  // The first pick is free whichever card it is, and it is also what makes the "no thanks" button
  // appear for the next tap.
  Tap(kCard[1]);
  Tap(kNoThanks);
  EXPECT_TRUE(node->Dismissed());
  auto* out = dynamic_cast<kit::DeathProbe*>(g->FindNode(2));
  Seconds(3);
  EXPECT_NEAR(hero->transform().position().z, 1, 1e-3) << "back at the play depth";
  EXPECT_TRUE(node->Returned());
  EXPECT_TRUE(runtime->inputEnabled);
  EXPECT_EQ(wanted.back(), Zolt::UI::Composition::GAME_ONLY_MONEY_COUNTER);
  Seconds(1);
  // Exactly one call: the sequence must leave through Out, and must not do so twice.
  EXPECT_EQ(out->calls, 1);
  // The handler refers to locals of this test, so it is removed before they go out of scope.
  Zolt::RuntimeFlow::LevelHud::CompositionWanted.Clear();
}

}  // namespace
