// The in-level widgets: the wave row's slots appear one after another and fill as waves pass; the wave indicator
// reads "Wave n/m" and the enemies left; the XP bar fills with the wave's kills and levels up; the combo counter
// follows the hero's combo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db.hpp"
#include "data/level_format.hpp"
#include "enemies/enemy.hpp"
#include "engine/tween/verbs.hpp"
#include "hud_fixture.hpp"
#include "powers/ability_combo_counter.hpp"
#include "ui/combo_counter.hpp"
#include "ui/ui_manager.hpp"
#include "ui/wave_indicator.hpp"
#include "ui/widget_wave.hpp"
#include "ui/xp_bar.hpp"

namespace {

using engine::Vec3;

// The wave indicator tests use this fixture bare and build their widget inside the test. The wave
// row, XP bar and combo counter suites derive from it and wire their widget in SetUp, after the
// kit's own SetUp has provided the canvas and the runtime they hang on.
class Widgets : public hudtest::HudKit {};

// ---------------------------------------------------------------- wave row

class WaveRow : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    engine::GameObject* go = hudtest::Fill(canvas->transform(), "WaveRow");
    go->AddComponent<engine::CanvasGroup>();
    // The object stays inactive until both slot lists are filled, so the row is activated with its
    // references complete.
    go->SetActive(false);
    row = go->AddComponent<Zolt::UI::WidgetWave>();
    // The two lists run in parallel: index i of indicatorRoot is a slot, and index i of
    // indicatorFilled is the mark parented to that slot.
    for (int i = 0; i < 4; ++i) {
      engine::GameObject* slot =
          hudtest::Box(go->transform(), "Slot" + std::to_string(i), {100.0f + 100 * i, 1800}, {80, 80});
      slot->AddComponent<engine::Image>();
      engine::GameObject* mark = hudtest::Box(slot->transform(), "Mark", {40, 40}, {60, 60});
      mark->AddComponent<engine::Image>();
      row->indicatorRoot.emplace_back(&slot->transform());
      row->indicatorFilled.emplace_back(&mark->transform());
    }
    go->SetActive(true);
    // The event belongs to the class and not to this row, so the handler must capture the fixture
    // to keep its count.
    Zolt::UI::WidgetWave::OnWavePassed.Add([this] { ++passed; });
  }
  std::vector<bool> Slots() const {
    std::vector<bool> out;
    for (const auto& s : row->indicatorRoot) out.push_back(s->gameObject().activeSelf());
    return out;
  }
  // Reads the mark's own flag, not its visibility. A mark inside a slot that is switched off can
  // therefore still read true.
  std::vector<bool> Marks() const {
    std::vector<bool> out;
    for (const auto& m : row->indicatorFilled) out.push_back(m->gameObject().activeSelf());
    return out;
  }
  Zolt::UI::WidgetWave* row = nullptr;
  int passed = 0;
};

TEST_F(WaveRow, ThreeWavesShowThreeSlotsOneAfterAnotherAndFillInOrder) {
  row->SetWaves(3);
  // The first slot is on as soon as SetWaves returns; the others follow one per step. After 0.21 s
  // there are two, after 0.42 s three.
  EXPECT_EQ(Slots(), (std::vector<bool>{true, false, false, false}));
  Seconds(0.21);
  EXPECT_EQ(Slots(), (std::vector<bool>{true, true, false, false}));
  Seconds(0.21);
  EXPECT_EQ(Slots(), (std::vector<bool>{true, true, true, false}));
  // A further second gives a fourth slot time to appear, which proves that the row stops at the
  // three waves asked for.
  Seconds(1);
  EXPECT_EQ(Slots(), (std::vector<bool>{true, true, true, false}));
  EXPECT_NEAR(row->indicatorRoot[0]->gameObject().GetComponent<engine::Image>()->color.a, 1, 1e-4);

  // Four passes are made on a three-wave row. The fourth still fills its mark although slot 3 is
  // hidden, so filling is bounded by the marks that exist and not by the number passed to
  // SetWaves.
  for (int i = 0; i < 4; ++i) row->WavePassed();
  EXPECT_EQ(passed, 4) << "every call is raised";
  EXPECT_EQ(Marks(), (std::vector<bool>{true, true, true, true}));
  row->WavePassed();
  EXPECT_EQ(passed, 5);
  // The pass count is not capped by the four marks: it goes on to 5 while the marks stay as they
  // are.
  EXPECT_EQ(row->PassedWaves(), 5);
  EXPECT_EQ(Marks(), (std::vector<bool>{true, true, true, true})) << "with every mark filled nothing more fills";

  row->SetWaves(2);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false, false})) << "the row is rebuilt";
  Seconds(1);
  EXPECT_EQ(Slots(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(WaveRow, MoreWavesThanSlotsShowTheSlotsThereAre) {
  // Seven waves against four slots: the row must stop at the end of its list instead of indexing
  // past it.
  row->SetWaves(7);
  Seconds(2);
  EXPECT_EQ(Slots(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(WaveRow, TheLastEnemyOfAWavePassesTheWave) {
  SpawnHero();
  row->SetWaves(2);
  // Starting from zero leaves the enemy spawned next as the last one of the wave. Nothing in this
  // test calls WavePassed; the pass has to arrive through the kill.
  runtime->CurrentEnemies = 0;
  Enemy* e = SpawnEnemy(3, 10);
  e->AddDamage(1000, hero, Zolt::RuntimeFlow::AttackType::NORMAL, false, true);
  Frames(1);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(row->PassedWaves(), 1);
}

// ---------------------------------------------------------------- wave indicator

TEST_F(Widgets, TheWaveIndicatorReadsTheWaveOfTheLevelAndTheEnemiesLeftOnEveryKill) {
  auto* table = Zolt::Data::DB::Instance()->progression();
  ASSERT_NE(table, nullptr);
  // Level 0 gets five waves here, which is the 5 expected in "Wave 1/5".
  table->levels.front().waves.resize(5);
  engine::GameObject* go = hudtest::Fill(canvas->transform(), "WaveIndicator");
  go->AddComponent<engine::CanvasGroup>();
  go->SetActive(false);
  auto* indicator = go->AddComponent<Zolt::UI::WaveIndicator>();
  indicator->waveCounter = engine::ui::NewObject("Wave", &go->transform())->AddComponent<engine::Text>();
  indicator->enemyCounter = engine::ui::NewObject("Enemies", &go->transform())->AddComponent<engine::Text>();
  go->SetActive(true);
  // LevelCount() is one past the last index, so it wraps round to level 0, the one resized above.
  runtime->CurrentLevel = table->LevelCount();  // the second cycle reads the same script
  // CurrentWave counts from zero and the label adds one, so 0 reads as wave 1.
  runtime->CurrentWave = 0;
  runtime->CurrentEnemies = 4;
  indicator->Show();
  EXPECT_EQ(indicator->waveCounter->text, "Wave 1/5");
  EXPECT_EQ(indicator->enemyCounter->text, "4");
  // The enemy count is set before the kill is reported, because the report is what makes the
  // indicator read the count again.
  runtime->CurrentEnemies = 3;
  runtime->SetKilledEnemiesAtWave(1);
  EXPECT_EQ(indicator->enemyCounter->text, "3");
  Seconds(0.35);
  EXPECT_NEAR(indicator->CanvasGroup()->alpha, 1, 1e-4);
  EXPECT_NEAR(indicator->transform().localScale().x, 1, 1e-4);

  bool hidden = false;
  indicator->Hide([&] { hidden = true; });
  RealSeconds(0.25);
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(go->activeSelf());
  // The same two steps as the kill above, now after Hide. The label keeps 3 instead of turning to
  // 2, so hiding has ended the subscription.
  runtime->CurrentEnemies = 2;
  runtime->SetKilledEnemiesAtWave(2);
  EXPECT_EQ(indicator->enemyCounter->text, "3") << "a hidden indicator no longer listens";
}

TEST_F(Widgets, HidingTheWaveIndicatorIndependentlyShrinksItOverTheDurationOfRealTime) {
  engine::GameObject* go = hudtest::Fill(canvas->transform(), "WaveIndicator");
  go->AddComponent<engine::CanvasGroup>();
  auto* indicator = go->AddComponent<Zolt::UI::WaveIndicator>();
  indicator->Show();
  Seconds(0.4);
  indicator->HideIndependent(0.5f);
  // Half of the 0.5 s has passed, so the scale should be near 0.5. The alpha is compared with the
  // scale itself, which ties the two together whatever the easing.
  RealSeconds(0.25);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_NEAR(indicator->transform().localScale().x, 0.5f, 0.1f);
  EXPECT_NEAR(indicator->CanvasGroup()->alpha, indicator->transform().localScale().x, 1e-5);
  RealSeconds(0.35);
  EXPECT_FALSE(go->activeSelf());
}

// ---------------------------------------------------------------- XP bar

class Xp : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    // There are two thresholds of ten kills, for experience levels 0 and 1. Level 2 has no
    // threshold left and counts as the maximum.
    runtime->enemiesToLevelUp = {10, 10};
    engine::GameObject* go = hudtest::Box(canvas->transform(), "XP", {540, 1700}, {600, 40});
    go->SetActive(false);
    bar = go->AddComponent<Zolt::UI::XPBar>();
    // One image serves as both filler and fill, so Fill() sees a write made through either
    // reference.
    bar->filler = go->AddComponent<engine::Image>();
    bar->fill = bar->filler;
    bar->level = engine::ui::NewObject("Level", &go->transform())->AddComponent<engine::Text>();
    bar->levelMax = engine::ui::NewObject("Max", &go->transform())->AddComponent<engine::Text>();
    go->SetActive(true);
    Frames(1);
  }
  // Sets the wave's total and does not add to it: Kills(5) followed by Kills(10) means ten kills,
  // not fifteen.
  void Kills(int k) { runtime->SetKilledEnemiesAtWave(k); }
  float Fill() const { return bar->filler->fillAmount; }
  Zolt::UI::XPBar* bar = nullptr;
};

TEST_F(Xp, TheKillsOfTheWaveFillTheBarAndTheThresholdLevelsItUp) {
  EXPECT_EQ(Fill(), 0);
  EXPECT_FALSE(bar->levelMax->gameObject().activeSelf());
  Kills(5);
  Seconds(0.2);
  EXPECT_NEAR(Fill(), 0.5f, 1e-4) << "half of the ten kills needed";
  EXPECT_EQ(bar->level->text, "LVL 1");
  Kills(10);
  Seconds(0.2);
  EXPECT_NEAR(Fill(), 1, 1e-4);
  EXPECT_EQ(bar->level->text, "LVL 1");
  // The text changes between 0.20 and 0.27 s after the tenth kill. With the 0.1 s delay, the fill
  // itself takes between 0.10 and 0.17 s.
  Seconds(0.07);
  EXPECT_EQ(bar->level->text, "LVL 2") << "the next level reads 0.1 s after the bar is full";
  EXPECT_TRUE(engine::tw::IsTweening(&bar->transform())) << "the bar punches";
  Seconds(0.8);
  EXPECT_NEAR(Fill(), 0, 1e-4) << "and empties";
}

TEST_F(Xp, AtTheLastLevelTheBarStaysFullWithTheMaximumText) {
  runtime->CurrentExpLevel = 2;
  Kills(3);
  // No time passes between the kill and this check, so at the maximum the bar is set full directly
  // and not animated.
  EXPECT_EQ(Fill(), 1);
  EXPECT_FALSE(bar->level->gameObject().activeSelf());
  EXPECT_TRUE(bar->levelMax->gameObject().activeSelf());
}

TEST_F(Xp, ReachingTheLastLevelShowsTheMaximumInsteadOfANextLevel) {
  runtime->CurrentExpLevel = 1;
  Kills(10);
  // This is longer than the 1.07 s in which the first level-up test sees the bar fill and empty
  // again, so an emptying would show here.
  Seconds(1.2);
  EXPECT_NEAR(Fill(), 1, 1e-4) << "no emptying at the last threshold";
  EXPECT_TRUE(bar->levelMax->gameObject().activeSelf());
  EXPECT_FALSE(bar->level->gameObject().activeSelf());
}

TEST_F(Xp, AWaveStartEmptiesTheBar) {
  Kills(5);
  Seconds(0.2);
  // A total of zero empties the bar within the call, with no wait before the check.
  Kills(0);
  EXPECT_EQ(Fill(), 0);
  EXPECT_EQ(bar->level->text, "LVL 1");
}

// ---------------------------------------------------------------- combo counter

class Combo : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    SpawnHero();
    engine::GameObject* go = hudtest::Box(canvas->transform(), "Combo", {900, 1500}, {200, 200});
    go->SetActive(false);
    display = go->AddComponent<Zolt::UI::ComboCounter>();
    // The display watches the same AbilityComboCounter that Hits() drives, so the hero has to be
    // spawned before the display is wired.
    display->abilityComboCounter = hero->ComboCounter();
    display->counter = engine::ui::NewObject("Number", &go->transform())->AddComponent<engine::Text>();
    display->combo = engine::ui::NewObject("Label", &go->transform())->AddComponent<engine::Text>();
    go->SetActive(true);
    Zolt::UI::UIManager::Instance()->comboCounter = display;
    counter = hero->ComboCounter();
  }
  // Raises the count one hit at a time, because the punch is expected to grow by one step per hit.
  void Hits(int n) {
    for (int i = 0; i < n; ++i) counter->SetCurrentHitsCount(counter->CurrentHitsCount() + 1);
  }
  float Scale() const { return display->transform().localScale().x; }
  Zolt::UI::ComboCounter* display = nullptr;
  AbilityComboCounter* counter = nullptr;
};

TEST_F(Combo, TheCounterShowsAtTheCombosShowCountGrowsItsPunchAndHidesWhenTheComboDrops) {
  EXPECT_EQ(display->counter->text, "0");
  // MaxHits steps add up to punchMax.
  EXPECT_NEAR(display->PunchStep(), display->punchMax / counter->MaxHits(), 1e-6);
  Hits(counter->hitsToShow - 1);
  RealSeconds(0.5);
  EXPECT_EQ(Scale(), 0) << "not yet";
  Hits(1);
  RealSeconds(0.5);
  EXPECT_NEAR(Scale(), 1, 1e-3);
  EXPECT_EQ(display->counter->text, std::to_string(counter->hitsToShow));
  EXPECT_NEAR(display->CurrentPunch(), display->PunchStep(), 1e-6);
  Hits(2);
  // The hit that shows the counter gives the first step and two more hits make three. The hits
  // before it add nothing.
  EXPECT_NEAR(display->CurrentPunch(), 3 * display->PunchStep(), 1e-6);

  counter->Setup();
  RealSeconds(0.6);
  EXPECT_NEAR(Scale(), 0, 1e-4);
  EXPECT_EQ(display->CurrentPunch(), 0) << "the punch starts again";
}

TEST_F(Combo, ShowingWhileHidingCutsTheHideShortAndScalesBackIn) {
  display->Show();
  RealSeconds(0.4);
  // 100 serves as a marker. Only the end of the hide puts back 36, so finding 36 below proves that
  // the hide was finished and not just stopped.
  display->counter->fontSize = 100;
  display->Hide();
  RealSeconds(0.1);
  EXPECT_TRUE(display->Hiding());
  display->Show();
  EXPECT_FALSE(display->Hiding());
  EXPECT_NEAR(Scale(), 0, 1e-4) << "the hide was completed";
  EXPECT_EQ(display->counter->fontSize, 36) << "with its end: the starting font size";
  RealSeconds(0.4);
  EXPECT_NEAR(Scale(), 1, 1e-3);
}

TEST_F(Combo, AMilestoneGrowsTheTextUpToItsMaximumAndBlendsToItsGradient) {
  const float start = display->counter->fontSize;
  EXPECT_NEAR(display->TextSizeStep(), (display->maxTextSize - start) / display->cutoffForMaxText, 1e-4);
  // The size must equal the maximum exactly, so steps past it are clamped.
  for (int i = 0; i < 10; ++i) display->IncreaseTextSize();
  EXPECT_EQ(display->counter->fontSize, display->maxTextSize);
  engine::VertexGradient g;
  // Red has no green, so the green channel falling to 0 measures how far the blend has come.
  g.topLeft = g.topRight = g.bottomLeft = g.bottomRight = engine::Color::Red();
  display->SetGradient(g);
  RealSeconds(0.25);
  EXPECT_GT(display->counter->colorGradient.topLeft.g, 0.2f);
  EXPECT_LT(display->counter->colorGradient.topLeft.g, 0.8f) << "blending";
  RealSeconds(0.3);
  EXPECT_EQ(display->counter->colorGradient.topLeft, engine::Color::Red());
  // This checks the other label and the opposite corner, so the blend reaches both texts.
  EXPECT_EQ(display->combo->colorGradient.bottomRight, engine::Color::Red());
}

}  // namespace
