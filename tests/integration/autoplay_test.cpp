// The autoplayer: its decisions on a table of sights, then the real thing on screen: taps toward the nearest living
// enemy through the side panels and the EventSystem at most every 0.2 s, back-dashes from the blows and marks it sees,
// the super-punch button once its meter is full, the popups' free ways on (a video only when videos are taken),
// nothing behind a cover; and the level lines the front ends print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/ui/hud_fixture.hpp"
#include "../game/ui/level_popups_fixture.hpp"
#include "autoplay_brain.hpp"
#include "autoplayer.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "enemies/red_area_controller.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/time.hpp"
#include "flow/level_report.hpp"
#include "foundation/time_manager.hpp"
#include "level_ledger.hpp"
#include "powers/ability.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"

namespace {

using engine::Vec2;
using engine::Vec2Int;
using zolt::app::AutoplayBrain;
using zolt::app::Sight;
using Result = Zolt::RuntimeFlow::LevelReport::Result;
using Zolt::Data::LevelType;

constexpr Vec2 kLeftPanel{270, 960}, kRightPanel{810, 960};

Sight Fight(float hero, std::vector<float> enemies, double gameTime = 0) {
  Sight s;
  s.gameTime = s.realTime = gameTime;
  s.controls = true;
  s.leftPanel = kLeftPanel;
  s.rightPanel = kRightPanel;
  s.heroX = hero;
  s.enemyXs = std::move(enemies);
  return s;
}

TEST(AutoplayDecisions, TheNearestLivingEnemySaysWhichSideToTap) {
  struct Case {
    const char* name;
    float hero;
    std::vector<float> enemies;
    const char* side;  // nullptr: no tap
  };
  const Case cases[] = {
      {"one on the left", 0, {-4}, "left"},
      {"one on the right", 0, {4}, "right"},
      {"the nearer of two is on the left", 2, {-1, 9}, "left"},
      {"the nearer of two is on the right", 2, {-5, 4}, "right"},
      {"the hero away from the origin", -10, {-3, -12}, "left"},
      {"equally near: the first seen", 0, {3, -3}, "right"},
      {"right on the hero", 1, {1}, "right"},
      {"nobody left", 0, {}, nullptr},
      {"the nearest still out of reach", 0, {-4.5f, 7}, nullptr},
      {"just within reach", 0, {-4, 7}, "left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoplayBrain brain;
    brain.reach = 4;
    const auto d = brain.Decide(Fight(c.hero, c.enemies));
    if (!c.side) {
      EXPECT_FALSE(d);
      continue;
    }
    ASSERT_TRUE(d);
    EXPECT_EQ(d->what, c.side);
    const Vec2 want = std::string(c.side) == "left" ? kLeftPanel : kRightPanel;
    EXPECT_EQ(d->screen.x, want.x);
    EXPECT_EQ(d->screen.y, want.y);
  }
}

TEST(AutoplayDecisions, NoTapWithoutControlsOrHero) {
  AutoplayBrain brain;
  Sight noControls = Fight(0, {3});
  noControls.controls = false;
  EXPECT_FALSE(brain.Decide(noControls));
  Sight noHero = Fight(0, {3});
  noHero.heroX.reset();
  EXPECT_FALSE(brain.Decide(noHero));
}

// A tutorial switches the sides off and highlights the one it waits for: that side is tapped, near or far.
TEST(AutoplayDecisions, ATutorialsSideComesBeforeTheNearestAndASwitchedOffSideIsNotTapped) {
  struct Case {
    const char* name;
    std::vector<float> enemies;
    bool leftOpen, rightOpen;
    int wanted;
    const char* side;
  };
  const Case cases[] = {
      {"the highlighted side over the nearer", {-2, 3}, true, true, 1, "right"},
      {"the highlighted side with nobody in reach", {-9, 12}, true, false, -1, "left"},
      {"the nearest side switched off", {-2, 3}, false, true, 0, nullptr},
      {"both sides switched off", {2}, false, false, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoplayBrain brain;
    Sight s = Fight(0, c.enemies);
    s.leftOpen = c.leftOpen;
    s.rightOpen = c.rightOpen;
    s.wantedSide = c.wanted;
    const auto d = brain.Decide(s);
    if (!c.side) {
      EXPECT_FALSE(d);
      continue;
    }
    ASSERT_TRUE(d);
    EXPECT_EQ(d->what, c.side);
  }
}

// What a player does about the blows it sees coming: off a warning mark by its nearer edge, back from a wind-up or a
// strike within reach, and no dash toward one; the other side's enemy is still fair game.
TEST(AutoplayDecisions, ABlowSeenComingIsSteppedAwayFromAndNotDashedInto) {
  struct Case {
    const char* name;
    float hero;
    std::vector<float> enemies, striking;
    std::vector<Sight::Mark> marks;
    const char* side;  // nullptr: no tap
    const char* what;
  };
  const Case cases[] = {
      {"a wind-up on the right, near", 0, {2}, {2}, {}, "left", "dodge"},
      {"a wind-up on the left, near", 0, {-3}, {-3}, {}, "right", "dodge"},
      {"the nearer of two blows says which way", 0, {-3, 2}, {-3, 2}, {}, "left", "dodge"},
      {"a blow just out of reach is left alone", 0, {3.6f}, {3.6f}, {}, nullptr, nullptr},
      {"a blow held off from a side, the other side's enemy struck", 0, {4.5f, -3.9f}, {4.5f}, {}, "left", "left"},
      {"a blow farther than the dash is no reason to hold", 0, {6.5f, 3}, {6.5f}, {}, "right", "right"},
      {"on a mark: out by its nearer edge", 1, {3}, {}, {{2, 2}}, "left", "dodge"},
      {"on a mark, right of its centre", 2.5f, {-3}, {}, {{2, 2}}, "right", "dodge"},
      {"dead centre of a mark: away from the nearest enemy", 2, {3}, {}, {{2, 1}}, "left", "dodge"},
      {"a mark elsewhere changes nothing", 0, {3}, {}, {{6, 2}}, "right", "right"},
      {"a mark comes before a blow", 0, {2}, {2}, {{-0.5f, 1}}, "right", "dodge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoplayBrain brain;
    Sight s = Fight(c.hero, c.enemies);
    s.strikingXs = c.striking;
    s.marks = c.marks;
    const auto d = brain.Decide(s);
    if (!c.side) {
      EXPECT_FALSE(d);
      continue;
    }
    ASSERT_TRUE(d);
    EXPECT_EQ(d->what, c.what);
    EXPECT_EQ(d->screen.x, std::string(c.side) == "left" ? kLeftPanel.x : kRightPanel.x);
  }
}

// Enemies winding up in turn must not keep the hero backing off for ever: two seconds in reach without a strike, and
// it strikes the nearest whatever it sees; the count starts again from that strike.
TEST(AutoplayDecisions, AHeroKeptBackingOffStrikesAfterItsPatience) {
  AutoplayBrain brain;
  std::vector<std::pair<double, std::string>> taps;
  for (int frame = 0; frame <= 5 * 60; ++frame) {
    const double t = frame / 60.0;
    Sight s = Fight(0, {2.5f}, t);
    s.strikingXs = {2.5f};
    if (const auto d = brain.Decide(s)) taps.emplace_back(t, d->what);
  }
  std::vector<double> strikes;
  for (const auto& [t, what] : taps) {
    if (what == "right")
      strikes.push_back(t);
    else
      EXPECT_EQ(what, "dodge") << t;
  }
  ASSERT_EQ(strikes.size(), 2u);
  // Taps come a little over 0.2 s apart: the first one at or after each deadline strikes.
  EXPECT_GE(strikes[0], 2.0 - 1e-9);
  EXPECT_LT(strikes[0], 2.25);
  EXPECT_GE(strikes[1] - strikes[0], 2.0) << "counted again from the tap after the strike";
  EXPECT_LT(strikes[1] - strikes[0], 2.5);

  // Out of reach, waiting for the enemy to come counts for nothing.
  AutoplayBrain waiting;
  waiting.reach = 4;
  for (int frame = 0; frame <= 3 * 60; ++frame) {
    Sight s = Fight(0, {9}, frame / 60.0);
    s.strikingXs = {9};
    EXPECT_FALSE(waiting.Decide(s));
  }
  Sight near = Fight(0, {2.5f}, 3.1);
  near.strikingXs = {2.5f};
  const auto d = waiting.Decide(near);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->what, "dodge");
}

// The super-punch button on offer is pressed before any fighting, with or without enemies, but a tutorial waiting for
// a side keeps its turn; and the press keeps the taps' interval.
TEST(AutoplayDecisions, AFullSuperPunchIsPressedFirst) {
  constexpr Vec2 kPunch{540, 300};
  AutoplayBrain brain;
  Sight s = Fight(0, {-2}, 1.0);
  s.strikingXs = {-2};
  s.superPunch = kPunch;
  auto d = brain.Decide(s);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->what, "super punch");
  EXPECT_EQ(d->screen.y, kPunch.y);
  s.gameTime = s.realTime = 1.1;
  EXPECT_FALSE(brain.Decide(s)) << "within the interval";

  AutoplayBrain alone;
  Sight empty = Fight(0, {});
  empty.superPunch = kPunch;
  d = alone.Decide(empty);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->what, "super punch");

  AutoplayBrain tutored;
  s.wantedSide = 1;
  d = tutored.Decide(s);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->what, "right");
}

// A tutorial freezes the game until the hero strikes: with no game time passing, the interval runs on real time.
TEST(AutoplayDecisions, AFrozenGameIsTappedAfterTheIntervalOfRealTime) {
  AutoplayBrain brain;
  Sight s = Fight(0, {2}, 1.0);
  s.realTime = 1.0;
  ASSERT_TRUE(brain.Decide(s));
  s.gameTime = 1.05;  // the freeze comes shortly after the tap
  s.realTime = 1.05;
  EXPECT_FALSE(brain.Decide(s));
  int taps = 0;
  for (int frame = 1; frame <= 30; ++frame) {
    s.realTime = 1.05 + frame / 60.0;
    taps += brain.Decide(s) ? 1 : 0;
  }
  EXPECT_EQ(taps, 2) << "half a second of real time in the freeze";
}

TEST(AutoplayDecisions, PlayfieldTapsKeepTheirIntervalOfGameTime) {
  AutoplayBrain brain;
  std::vector<double> taps;
  // 60 frames a second for two seconds, with a slow motion at half speed in the second one.
  double game = 0;
  for (int frame = 0; frame < 120; ++frame) {
    Sight s = Fight(0, {2}, game);
    s.realTime = frame / 60.0;
    if (brain.Decide(s)) taps.push_back(game);
    game += frame < 60 ? 1 / 60.0 : 0.5 / 60.0;
  }
  ASSERT_EQ(taps.size(), 8u);  // 5 in the first second, 3 in the half second of game time of the next
  for (size_t i = 1; i < taps.size(); ++i) EXPECT_GE(taps[i] - taps[i - 1], 0.2 - 1e-6);
}

TEST(AutoplayDecisions, AButtonOnShowComesFirstAndIsPressedByRealTime) {
  AutoplayBrain brain;
  Sight s = Fight(0, {2});
  s.choices = {{"decline", {540, 600}}, {"play", {540, 300}}};
  const auto first = brain.Decide(s);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->what, "decline");
  EXPECT_EQ(first->screen.y, 600);
  // Game time stands still behind a popup: presses wait for real time only.
  s.realTime = 0.3;
  EXPECT_FALSE(brain.Decide(s));
  s.realTime = 0.5;
  EXPECT_TRUE(brain.Decide(s));
}

TEST(AutoplayDecisions, AButtonThatStaysAfterThreePressesLetsTheNextHaveItsTurn) {
  AutoplayBrain brain;
  Sight s;
  s.choices = {{"win x2 free", {540, 700}}, {"win continue", {540, 400}}};
  std::vector<std::string> pressed;
  for (int i = 0; i < 9; ++i) {
    s.realTime = i * 0.5;
    if (const auto d = brain.Decide(s)) pressed.push_back(d->what);
  }
  EXPECT_EQ(pressed,
            (std::vector<std::string>{"win x2 free", "win x2 free", "win x2 free", "win continue", "win continue",
                                      "win continue", "win x2 free", "win x2 free", "win x2 free"}));
  // A screen without buttons in between: the count starts again.
  s.choices.clear();
  s.realTime = 5;
  brain.Decide(s);
  s.choices = {{"win continue", {540, 400}}};
  s.realTime = 6;
  EXPECT_EQ(brain.Decide(s)->what, "win continue");
}

// ---------------------------------------------------------------- on screen

class AutoplayOnScreen : public hudtest::HudKit {
 protected:
  void Configure(engine::EngineConfig& config) override {
    HudKit::Configure(config);
    config.platform = engine::RuntimePlatform::Android;
  }
  void SetUp() override {
    HudKit::SetUp();
    SpawnHero();
    BuildControls();
    Zolt::UI::ScreenControls::OnAction.Add([this](Vec2Int d) {
      actions.push_back(d.x);
      actionTimes.push_back(engine::Time::timeAsDouble);
    });
    Spawn<AdsManagerNew>("[AdsManagerNew]");
    Frames(1);
    popups.Build();
    HostDouble().OnCall("showRewardVideo", {});
  }
  // Frames with the player looking before each, as the front ends run it.
  void Play(zolt::app::Autoplayer& player, int frames) {
    for (int i = 0; i < frames; ++i) {
      player.Play();
      Frames(1);
    }
  }
  void OpenRevive() {
    Zolt::UI::UIManager::Instance()->ShowPopup<Zolt::UI::PopupRevive, bool>([this](bool a) { answers.push_back(a); });
    Frames(1);
  }
  std::vector<int> actions;
  std::vector<double> actionTimes;
  std::vector<bool> answers;
  popupkit::LevelPopups popups;
};

TEST_F(AutoplayOnScreen, TapsTheNearestLivingEnemysSideThroughTheControlsAtMostEveryFifthOfASecond) {
  Enemy* nearLeft = SpawnEnemy(hero->gameObject().transform().position().x - 3, 1e6f);
  SpawnEnemy(hero->gameObject().transform().position().x + 6, 1e6f);
  zolt::app::Autoplayer player(Input());
  player.Brain().reach = 20;  // the hero's steps must not take the far one out of reach
  Play(player, 120);
  ASSERT_GE(actions.size(), 9u);
  EXPECT_LE(actions.size(), 10u);
  for (int side : actions) EXPECT_EQ(side, -1);
  for (size_t i = 1; i < actionTimes.size(); ++i) EXPECT_GE(actionTimes[i] - actionTimes[i - 1], 0.2 - 1e-6);

  nearLeft->SetIsDead(true);
  actions.clear();
  Play(player, 30);
  ASSERT_FALSE(actions.empty());
  for (int side : actions) EXPECT_EQ(side, 1) << "the dead one no longer counts";
}

TEST_F(AutoplayOnScreen, DeclinesTheReviveByItsButtonWhenVideosAreNotTaken) {
  OpenRevive();
  zolt::app::Autoplayer player(Input());
  Play(player, 150);  // 2.5 s: long before the timer's own decline at 5 s
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(popups.revive->VideoRequested());
  EXPECT_TRUE(actions.empty()) << "no tap went to the fight behind the popup";
}

TEST_F(AutoplayOnScreen, TakesTheReviveVideoWhenVideosAreTaken) {
  OpenRevive();
  zolt::app::Autoplayer player(Input(), {.takeVideos = true});
  Play(player, 30);
  EXPECT_TRUE(popups.revive->VideoRequested());
  HostDouble().SendMessage("PopupRevive", "onReward", "");
  Play(player, 3);
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(AutoplayOnScreen, PressesNothingThatIsHiddenCoveredOrSwitchedOff) {
  OpenRevive();
  // A cover on a canvas above the popups takes every tap.
  engine::GameObject* coverGo = engine::ui::NewObject("Cover");
  auto* coverCanvas = coverGo->AddComponent<engine::Canvas>();
  coverCanvas->sortingOrder = 200;
  hudtest::Box(coverGo->transform(), "Sheet", {540, 960}, {1080, 1920})->AddComponent<engine::Image>();
  Frames(1);
  EXPECT_TRUE(zolt::app::LookAtTheScene({.takeVideos = true}).choices.empty());

  coverGo->SetActive(false);
  popups.revive->decline->interactable = false;
  popups.revive->revive->gameObject().SetActive(false);
  Frames(1);
  EXPECT_TRUE(zolt::app::LookAtTheScene({.takeVideos = true}).choices.empty());

  popups.revive->decline->interactable = true;
  Frames(1);
  const auto choices = zolt::app::LookAtTheScene({}).choices;
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].what, "decline");
  EXPECT_NEAR(choices[0].screen.x, popupkit::LevelPopups::kDecline.x, 0.5f);
  EXPECT_NEAR(choices[0].screen.y, popupkit::LevelPopups::kDecline.y, 0.5f);

  // Parked beside the screen, as the win screen parks its unlock panel until it slides in: no finger reaches it.
  auto& declineRect = static_cast<engine::RectTransform&>(popups.revive->decline->transform());
  declineRect.SetAnchoredPosition(declineRect.anchoredPosition() + engine::Vec2(1080, 0));
  Frames(1);
  EXPECT_TRUE(zolt::app::LookAtTheScene({}).choices.empty());
}

TEST_F(AutoplayOnScreen, EachLookSeesThePopupsOnShowThenAndNotThoseOfAnEarlierLook) {
  const auto whats = [] {
    std::vector<std::string> out;
    for (const auto& c : zolt::app::LookAtTheScene({}).choices) out.push_back(c.what);
    return out;
  };
  EXPECT_TRUE(whats().empty());
  OpenRevive();
  RealSeconds(popups.revive->showDeclineDelay + 0.3f);  // the decline button shows after a delay
  EXPECT_EQ(whats(), std::vector<std::string>{"decline"});
  // A switched-off popup component offers nothing, and offers again once it is back on.
  popups.revive->SetEnabled(false);
  EXPECT_TRUE(whats().empty());
  popups.revive->SetEnabled(true);
  EXPECT_EQ(whats(), std::vector<std::string>{"decline"});
  // On its way out of the scene: the next look does not hand out its buttons.
  engine::Object::Destroy(&popups.revive->gameObject());
  EXPECT_TRUE(whats().empty());
  Frames(1);
  EXPECT_TRUE(whats().empty());
}

TEST_F(AutoplayOnScreen, ResumesFromThePauseByItsButton) {
  using Zolt::UI::ScreenType;
  auto* ui = Zolt::UI::UIManager::Instance();
  ui->ShowPopup<Zolt::UI::PopupPause, bool>({});
  RealSeconds(0.5);
  ASSERT_TRUE(ui->PopupPresent(ScreenType::POPUP_PAUSE));
  zolt::app::Autoplayer player(Input());
  Play(player, 30);
  EXPECT_FALSE(ui->PopupPresent(ScreenType::POPUP_PAUSE)) << "home was not the choice";
  EXPECT_TRUE(ui->PopupPresent(ScreenType::POPUP_COUNTDOWN));
}

TEST_F(AutoplayOnScreen, SeesTheBlowsEnemiesShowAndTheMarksOnTheGround) {
  const float x = hero->gameObject().transform().position().x;
  Enemy* thug = SpawnEnemy(x + 2, 1e6f);
  auto* animator = thug->gameObject().AddComponent<engine::Animator>();
  animator->SetController(engine().Assets().Load<engine::AnimatorController>("animators/enemies/thug"));
  thug->_animator = animator;
  SpawnEnemy(x - 5, 1e6f);
  Frames(1);
  Sight s = zolt::app::LookAtTheScene({});
  EXPECT_EQ(s.enemyXs.size(), 2u);
  EXPECT_TRUE(s.strikingXs.empty()) << "standing is no blow";
  EXPECT_TRUE(s.marks.empty());

  for (const char* state : {"Charge", "Attack"}) {
    SCOPED_TRACE(state);
    animator->Play(state, 0, 0);
    Frames(1);
    s = zolt::app::LookAtTheScene({});
    ASSERT_EQ(s.strikingXs.size(), 1u);
    EXPECT_NEAR(s.strikingXs[0], x + 2, 1e-4);
  }
  animator->Play("Damage", 0, 0);
  Frames(1);
  EXPECT_TRUE(zolt::app::LookAtTheScene({}).strikingXs.empty());

  // Two marks, made in the opposite order of where they lie: seen in place order.
  for (float at : {x + 9, x + 1}) {
    engine::GameObject* circle = engine::GameObject::Create("Mark");
    circle->transform().SetPosition(engine::Vec3(at, 0, 0));
    circle->transform().SetLocalScale(engine::Vec3(3, 1, 3));
    circle->AddComponent<WarningCircleTracker>();
  }
  Frames(1);
  s = zolt::app::LookAtTheScene({});
  ASSERT_EQ(s.marks.size(), 2u);
  EXPECT_NEAR(s.marks[0].x, x + 1, 1e-4);
  EXPECT_NEAR(s.marks[1].x, x + 9, 1e-4);
  EXPECT_FLOAT_EQ(s.marks[0].radius, 1.5f);
}

// The hero standing on a mark backs off it through the panels, as a finger's tap would make it.
TEST_F(AutoplayOnScreen, BacksTheHeroOffAWarningMark) {
  const float x = hero->gameObject().transform().position().x;
  SpawnEnemy(x + 3, 1e6f);
  engine::GameObject* circle = engine::GameObject::Create("Mark");
  circle->transform().SetPosition(engine::Vec3(x + 0.5f, 0, 0));
  circle->transform().SetLocalScale(engine::Vec3(2, 1, 2));
  circle->AddComponent<WarningCircleTracker>();
  Frames(1);
  zolt::app::Autoplayer player(Input());
  player.Brain().reach = 4;  // no going back for the enemy afterwards
  Play(player, 3);
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions.front(), -1) << "out by the nearer edge, away from the enemy";
  Play(player, 40);
  EXPECT_LE(hero->gameObject().transform().position().x, x - 0.5f) << "off the mark";
}

// The super-punch button: pressed by a tap through the EventSystem once the meter is full and the button takes
// presses, which spends the meter and unleashes the selected superpower.
class AutoplayPower : public Ability {
  ENGINE_TYPE(AutoplayPower, Ability, "Test.AutoplayPower")
};

class AutoplaySuperPunch : public hudtest::HudKit {
 protected:
  void Tune(kit::KitOptions& o) override {
    o.superpower = Zolt::Data::SuperpowerItemID::DEBRIS;
    o.superpowerTutorialDone = tutorialDone;
  }
  void SetUp() override {
    HudKit::SetUp();
    engine::Engine::Types().Register<AutoplayPower>();
    AddAsset("test/autoplay_power", kit::Asset("Test.AutoplayPower", {{"abilityID", 104}}));
    Zolt::Data::DB::Instance()->superpowers()->GetItem(Zolt::Data::SuperpowerItemID::DEBRIS).so =
        engine().Assets().Load<Ability>("test/autoplay_power");
    SpawnHero();
    BuildControls();
    button = BuildSuperPunch();
    meter = hero->_superPunchMeter;
    ASSERT_NE(meter, nullptr);
    SpawnEnemy(hero->gameObject().transform().position().x + 2, 1e6f);
  }
  void Fill() {
    meter->Freeze();
    meter->fill = meter->nextFill = 1;
  }
  void Play(zolt::app::Autoplayer& player, int frames) {
    for (int i = 0; i < frames; ++i) {
      player.Play();
      Frames(1);
    }
  }
  bool HasPower() const {
    for (Ability* a : hero->Abilities())
      if (dynamic_cast<AutoplayPower*>(a)) return true;
    return false;
  }
  bool tutorialDone = true;
  ButtonSuperPunch* button = nullptr;
  SuperPunchMeter* meter = nullptr;
};

TEST_F(AutoplaySuperPunch, AFullMeterIsSpentByPressingTheButton) {
  zolt::app::Autoplayer player(Input());
  Play(player, 30);
  EXPECT_FALSE(HasPower()) << "an unfilled meter takes no press";

  Fill();
  button->EnableSuperPunch(false);
  Play(player, 30);
  EXPECT_FALSE(HasPower()) << "a switched-off button is not pressed";
  EXPECT_TRUE(button->IsFull());

  button->EnableSuperPunch(true);
  Play(player, 20);  // the press waits out the interval of the taps on the enemy
  EXPECT_TRUE(HasPower());
  EXPECT_FALSE(button->IsFull());
  EXPECT_FALSE(meter->interactable) << "the meter is being spent";
}

// A player's first full meter slows the game to a stop under the button's hint: the press still comes and ends it.
class AutoplayFirstSuperPunch : public AutoplaySuperPunch {
 protected:
  void Tune(kit::KitOptions& o) override {
    tutorialDone = false;
    AutoplaySuperPunch::Tune(o);
  }
};

TEST_F(AutoplayFirstSuperPunch, TheFirstFullMeterIsPressedThroughItsSlowMotion) {
  zolt::app::Autoplayer player(Input());
  player.Brain().reach = 0;  // no taps on the playfield: the press alone must end the stop
  Fill();
  Frames(1);
  RealSeconds(button->ftueSlowmoDuration + 0.2);
  ASSERT_NEAR(TimeManager::Instance()->TimeScale(), 0, 1e-3) << "the game stands";
  Play(player, 5);
  EXPECT_TRUE(HasPower());
  EXPECT_NEAR(TimeManager::Instance()->TimeScale(), 1, 1e-3) << "the button's slow motion is withdrawn";
  EXPECT_TRUE(inventory().ftueStages.Value().superpowerUse);
}

// ---------------------------------------------------------------- the level lines

TEST(LevelLines, EachReportBecomesOneLine) {
  struct Case {
    Result result;
    int coins;
    double seconds;
    const char* line;
  };
  const Case cases[] = {
      {{0, LevelType::Normal, 2, 2, 4, true},
       25,
       41.5,
       "level=1 result=win type=Normal waves=2/2 kills=4 coins=25 seconds=41.50"},
      {{6, LevelType::Boss, 1, 3, 9, false},
       0,
       12.004,
       "level=7 result=defeat type=Boss waves=1/3 kills=9 coins=0 seconds=12.00"},
      {{11, LevelType::Bonus, 1, 1, 0, true},
       130,
       9.996,
       "level=12 result=win type=Bonus waves=1/1 kills=0 coins=130 seconds=10.00"},
      {{4, LevelType::Ability, 0, 2, 0, false},
       3,
       0,
       "level=5 result=defeat type=Ability waves=0/2 kills=0 coins=3 seconds=0.00"},
  };
  std::vector<zolt::app::LevelLine> lines;
  for (const Case& c : cases) {
    zolt::app::LevelLine l{c.result, c.coins, c.seconds};
    EXPECT_EQ(zolt::app::FormatLevelLine(l), c.line);
    lines.push_back(l);
  }
  EXPECT_EQ(zolt::app::FormatSummary(lines, 9000), "summary levels=4 wins=2 defeats=2 frames=9000");
  EXPECT_EQ(zolt::app::FormatSummary({}, 3), "summary levels=0 wins=0 defeats=0 frames=3");
}

class LevelLedgerOnKit : public kit::CombatKit {};

// Coins credited while the level runs and while its result shows count for it; the line closes when the level's
// Runtime goes (the result screen was left); what comes after counts for the next.
TEST_F(LevelLedgerOnKit, ALineHoldsTheLevelsCreditsUntilItsResultIsLeft) {
  zolt::app::LevelLedger ledger;
  long long frames = 0;
  auto frame = [&] {
    Frames(1);
    return ledger.AfterFrame(++frames);
  };
  frame();
  Inventory& inv = inventory();
  inv.Coins = inv.Coins.Value() + 10;
  frame();
  inv.Coins = inv.Coins.Value() - 4;  // a spend is no credit
  Zolt::RuntimeFlow::LevelReport::Finished.Invoke({3, LevelType::Normal, 2, 2, 5, true});
  EXPECT_TRUE(frame().empty()) << "open while the result shows";
  inv.Coins = inv.Coins.Value() + 30;  // the payout
  EXPECT_TRUE(frame().empty());
  EXPECT_EQ(ledger.FramesSinceOpenResult(frames), 1) << "told between frames, the result counts as the next one's";

  engine::Object::Destroy(&runtime->gameObject());
  const auto closed = frame();
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].coins, 40);
  EXPECT_EQ(closed[0].result.levelIndex, 3);
  EXPECT_NEAR(closed[0].seconds, 3 / 60.0, 1e-6);
  EXPECT_FALSE(ledger.Close());

  inv.Coins = inv.Coins.Value() + 7;
  frame();
  Zolt::RuntimeFlow::LevelReport::Finished.Invoke({4, LevelType::Normal, 0, 2, 1, false});
  frame();
  EXPECT_TRUE(frame().empty()) << "no Runtime to go away: open until the run stops";
  const auto last = ledger.Close();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->coins, 7);
  EXPECT_EQ(ledger.Results(), 2);
}

}  // namespace
