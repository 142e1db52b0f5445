// The touch controls: a press on a side panel is raised on OnAction and then handed to the hero, unless a tutorial
// waits for the other side; arrow keys and the press animation wait for gameplay input; the super-punch button
// fires the selected superpower once the hero's meter is full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/hud.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "engine/serial/serial.hpp"
#include "engine/tween/verbs.hpp"
#include "foundation/time_manager.hpp"
#include "hud_fixture.hpp"
#include "powers/ability.hpp"
#include "save/inventory.hpp"
#include "ui/quest_requests.hpp"

namespace {

using engine::KeyCode;
using engine::Vec2;
using engine::Vec2Int;
using Zolt::Data::QuestItemID;
using Zolt::Data::SuperpowerItemID;
using Zolt::UI::ScreenControls;

// Adds no behaviour of its own; its distinct type is what lets HasPower recognise it among the
// hero's abilities.
class TestPower : public Ability {
  // The name given here must match the type named in the asset that SuperPunch::SetUp adds, or the
  // load could not create this class.
  ENGINE_TYPE(TestPower, Ability, "Test.HudPower")
};

constexpr Vec2 kLeft{200, 960};
constexpr Vec2 kRight{900, 960};

// Records each direction raised on OnAction together with the length of the hero's queue at that
// moment. Comparing these with the hero's tap count tells a press that was merely raised from one
// that also reached the hero.
class Controls : public hudtest::HudKit {
 protected:
  void SetUp() override {
    HudKit::SetUp();
    SpawnHero();
    BuildControls();
    ScreenControls::OnAction.Add([this](Vec2Int d) {
      actions.push_back(d);
      // Read inside the event, because after the tap returns the queue could no longer show which
      // of the two came first.
      queuedWhenRaised.push_back(hero->QueuedActions().size());
    });
  }
  std::vector<Vec2Int> actions;
  std::vector<size_t> queuedWhenRaised;
};

TEST_F(Controls, APressOnASidePanelIsRaisedFirstAndThenReachesTheHero) {
  TapAt(kRight);
  ASSERT_EQ(actions, (std::vector<Vec2Int>{{1, 0}}));
  EXPECT_EQ(queuedWhenRaised.front(), 0u) << "OnAction comes before the hero queues the tap";
  // The tap count is the evidence that the press reached the hero; the second tap below raises it
  // to 2.
  EXPECT_EQ(hero->TapPerSecond(), 1);
  EXPECT_EQ(controls->lastDirection, Vec2Int(1, 0));
  TapAt(kLeft);
  EXPECT_EQ(actions.back(), Vec2Int(-1, 0));
  EXPECT_EQ(hero->TapPerSecond(), 2);
  EXPECT_EQ(controls->lastDirection, Vec2Int(-1, 0));
}

TEST_F(Controls, APressInsideBothPanelsActsOnBothLeftFirst) {
  // The default controls are destroyed and given a frame to go before the new ones are built, so a
  // tap meets one set of panels.
  engine::Object::Destroy(&controls->gameObject());
  Frames(1);
  // With this argument the two panels overlap, and x = 540 lies inside both.
  BuildControls(200);
  TapAt({540, 960});
  EXPECT_EQ(actions, (std::vector<Vec2Int>{{-1, 0}, {1, 0}}));
  EXPECT_EQ(hero->TapPerSecond(), 2);
}

TEST_F(Controls, ArrowKeysAndThePressAnimationWaitForGameplayInputButAPressStillReachesTheHero) {
  // Turns off gameplay input without pausing anything else, which separates what the controls gate
  // themselves from what they let through.
  runtime->inputEnabled = false;
  Press(KeyCode::RightArrow);
  EXPECT_TRUE(actions.empty()) << "no arrow key while gameplay input is off";
  TapAt(kRight);
  EXPECT_EQ(actions.size(), 1u) << "a press on a panel is not gated by the controls";
  EXPECT_FALSE(engine::tw::IsTweening(rightArt)) << "but it does not animate";

  runtime->inputEnabled = true;
  // With input back on, the key does what a press does: it raises the action, animates the panel's
  // art and updates lastDirection.
  Press(KeyCode::LeftArrow);
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions.back(), Vec2Int(-1, 0));
  EXPECT_TRUE(engine::tw::IsTweening(leftArt));
  EXPECT_EQ(controls->lastDirection, Vec2Int(-1, 0));
}

TEST_F(Controls, ATutorialWaitingForTheLeftDropsRightPressesAndRestoresItsTimeOnTheLeft) {
  std::vector<QuestItemID> quests;
  Zolt::UI::QuestRequests::ShowSpecific.Add([&](QuestItemID q) { quests.push_back(q); });
  // Slows time under the same "FTUE" key that the awaited press has to bring back to 1.
  TimeManager::Instance()->SetTimeScale("FTUE", 0.2f);
  controls->HighlightDirection({-1, 0}, true, FTUEType::Default);
  EXPECT_EQ(quests, (std::vector<QuestItemID>{QuestItemID::FTUE_LEFT_TAP}));
  auto* ftue = FTUEUtility::Instance();
  EXPECT_TRUE(ftue->isTapActive);
  EXPECT_TRUE(ftue->TapFlippedLeft());
  // The finger points at the dark left panel itself, while the highlight checked next lies on that
  // panel's parent.
  EXPECT_EQ(ftue->TapTarget(), controls->darkLeft.Get());
  EXPECT_TRUE(ftue->Highlighted(*controls->darkLeft->parent()));

  TapAt(kRight);
  EXPECT_EQ(actions.size(), 1u) << "the event is raised";
  EXPECT_EQ(hero->TapPerSecond(), 0) << "the hero gets nothing";
  // A press on the wrong side does not use up the request; the tutorial goes on waiting for the
  // left.
  EXPECT_EQ(controls->wantedDirection, Vec2Int(-1, 0));

  TapAt(kLeft);
  EXPECT_EQ(hero->TapPerSecond(), 1);
  EXPECT_EQ(controls->wantedDirection, Vec2Int(0, 0));
  // Time returns gradually and in real seconds. After 0.25 s the scale is strictly between 0.2 and
  // 1, and after 0.65 s in total it has reached 1.
  RealSeconds(0.25);
  const float halfway = TimeManager::Instance()->GetTimeScale("FTUE");
  EXPECT_GT(halfway, 0.3f);
  EXPECT_LT(halfway, 0.9f);
  RealSeconds(0.4);
  EXPECT_FLOAT_EQ(TimeManager::Instance()->GetTimeScale("FTUE"), 1);

  // Ending the highlight is a separate call from the press: it takes away the finger and the
  // highlight and switches the dark panel off.
  controls->DisableHighlight({-1, 0});
  EXPECT_FALSE(ftue->isTapActive);
  EXPECT_FALSE(ftue->Highlighted(*controls->darkLeft->parent()));
  EXPECT_FALSE(controls->darkLeft->gameObject().activeSelf());
}

TEST_F(Controls, TheBackdashTutorialAsksForItsOwnBubbleAndAWantedSideCannotBeAskedForTwice) {
  std::vector<QuestItemID> quests;
  Zolt::UI::QuestRequests::ShowSpecific.Add([&](QuestItemID q) { quests.push_back(q); });
  // Same side as in the previous test, so the tutorial type alone accounts for the different quest
  // bubble.
  controls->HighlightDirection({-1, 0}, true, FTUEType::Backdash);
  EXPECT_EQ(quests, (std::vector<QuestItemID>{QuestItemID::FTUE_BACKDASH}));
  // Caught by hand because the message matters too: it names the refused side first and then the
  // side already held.
  try {
    controls->HighlightDirection({1, 0}, true, FTUEType::Backdash);
    FAIL() << "a second wanted side is refused";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "no please: want (1, 0); has (-1, 0)");
  }
  // The refusal has to come before any state is written, leaving the first request and its single
  // bubble as they were.
  EXPECT_EQ(controls->wantedDirection, Vec2Int(-1, 0));
  EXPECT_EQ(quests.size(), 1u) << "nothing changed";
}

TEST_F(Controls, WithBothPanelsDisabledNoPressPassesUntilOneIsShownAgain) {
  controls->DisableButtons();
  TapAt(kLeft);
  TapAt(kRight);
  EXPECT_TRUE(actions.empty());
  // Brings back the right panel alone, so the left tap that follows still raises nothing.
  controls->EnableRightButton(true);
  TapAt(kLeft);
  TapAt(kRight);
  EXPECT_EQ(actions, (std::vector<Vec2Int>{{1, 0}}));
}

// ---------------------------------------------------------------- the super-punch button

class SuperPunch : public hudtest::HudKit {
 protected:
  // tutorialDone is read here during setup, so a derived fixture has to set it before calling
  // SuperPunch::SetUp.
  void Tune(kit::KitOptions& o) override {
    o.superpower = SuperpowerItemID::DEBRIS;
    o.superpowerTutorialDone = tutorialDone;
  }
  void SetUp() override {
    HudKit::SetUp();
    // The type has to be registered before the load below, which creates the ability from its type
    // name.
    engine::Engine::Types().Register<TestPower>();
    AddAsset("test/hud_power", kit::Asset("Test.HudPower", {{"abilityID", 104}}));
    power = engine().Assets().Load<Ability>("test/hud_power");
    // Puts the test ability in the row of the selected superpower, so a successful press gives the
    // hero a TestPower that HasPower can find.
    Zolt::Data::DB::Instance()->superpowers()->GetItem(SuperpowerItemID::DEBRIS).so = power;
    SpawnHero();
    BuildControls();
    button = BuildSuperPunch();
    meter = hero->_superPunchMeter;
    // A fatal failure in SetUp keeps the test body from running, so the tests use the meter
    // without checking it again.
    ASSERT_NE(meter, nullptr);
  }
  // The meter full and left alone by its own fill and drain.
  void FillMeter() {
    meter->Freeze();
    // nextFill is the level the meter is heading for. Setting both to 1 leaves it nowhere to move,
    // and later checks read nextFill to see whether spending has begun.
    meter->fill = meter->nextFill = 1;
    Frames(2);
  }
  // Looks for the type and not the ability id, so other abilities on the hero do not count.
  bool HasPower() const {
    for (Ability* a : hero->Abilities())
      if (dynamic_cast<TestPower*>(a)) return true;
    return false;
  }
  const Vec2 kButton{540, 300};
  bool tutorialDone = true;
  Ability* power = nullptr;
  ButtonSuperPunch* button = nullptr;
  SuperPunchMeter* meter = nullptr;
};

TEST_F(SuperPunch, AFullMeterTakesThePressThatUnleashesTheSelectedSuperpower) {
  Frames(2);
  EXPECT_FALSE(button->canvas->blocksRaycasts) << "an empty meter takes no press";
  EXPECT_FALSE(button->punchReady->gameObject().activeSelf());
  FillMeter();
  EXPECT_TRUE(button->IsFull());
  EXPECT_TRUE(button->canvas->blocksRaycasts);
  EXPECT_TRUE(button->punchReady->gameObject().activeSelf());
  EXPECT_TRUE(button->HintPlaying());

  TapAt(kButton);
  EXPECT_TRUE(HasPower());
  // The button stops being full at the press itself, while the meter's fill takes spendDuration to
  // run down to 0.
  EXPECT_FALSE(button->IsFull());
  EXPECT_FALSE(button->HintPlaying());
  EXPECT_FALSE(meter->interactable) << "the meter is being spent";
  RealSeconds(meter->spendDuration + 0.1);
  EXPECT_NEAR(meter->fill, 0, 1e-4);
}

TEST_F(SuperPunch, WhileTheHeroJumpsThePressDoesNothing) {
  FillMeter();
  // The event is raised by hand in place of a real jump; raising it with true makes the button
  // usable again.
  Zolt::RuntimeFlow::Hud::SuperPunchEnabled.Invoke(false);
  TapAt(kButton);
  EXPECT_FALSE(HasPower());
  // The blocked press leaves the charge alone, which is why the same tap works once the button is
  // enabled.
  EXPECT_TRUE(button->IsFull());
  Zolt::RuntimeFlow::Hud::SuperPunchEnabled.Invoke(true);
  TapAt(kButton);
  EXPECT_TRUE(HasPower());
}

TEST_F(SuperPunch, APausedPressEndsTheHintButKeepsTheChargeForAPressAfterTheResume) {
  FillMeter();
  runtime->inputEnabled = false;
  TapAt(kButton);
  EXPECT_FALSE(HasPower());
  // The hint and the charge part ways here: the press stops the hint even though it starts no
  // power.
  EXPECT_FALSE(button->HintPlaying());
  EXPECT_TRUE(button->IsFull());
  runtime->inputEnabled = true;
  TapAt(kButton);
  EXPECT_TRUE(HasPower());
  EXPECT_FALSE(button->IsFull());
}

TEST_F(SuperPunch, InTheTestArenaThePressOnlyTakesTheMeterOffFull) {
  runtime->isPolygon = true;
  FillMeter();
  TapAt(kButton);
  EXPECT_TRUE(HasPower());
  RealSeconds(0.5);
  // The value sits just below 1, close enough to look full yet short of what the button needs to
  // take a press. The tight tolerance tells it from both a full and a drained meter.
  EXPECT_NEAR(meter->fill, 0.999f, 1e-5);
  EXPECT_FALSE(button->canvas->blocksRaycasts);
}

// A press that starts nothing must not cost the player the charge.
enum class NoStart { RowWithoutAsset, NoRow, AlreadyRunning, DeadHero };

// Reuses the SuperPunch setup and runs the same test once per reason for refusal.
class SuperPunchRefused : public SuperPunch, public ::testing::WithParamInterface<NoStart> {};

TEST_P(SuperPunchRefused, APowerThatCannotStartKeepsTheMeterFull) {
  auto* table = Zolt::Data::DB::Instance()->superpowers();
  switch (GetParam()) {
    case NoStart::RowWithoutAsset:
      table->GetItem(SuperpowerItemID::DEBRIS).so = nullptr;
      break;
    case NoStart::NoRow:
      Inventory::Instance()->selectedSuperpower = SuperpowerItemID::NONE;
      break;
    case NoStart::AlreadyRunning:
      // Gives the hero the same power under its own id beforehand, so the press meets one already
      // running.
      hero->AddAbility(*power, power->abilityID, false, -1);
      break;
    case NoStart::DeadHero:
      hero->_isDead = true;
      break;
  }
  // Counted after the case is set up, so the power added for AlreadyRunning is included and an
  // unchanged count means the press added nothing.
  const int held = static_cast<int>(hero->Abilities().size());
  FillMeter();
  if (GetParam() == NoStart::NoRow) {
    // The button hides itself without a selection; the press comes from the controls as the key's would.
    EXPECT_FALSE(controls->DoSuperPunch());
  } else {
    TapAt(kButton);
  }
  EXPECT_EQ(static_cast<int>(hero->Abilities().size()), held) << "nothing was added";
  EXPECT_EQ(meter->nextFill, 1) << "the meter is not being spent";
  // Waits as long as a full spend would take, so a drain that started late would show in fill as
  // well.
  RealSeconds(meter->spendDuration + 0.1);
  EXPECT_NEAR(meter->fill, 1, 1e-5);
  // Without a selection the button is hidden, so whether it takes another press is not asked.
  if (GetParam() != NoStart::NoRow) {
    EXPECT_TRUE(button->IsFull()) << "the button still takes the next press";
  }
  // An empty row and a missing selection must be logged as errors. The other two cases are
  // ordinary play, and nothing is required of the log for them.
  if (GetParam() == NoStart::RowWithoutAsset || GetParam() == NoStart::NoRow) {
    EXPECT_GT(log().Count(engine::LogLevel::Error), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SuperPunchRefused,
                         ::testing::Values(NoStart::RowWithoutAsset, NoStart::NoRow, NoStart::AlreadyRunning,
                                           NoStart::DeadHero),
                         [](const auto& info) {
                           // Test name suffixes must be unique and made of letters, digits or
                           // underscores, so each case is spelled out; the return after the switch
                           // covers a value outside the enum.
                           switch (info.param) {
                             case NoStart::RowWithoutAsset:
                               return std::string("RowWithoutAsset");
                             case NoStart::NoRow:
                               return std::string("NoRow");
                             case NoStart::AlreadyRunning:
                               return std::string("AlreadyRunning");
                             case NoStart::DeadHero:
                               return std::string("DeadHero");
                           }
                           return std::string("Unknown");
                         });

TEST_F(SuperPunch, ARefusedPressLeavesTheChargeForThePressThatStartsThePower) {
  // Held by reference, so the changes to so below reach the table that the press reads.
  auto& row = Zolt::Data::DB::Instance()->superpowers()->GetItem(SuperpowerItemID::DEBRIS);
  row.so = nullptr;
  FillMeter();
  TapAt(kButton);
  EXPECT_FALSE(HasPower());
  row.so = power;
  Frames(1);
  TapAt(kButton);
  EXPECT_TRUE(HasPower());
  // The counterpart of the refused cases, where nextFill stays at 1: a power that starts sends the
  // meter towards 0.
  EXPECT_EQ(meter->nextFill, 0) << "now the meter is spent";
}

TEST_F(SuperPunch, HoldingNoSuperpowerHidesTheButton) {
  Inventory::Instance()->selectedSuperpower = SuperpowerItemID::NONE;
  Frames(1);
  EXPECT_FALSE(button->gameObject().activeSelf());
}

// Runs the SuperPunch setup with the superpower tutorial still to be done, so filling the meter
// brings it up.
class FirstSuperPunch : public SuperPunch {
 protected:
  void SetUp() override {
    tutorialDone = false;
    SuperPunch::SetUp();
  }
};

TEST_F(FirstSuperPunch, TheFirstFullMeterSlowsTimeUnderTheButtonsRequestUntilTheFirstPress) {
  std::vector<QuestItemID> quests;
  Zolt::UI::QuestRequests::ShowSpecific.Add([&](QuestItemID q) { quests.push_back(q); });
  FillMeter();
  EXPECT_EQ(quests, (std::vector<QuestItemID>{QuestItemID::FTUE_SUPERPUNCH}));
  EXPECT_TRUE(button->ShowingTapFTUE());
  EXPECT_TRUE(FTUEUtility::Instance()->Highlighted(button->transform()));
  // Waited in real seconds, because the tutorial brings game time to a stop.
  RealSeconds(button->ftueSlowmoDuration + 0.2);
  // The time request is keyed by the button itself, so this reads its own share of the slowdown.
  // After the press the same lookup gives 1.
  EXPECT_NEAR(TimeManager::Instance()->GetTimeScale(button), 0, 1e-4) << "the slow motion holds its last value";
  EXPECT_TRUE(FTUEUtility::Instance()->isTapActive) << "the finger shows once time stands";

  TapAt(kButton);
  EXPECT_EQ(TimeManager::Instance()->GetTimeScale(button), 1) << "the request is gone";
  // The stage is recorded in the inventory's tutorial progress by the press that also starts the
  // power.
  EXPECT_TRUE(Inventory::Instance()->ftueStages.Value().superpowerUse);
  EXPECT_FALSE(FTUEUtility::Instance()->isTapActive);
  EXPECT_FALSE(FTUEUtility::Instance()->Highlighted(button->transform()));
  EXPECT_TRUE(HasPower());
}

// The Space key is a developer's shortcut: release builds ignore it.
class SuperPunchKey : public SuperPunch, public ::testing::WithParamInterface<bool> {
 protected:
  void Configure(engine::EngineConfig& config) override {
    // The base configuration goes first, so the build flag set afterwards is the one that holds.
    SuperPunch::Configure(config);
    config.debugBuild = GetParam();
  }
};

TEST_P(SuperPunchKey, TheSpaceKeyFiresAFullMeterOnlyInDebugBuilds) {
  Press(KeyCode::Space);
  EXPECT_FALSE(HasPower()) << "never without a full meter";
  FillMeter();
  Press(KeyCode::Space);
  // The expectation is the parameter itself: the power starts when debugBuild is true and does not
  // when it is false.
  EXPECT_EQ(HasPower(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Builds, SuperPunchKey, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Debug") : std::string("Release"); });

}  // namespace
