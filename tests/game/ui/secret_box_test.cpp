// An ability level's end through the real secret-box popup, tapped on the ad host of Android: the machine's offer,
// the free first box that writes the completion, the others for a video each, every reward granted once, in the
// order the boxes are opened, and the way on through tap-to-continue.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/flow/graph.hpp"
#include "engine/serial/serial.hpp"
#include "flow/ability_sequence.hpp"
#include "flow/level_hud.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "hud_fixture.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/popup_ability.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::json;
using hudtest::Box;
using Zolt::Data::AbilityItemID;
using Zolt::UI::PopupAbility;

// Centres of the three boxes in the row: Content is 900 wide around x 540, so it starts at 90, and
// boxes 300 wide have their centres at 90 + 150 = 240, then 540 and 840. A change to the width of
// Content or of the template moves these points.
constexpr engine::Vec2 kBox[3] = {{240, 1000}, {540, 1000}, {840, 1000}};
constexpr engine::Vec2 kContinue{540, 400};
// The ability the tests look for as the second reward; it has to stay in agreement with the
// "ability" and "primaryAbility" entries of the container in SetUp.
constexpr AbilityItemID kAbility = AbilityItemID::SHIELD;

class SecretBoxes : public hudtest::HudKit {
 protected:
  void Configure(engine::EngineConfig& config) override {
    HudKit::Configure(config);
    config.platform = engine::RuntimePlatform::Android;
  }
  // The order matters: the progression table is replaced before the DB is reset, and the save
  // points at the ability level before the popup and the hero exist.
  void SetUp() override {
    HudKit::SetUp();
    Spawn<AdsManagerNew>("[AdsManagerNew]");
    Frames(1);
    // The host notes the request but sends no reward by itself. A test sends it with Reward(), or
    // leaves it out to play a video that never answers.
    HostDouble().OnCall("showRewardVideo", {});
    // By "order" the boxes pay 100 coins, then the second reward, where the tests expect the
    // primary ability and not the 30 tokens, then 300 coins. With all three open the coins rise by
    // 100 + 300 = 400.
    json container = {{"ability", json::array({2, 3})},
                      {"primaryAbility", 0},
                      {"orderedRewards", json::array({json{{"type", 1}, {"amount", 100}, {"order", 1}},
                                                      json{{"type", 0}, {"amount", 30}, {"tokens", true}, {"order", 2}},
                                                      json{{"type", 1}, {"amount", 300}, {"order", 3}}})}};
    json wave = {{"waveIndex", 0}, {"enemiesOnLevel", 0}, {"commands", json::array()}};
    json normal = {{"type", 0}, {"location", 0}, {"waves", json::array({wave})}};
    json ability = {{"type", 2}, {"location", 0}, {"abilityContainer", container}, {"waves", json::array({wave})}};
    // The ability level stands at index 1, behind a normal one, which is why the completion and
    // CurrentLevel below are both set to 1. Completing it moves the saved level to 2.
    AddAsset("kit/db/progression",
             kit::Asset("Zolt.Data.TableProgression", {{"levels", json::array({normal, ability})}}));
    const json* db = engine().Assets().Document("resources/Services/[DB]");
    ASSERT_NE(db, nullptr);
    AddAsset("resources/Services/[DB]", json(*db));
    // Comes after both assets are added, so that the tables are not read from an instance built
    // before the replacement.
    Zolt::Data::DB::ResetInstance();
    inventory().completion.Value().level = 1;
    inventory().completion.Save();
    runtime->CurrentLevel = 1;
    BuildPopup();
    SpawnHero(0);
  }

  // Wires by hand the fields the popup works with, then registers, initialises and hides it, so
  // that a later Shown() can only come from the Show() in Begin.
  void BuildPopup() {
    engine::GameObject* root = hudtest::Fill(canvas->transform(), "PopupAbility");
    root->AddComponent<engine::CanvasGroup>();
    popup = root->AddComponent<PopupAbility>();
    engine::GameObject* content = Box(root->transform(), "Content", {540, 1000}, {900, 300});
    content->AddComponent<engine::HorizontalLayoutGroup>();
    popup->_content = &content->transform();
    // The template is a child of the root and not of Content, so it takes no place in the layout
    // row and the kBox centres hold.
    engine::GameObject* tmpl = Box(root->transform(), "BoxTemplate", {150, 150}, {300, 300});
    tmpl->AddComponent<engine::Image>();
    auto* item = tmpl->AddComponent<Zolt::UI::SecretItem>();
    item->button = tmpl->AddComponent<engine::Button>();
    item->_group = tmpl->AddComponent<engine::CanvasGroup>();
    item->_moneyRoot = Box(tmpl->transform(), "Money", {150, 200}, {10, 10});
    item->_tokenRoot = Box(tmpl->transform(), "Tokens", {150, 200}, {10, 10});
    item->_abilityRoot = Box(tmpl->transform(), "Ability", {150, 200}, {10, 10});
    item->_check = Box(tmpl->transform(), "Check", {150, 250}, {10, 10});
    // The video button covers heights 20 to 100 of a box 300 high. A tap on a kBox point lands at
    // height 150, on the box's own button.
    engine::GameObject* ad = Box(tmpl->transform(), "Video", {150, 60}, {200, 80});
    ad->AddComponent<engine::Image>();
    item->adsButton = ad->AddComponent<engine::Button>();
    popup->_boxTemplate = item;
    engine::GameObject* tap = Box(root->transform(), "TapToContinue", kContinue, {600, 150});
    tap->AddComponent<engine::Image>();
    popup->_tapToContinueButton = tap->AddComponent<engine::Button>();
    popup->bestRewardAbilityRoot = Box(root->transform(), "BestAbility", {540, 1500}, {10, 10});
    popup->bestRewardMoneyRoot = Box(root->transform(), "BestMoney", {540, 1500}, {10, 10});
    popup->bestRewardTokenRoot = Box(root->transform(), "BestTokens", {540, 1500}, {10, 10});
    auto* ui = Zolt::UI::UIManager::Instance();
    ui->screens.push_back(popup);
    ui->compositions[Zolt::UI::Composition::GAME_CHOOSE_ABILITIES] = {Zolt::UI::ScreenType::SCREEN_CHOOSE_ABILITIES};
    popup->InitializeScreen();
    popup->HideInstant();
  }

  // The sequence with a machine made in code: its character point two units to the hero's right.
  void Begin() {
    engine::GameObject* machine = SpawnObject("Arcade");
    machine->SetActive(false);
    auto* arcade = machine->AddComponent<Arcade>();
    engine::GameObject* spot = engine::GameObject::Create("CharacterPoint", &machine->transform());
    // The sequence puts the machine at offset 3 and this point lies 1 to its left, which gives the
    // 3 - 1 = 2 units of the walk.
    spot->transform().SetLocalPosition(engine::Vec3(-1, 0, 0));
    arcade->_characterPoint = &spot->transform();
    AddAsset("arcadekit/graph",
             json{{"format", "zolt-asset/1"},
                  {"type", "engine.FlowGraph"},
                  {"fields", json::object()},
                  {"nodes", json::array({json{{"id", 1},
                                              {"type", "Zolt.RuntimeFlow.AbilitySequence"},
                                              {"fields",
                                               {{"arcadeOffset", {3, 0, 0}},
                                                {"delayArcadeLanding", 0.5},
                                                {"delayAbilityScreen", 0.5},
                                                {"speedWalk", 4}}}},
                                         json{{"id", 2}, {"type", "Kit.DeathProbe"}}})},
                  {"connections", json::array({json{{"from", 1}, {"out", "Out"}, {"to", 2}, {"in", "In"}}})}});
    graph = engine().Assets().Load<engine::FlowGraph>("arcadekit/graph");
    ASSERT_NE(graph, nullptr);
    // The template is an object made in the scene, which the graph's JSON does not carry, so it is
    // set on the loaded node before "In" is invoked.
    dynamic_cast<Zolt::RuntimeFlow::AbilitySequence*>(graph->FindNode(1))->arcadeTemplate = machine;
    // Node 2 hangs on the sequence's "Out", so its call count tells when, and how often, the
    // sequence has let the flow go on.
    out = dynamic_cast<kit::DeathProbe*>(graph->FindNode(2));
    // The kit's manager holds no compositions of the level: the test shows the popup when it is asked for.
    Zolt::RuntimeFlow::LevelHud::CompositionWanted.Add([this](Zolt::UI::Composition c) {
      if (c == Zolt::UI::Composition::GAME_CHOOSE_ABILITIES) popup->Show();
    });
    // Read before the flow starts; the tests check coins as a difference from this value, whatever
    // the save began with.
    coins = inventory().Coins.Value();
    graph->FindNode(1)->FindFlowInput("In")->Invoke(engine::Flow::New());
    // Landing, walk and screen delays, then the boxes fade in and take taps.
    Seconds(2.5);
    // The two delays of 0.5 s and a walk of 2 units at speed 4, another 0.5 s, add up to 1.5 s, so
    // the wait above leaves room to spare.
    ASSERT_TRUE(popup->Shown());
    RealSeconds(2.5);
    ASSERT_EQ(popup->Boxes().size(), 3u);
  }
  void Tap(engine::Vec2 p) {
    Input().Tap(p);
    Frames(2);
  }
  // Plays the host's reward message, which finds its box by the name of the game object. The index
  // is the place in Boxes(), the same as in kBox.
  void Reward(int box) {
    HostDouble().SendMessage(popup->Boxes()[static_cast<size_t>(box)]->gameObject().Name(), "onReward", "");
    Frames(2);
  }
  void TearDown() override {
    // The event is static and the handler from Begin captures this fixture, so it has to go before
    // the fixture does; otherwise a later test would call into a dead object.
    Zolt::RuntimeFlow::LevelHud::CompositionWanted.Clear();
    HudKit::TearDown();
  }
  int Videos() { return static_cast<int>(HostDouble().CallsOf("showRewardVideo").size()); }
  // Counts entries instead of asking whether the ability is there, so a reward granted twice would
  // show as 2.
  int Owned(AbilityItemID id) {
    const auto& owned = inventory().abilities.Value();
    return static_cast<int>(std::count(owned.begin(), owned.end(), id));
  }

  PopupAbility* popup = nullptr;
  engine::FlowGraph* graph = nullptr;
  kit::DeathProbe* out = nullptr;
  int coins = 0;
};

TEST_F(SecretBoxes, TheFreeBoxWritesTheCompletionAndEachVideoBoxRevealsTheNextRewardOnce) {
  Begin();
  EXPECT_TRUE(runtime->isArcadeStart);
  // The last box is opened first on purpose: rewards follow the order of opening, not the place in
  // the row, so it must pay the first one.
  Tap(kBox[2]);
  EXPECT_EQ(inventory().completion.Value().level, 2) << "the free box completes the level at once";
  EXPECT_EQ(inventory().Coins.Value(), coins + 100) << "the first opened box shows the first reward";
  EXPECT_EQ(Videos(), 0);

  RealSeconds(0.7);  // the other boxes' video buttons scale in
  Tap(kBox[0]);
  EXPECT_EQ(Videos(), 1);
  // The tap has only asked for the video; the ability waits for the reward message.
  EXPECT_EQ(Owned(kAbility), 0);
  Reward(0);
  EXPECT_EQ(Owned(kAbility), 1) << "the primary ability is the second reward";
  Reward(0);
  EXPECT_EQ(Owned(kAbility), 1) << "a repeated message grants nothing more";
  Tap(kBox[1]);
  Reward(1);
  EXPECT_EQ(inventory().Coins.Value(), coins + 400);
  // The ability adds nothing here: the counter holds just the coins of the boxes, 100 + 300.
  EXPECT_EQ(inventory().analytics.Value().receivedArcade, 400);
  EXPECT_EQ(popup->SelectedCount(), 3);

  Seconds(1.2);
  EXPECT_EQ(out->calls, 0) << "the hero leaves the machine first";
  // Steps one frame at a time and stops at the first call, with a limit of 900 frames, so a
  // sequence that never ends fails the check below and does not hang the test.
  for (int i = 0; i < 60 * 15 && out->calls == 0; ++i) Frames(1);
  EXPECT_EQ(out->calls, 1);
  EXPECT_FALSE(runtime->isArcadeStart);
  // Checked again at the end: leaving the machine must not pay the boxes a second time.
  EXPECT_EQ(inventory().Coins.Value(), coins + 400);
}

TEST_F(SecretBoxes, AVideoThatNeverAnswersLeavesItsBoxShutAndTapToContinueLeads) {
  Begin();
  Tap(kBox[1]);
  RealSeconds(0.7);
  Tap(kBox[0]);
  EXPECT_EQ(Videos(), 1);
  Tap(kBox[0]);
  EXPECT_EQ(Videos(), 1) << "a box asks for its video once";
  RealSeconds(1.2);
  // At this point one box is open, one waits for its video and one was never touched; the button
  // must lead on all the same.
  Tap(kContinue);
  for (int i = 0; i < 60 * 15 && out->calls == 0; ++i) Frames(1);
  EXPECT_EQ(out->calls, 1);
  EXPECT_EQ(Owned(kAbility), 0);
  // Only the free box has paid, and the unanswered video has cost the player neither that reward
  // nor the completion.
  EXPECT_EQ(inventory().Coins.Value(), coins + 100);
  EXPECT_EQ(inventory().completion.Value().level, 2);
}

}  // namespace
