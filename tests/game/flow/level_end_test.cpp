// The two nodes that end a level, played through a real level graph: the hero's death leads to the death sequence
// (the revive offer, its answers, the defeat) and both a win and a defeat to the result sequence, which writes the
// completion and shuts the graph down. The HUD's side is a recorder here; tests/game/ui/level_popups_test.cpp plays
// the same requests on the real popups.
#include "../ui/level_popups_fixture.hpp"
#include "combat/character.hpp"
#include "combat/super_punch_meter.hpp"
#include "engine/core/time.hpp"
#include "engine/flow/updater.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/sequence_hud.hpp"
#include "foundation/time_manager.hpp"
#include "level_fixture.hpp"
#include "powers/ability_shield_revive.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"

namespace levelkit {
namespace {

using Zolt::RuntimeFlow::SequenceHud;
using Zolt::UI::Composition;
using FTUE = InventoryRecords::FTUEState;

class LevelEnd : public LevelFlowTest {
 protected:
  void SetUp() override {
    LevelFlowTest::SetUp();
    // One wave of one Fighter keeps the won level short.
    levels[0]["waves"] = json::array({Wave(0, {{0, 1, 2}}, 10)});
    extraNodes = json::array({json{{"id", 8}, {"type", "Zolt.RuntimeFlow.CharacterDeath"}},
                              json{{"id", 9}, {"type", "Zolt.RuntimeFlow.DeathSequence"}},
                              json{{"id", 10}, {"type", "Zolt.RuntimeFlow.ResultSequence"}}});
    extraConnections = json::array({json{{"from", 8}, {"out", "Death"}, {"to", 9}, {"in", "In"}},
                                    json{{"from", 9}, {"out", "Out"}, {"to", 10}, {"in", "In"}},
                                    json{{"from", 3}, {"out", "End"}, {"to", 10}, {"in", "In"}},
                                    json{{"from", 3}, {"out", "Ability"}, {"to", 10}, {"in", "In"}}});
    AddAsset("seq/shield_revive", kit::Asset("AbilityShieldRevive", {{"duration", 2}}));
    // Where the screen manager has the popups, it answers first and the recorder stays out.
    SequenceHud::ReviveOffered.Add([this](SequenceHud::ReviveRequest& r) {
      if (!takeRevive || r.taken) return;
      r.taken = true;
      reviveAnswer = r.answer;
      ++offers;
    });
    SequenceHud::ReviveHidden.Add([this](SequenceHud::HideRequest& r) {
      if (r.taken || !takeRevive) return;
      r.taken = true;
      reviveHideDone = r.done;
    });
    SequenceHud::ReviveHiddenInstant.Add([this] { ++instantHides; });
    SequenceHud::CountdownWanted.Add([this](SequenceHud::CountdownRequest& r) {
      if (r.taken) return;
      r.taken = true;
      countdownDone = r.done;
    });
    SequenceHud::ControlsShown.Add([this](bool on) { controls.push_back(on); });
  }
  void TearDown() override {
    SequenceHud::ReviveOffered.Clear();
    SequenceHud::ReviveHidden.Clear();
    SequenceHud::ReviveHiddenInstant.Clear();
    SequenceHud::CountdownWanted.Clear();
    SequenceHud::ControlsShown.Clear();
    LevelFlowTest::TearDown();
  }

  // Starts the level with the given first-session state and plays until the first wave has spawned.
  void Begin(FTUE ftue) {
    inventory().ftueState = ftue;
    inventory().ftueState.Save();
    inventory().analytics.Value().loseCount = 3;
    inventory().analytics.Save();
    for (auto& b : inventory().boosterStatus.Value().boosters) b.level = 2;
    inventory().boosterStatus.Save();
    StartLevel();
    runtime->shieldRevive = engine().Assets().Load<Ability>("seq/shield_revive");
    ASSERT_TRUE(DriveUntil([&] { return location->IsWaveActive() && !location->Enemies().empty(); }, 5));
    ASSERT_FALSE(Hero()->IsGod);
  }
  void KillHero() {
    Hero()->_superPunchMeter->fill = 0.25f;
    Hero()->AddDamageNoChance(1e6f, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false);
    Frames(1);
    ASSERT_TRUE(Hero()->IsDead());
  }
  int LoseCount() { return inventory().analytics.Value().loseCount; }
  bool BoostersSpent() {
    for (const auto& b : inventory().boosterStatus.Value().boosters)
      if (b.level != 0) return false;
    return true;
  }
  // The graph is stopped, and no routine is left on the runtime or on the flow updater (made again on demand).
  void ExpectShutDown() {
    EXPECT_FALSE(runtime->isRunning());
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
    const engine::FlowUpdaterBehaviour* updater = engine::FlowUpdater::Existing();
    EXPECT_EQ(updater ? updater->RunningRoutineCount() : 0u, 0u);
    EXPECT_EQ(TimeManager::Instance()->RequestCount(), 1u);
  }

  bool takeRevive = true;
  int offers = 0, instantHides = 0;
  std::function<void(bool)> reviveAnswer;
  std::function<void()> reviveHideDone, countdownDone;
  std::vector<bool> controls;
};

TEST_F(LevelEnd, AWonLevelWritesTheNextLevelShowsTheWinAndShutsTheGraphDown) {
  Begin(FTUE::NONE);
  TimeManager::Instance()->SetTimeScale("slow", 0.5f);
  ASSERT_TRUE(DriveUntil([&] { return end->calls > 0; }, 30));
  Frames(2);
  EXPECT_EQ(compositions,
            (std::vector<Composition>{Composition::GAME_ONLY_MONEY_COUNTER, Composition::GAME_WIN_RESULT}));
  EXPECT_EQ(indicator.back(), false);
  EXPECT_EQ(inventory().completion.Value().level, 1);
  EXPECT_EQ(inventory().completion.Value().wave, 0);
  EXPECT_TRUE(BoostersSpent());
  EXPECT_EQ(LoseCount(), 3);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
  ExpectShutDown();
  EXPECT_EQ(offers, 0);
}

TEST_F(LevelEnd, AWonAbilityLevelLeavesTheCompletionToTheMetaGame) {
  levels[0]["type"] = 2;
  Begin(FTUE::NONE);
  ASSERT_TRUE(DriveUntil([&] { return ability->calls > 0; }, 30));
  Frames(2);
  EXPECT_EQ(compositions.back(), Composition::GAME_WIN_RESULT);
  EXPECT_EQ(inventory().completion.Value().level, 0);
  EXPECT_TRUE(BoostersSpent());
  ExpectShutDown();
}

TEST_F(LevelEnd, AResultThatCompletesAbilityLevelsMovesThePlayerOn) {
  levels[0]["type"] = 2;
  extraNodes[2]["fields"] = {{"completesAbilityLevels", true}};
  Begin(FTUE::NONE);
  ASSERT_TRUE(DriveUntil([&] { return ability->calls > 0; }, 30));
  Frames(2);
  EXPECT_EQ(compositions.back(), Composition::GAME_WIN_RESULT);
  EXPECT_EQ(inventory().completion.Value().level, 1);
  ExpectShutDown();
}

TEST_F(LevelEnd, ADeathInTheFirstSessionIsADefeatAfterASecondOfRealTimeWithoutAnOffer) {
  Begin(FTUE::FIRST_SESSION);
  KillHero();
  EXPECT_TRUE(location->isPaused());
  const double died = engine::Time::unscaledTime;
  TimeManager::Instance()->SetTimeScale("frozen", 0);  // the pause runs on real time
  DriveUntil([&] { return !compositions.empty(); }, 3);
  Frames(1);
  EXPECT_NEAR(engine::Time::unscaledTime - died, 1, 0.06);
  EXPECT_EQ(compositions.front(), Composition::GAME_DEFEAT_RESULT);
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(LoseCount(), 3);
  EXPECT_TRUE(runtime->hasDied);
  // The same level again, with the meter's fill of the moment; the level script is gone with the graph.
  EXPECT_EQ(inventory().completion.Value().level, 0);
  EXPECT_FLOAT_EQ(inventory().completion.Value().superPunchFill, 0.25f);
  EXPECT_TRUE(BoostersSpent());
  ExpectShutDown();
  const size_t spawned = location->Enemies().size();
  Seconds(5);
  EXPECT_EQ(location->Enemies().size(), spawned);
}

TEST_F(LevelEnd, DecliningTheReviveIsADefeatThatEndsOnlyWhenTheOfferHasClosed) {
  Begin(FTUE::NONE);
  KillHero();
  RealSeconds(1.05);
  ASSERT_EQ(offers, 1);
  EXPECT_TRUE(runtime->wasRevive);
  EXPECT_EQ(controls, std::vector<bool>{false});
  EXPECT_TRUE(compositions.empty());
  EXPECT_EQ(LoseCount(), 3);

  reviveAnswer(false);
  EXPECT_TRUE(log().Contains("PopupRevive: False"));
  EXPECT_EQ(compositions, std::vector<Composition>{Composition::GAME_DEFEAT_RESULT});
  EXPECT_EQ(LoseCount(), 4);
  EXPECT_EQ(instantHides, 1);
  // "Out" (and with it the result) waits for the offer to finish hiding.
  EXPECT_TRUE(runtime->isRunning());
  EXPECT_EQ(inventory().completion.Value().wave, 0);
  ASSERT_TRUE(reviveHideDone);
  reviveHideDone();
  Frames(1);
  EXPECT_FLOAT_EQ(inventory().completion.Value().superPunchFill, 0.25f);
  ExpectShutDown();
}

TEST_F(LevelEnd, AnAcceptedReviveRevivesWhenTheCountdownEndsAndTheNextDeathIsFinal) {
  Begin(FTUE::NONE);
  KillHero();
  RealSeconds(1.05);
  ASSERT_EQ(offers, 1);
  reviveAnswer(true);
  EXPECT_TRUE(log().Contains("PopupRevive: True"));
  EXPECT_FALSE(location->isPaused());
  EXPECT_EQ(controls, (std::vector<bool>{false, true}));
  EXPECT_EQ(instantHides, 1);
  Character* hero = Hero();
  EXPECT_TRUE(hero->IsDead());  // only the countdown's end brings the hero back
  EXPECT_TRUE(hero->IsGod);
  ASSERT_TRUE(countdownDone);
  countdownDone();
  EXPECT_FALSE(hero->IsDead());
  ASSERT_NE(hero->HasAbility<AbilityShieldRevive>(), nullptr);
  EXPECT_EQ(hero->Abilities().back()->abilityID, Zolt::Data::AbilityItemID::SHIELD_REVIVE);
  EXPECT_TRUE(compositions.empty());
  EXPECT_EQ(LoseCount(), 3);

  // The shield takes every hit for two seconds of the hero's frames, then leaves.
  Seconds(0.5);
  hero->IsGod = false;
  const float health = hero->_health.CurrentValue();
  hero->AddDamage(30, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(hero->_health.CurrentValue(), health);
  Seconds(2);
  EXPECT_EQ(hero->HasAbility<AbilityShieldRevive>(), nullptr);
  hero->IsGod = false;
  KillHero();
  EXPECT_EQ(LoseCount(), 4);  // counted at once: no second offer comes
  RealSeconds(1.05);
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(compositions, std::vector<Composition>{Composition::GAME_DEFEAT_RESULT});
  ExpectShutDown();
}

TEST_F(LevelEnd, AnOfferWithoutAHudIsADefeat) {
  takeRevive = false;
  Begin(FTUE::NONE);
  KillHero();
  RealSeconds(1.05);
  EXPECT_TRUE(log().Contains("PopupRevive: False"));
  EXPECT_EQ(compositions, std::vector<Composition>{Composition::GAME_DEFEAT_RESULT});
  Frames(1);
  ExpectShutDown();
}

// The same ends with the screen manager's real popups, tapped, and the ad host scripted on Android.
class LevelEndOnScreen : public LevelEnd {
 protected:
  void Configure(engine::EngineConfig& config) override {
    LevelEnd::Configure(config);
    config.platform = engine::RuntimePlatform::Android;
  }
  void SetUp() override {
    LevelEnd::SetUp();
    Spawn<engine::EventSystem>("EventSystem");
    Spawn<AdsManagerNew>("[AdsManagerNew]");
    Frames(1);
    popups.Build();
    // A video of two seconds that ends with its reward.
    HostDouble().OnCall("showRewardVideo",
                        [](const engine::platform::HostCall& c, engine::platform::ScriptedHostBridge& h) {
                          h.SendMessage(c.Arg(0), "onReward", "", 120);
                        });
  }
  void Tap(engine::Vec2 p) {
    Input().Tap(p);
    Frames(2);
  }
  void Defeat(bool tapDecline) {
    Begin(FTUE::NONE);
    KillHero();
    RealSeconds(1.05);
    ASSERT_TRUE(RevivePopupOpen());
    if (tapDecline) {
      RealSeconds(1.3);
      Tap(popupkit::LevelPopups::kDecline);
    } else {
      RealSeconds(5.1);
    }
    EXPECT_EQ(compositions, std::vector<Composition>{Composition::GAME_DEFEAT_RESULT});
    EXPECT_TRUE(log().Contains("PopupRevive: False"));
    RealSeconds(1);
    EXPECT_FALSE(popups.revive->gameObject().activeSelf());
    EXPECT_EQ(LoseCount(), 4);
    EXPECT_EQ(inventory().completion.Value().level, 0);
    ExpectShutDown();
    RealSeconds(5);
    EXPECT_EQ(compositions.size(), 1u);
  }
  bool RevivePopupOpen() { return Zolt::UI::UIManager::Instance()->PopupPresent(Zolt::UI::ScreenType::POPUP_REVIVE); }
  popupkit::LevelPopups popups;
};

TEST_F(LevelEndOnScreen, AWatchedVideoRevivesTheHeroWithItsShieldAfterTheCountdown) {
  Begin(FTUE::NONE);
  KillHero();
  RealSeconds(1.05);
  ASSERT_TRUE(RevivePopupOpen());
  RealSeconds(1.2);
  Tap(popupkit::LevelPopups::kRevive);
  RealSeconds(2.2);  // longer than what was left of the limit when the video started
  EXPECT_TRUE(log().Contains("PopupRevive: True"));
  EXPECT_FALSE(RevivePopupOpen());
  ASSERT_TRUE(Zolt::UI::UIManager::Instance()->PopupPresent(Zolt::UI::ScreenType::POPUP_COUNTDOWN));
  Character* hero = Hero();
  EXPECT_TRUE(hero->IsDead());
  RealSeconds(2.6);
  EXPECT_FALSE(hero->IsDead());
  EXPECT_NE(hero->HasAbility<AbilityShieldRevive>(), nullptr);
  Frames(2);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
  EXPECT_TRUE(compositions.empty());
  EXPECT_TRUE(runtime->isRunning());
  EXPECT_EQ(LoseCount(), 3);
}

// A tapped decline or the timeout: the defeat, one answer, and the result once the popup has closed.
TEST_F(LevelEndOnScreen, ATappedDeclineIsADefeat) { Defeat(true); }
TEST_F(LevelEndOnScreen, TheTimeoutIsADefeat) { Defeat(false); }

}  // namespace
}  // namespace levelkit
