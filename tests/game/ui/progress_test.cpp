// The counter screen's label, the counting label and the laboratory's radial and linear bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/counter.hpp"
#include "widgets_fixture.hpp"

namespace widgets_test {
namespace {

using Zolt::UI::LinearProgress;
using Zolt::UI::RadialProgress;

using Progress = WidgetsFixture;

// Value() parses the label's text, and the whole text has to be a number: "12a" gives 0 and not
// 12. 99999999999 is above the 32-bit limit of 2147483647 and gives 0 as well.
TEST_F(Progress, TheCounterLabelReadsBackOnlyWholeNumbers) {
  auto* counter = AddScreen<Zolt::UI::Counter>("Counter", {540, 960}, false);
  counter->text = engine::ui::NewObject("Label", &counter->transform())->AddComponent<engine::Text>();
  struct Case {
    std::string text;
    int value;
  };
  for (const Case& c :
       std::vector<Case>{{"120", 120}, {"-7", -7}, {"", 0}, {"12a", 0}, {"coins", 0}, {"99999999999", 0}}) {
    // Names the case in a failure message, since the rows share the same assertions.
    SCOPED_TRACE(c.text);
    counter->SetValue(c.text);
    EXPECT_EQ(counter->Value(), c.value);
  }
  counter->SetValue(1500.0f);
  // The float overload keeps one significant digit and writes a three-digit exponent, so 1500 is
  // rounded from 1.5 to 2 times a thousand. The integer overload below writes 42 plainly, so it
  // can be read back.
  EXPECT_EQ(counter->text->text, "2E+003");
  counter->SetValue(42);
  EXPECT_EQ(counter->Value(), 42);
}

TEST_F(Progress, AValueCounterShowsTheValueTruncatedThroughItsFormat) {
  auto* label = Box("Label", {540, 960})->AddComponent<engine::Text>();
  auto* counter = label->gameObject().AddComponent<ValueCounter>();
  counter->_label = label;
  struct Case {
    const char* format;
    float value;
    const char* shown;
  };
  // Truncation goes towards zero, so -2.9 shows as -2 and not -3. It affects only the label:
  // GetValue still returns the full -2.9.
  for (const Case& c :
       std::vector<Case>{{"{0}", 2.9f, "2"}, {"{0}", -2.9f, "-2"}, {"+{0} coins", 150.7f, "+150 coins"}}) {
    SCOPED_TRACE(c.format);
    counter->_format = c.format;
    counter->SetValue(c.value);
    EXPECT_EQ(label->text, c.shown);
    EXPECT_EQ(counter->GetValue(), c.value);
  }

  // counting runs on real time; a zero duration lands in the same call
  counter->_format = "{0}";
  counter->SetValue(0);
  // With game time stopped, only a count driven by real time can move.
  SetTimeScale(0);
  counter->DoValue(100);
  // 0.15 s lands inside the count, where the value lies strictly between its ends. Another 0.3 s
  // takes it past the end.
  RealSeconds(0.15);
  EXPECT_GT(counter->GetValue(), 0);
  EXPECT_LT(counter->GetValue(), 100);
  RealSeconds(0.3);
  EXPECT_EQ(label->text, "100");
  counter->_duration = 0;
  counter->DoValue(7);
  EXPECT_EQ(label->text, "7");

  // a format the label cannot use is logged and the bare number shown
  counter->_format = "{1}";
  counter->SetValue(3);
  EXPECT_EQ(label->text, "3");
  EXPECT_TRUE(log().ContainsSubstring("bad format"));
}

class Bars : public WidgetsFixture {
 protected:
  // The CanvasGroup is what Alpha() reads, so an image that stands for one of the bar's looks
  // needs one.
  engine::Image* FillImage(const std::string& name, engine::Transform& parent) {
    engine::GameObject* go = Box(name, {0, 0}, {200, 20}, &parent);
    go->AddComponent<engine::CanvasGroup>();
    auto* image = go->AddComponent<engine::Image>();
    image->type = engine::ImageType::Filled;
    return image;
  }
  LinearProgress* MakeLinear() {
    engine::GameObject* go = Box("Bar", {540, 960}, {200, 20});
    // The bar is activated only after its images, texts and effects are set, so it starts with
    // them in place.
    go->SetActive(false);
    auto* bar = go->AddComponent<LinearProgress>();
    bar->_showPercentage = true;
    bar->_fillingProgress = FillImage("Filling", go->transform());
    bar->_filledProgress = FillImage("Filled", go->transform());
    bar->_fillingPercentageText = engine::ui::NewObject("FillingText", &go->transform())->AddComponent<engine::Text>();
    bar->_filledPercentageText = engine::ui::NewObject("FilledText", &go->transform())->AddComponent<engine::Text>();
    bar->_fillingFillFx = engine::ui::NewObject("Edge", &go->transform())->AddComponent<engine::ParticleSystem>();
    bar->_filledCompletionFx = engine::ui::NewObject("Done", &go->transform())->AddComponent<engine::ParticleSystem>();
    // With play on awake off, an effect that is found playing was started by the bar and not by
    // its own activation.
    bar->_fillingFillFx->main().playOnAwake = false;
    bar->_filledCompletionFx->main().playOnAwake = false;
    go->SetActive(true);
    return bar;
  }
  static float Alpha(engine::Image* image) { return image->gameObject().GetComponent<engine::CanvasGroup>()->alpha; }
};

TEST_F(Bars, SettingProgressPicksTheLookAndTheFlooredPercentage) {
  LinearProgress* bar = MakeLinear();
  // 0.999 must read 99%, since rounding would show a full bar too early. The look follows the same
  // rule and changes to Filled only at 1.
  bar->SetProgress(0.999f);
  EXPECT_EQ(bar->_fillingPercentageText->text, "99%");
  EXPECT_EQ(bar->_state, LinearProgress::State::Filling);
  EXPECT_EQ(Alpha(bar->_fillingProgress.Get()), 1);
  EXPECT_EQ(Alpha(bar->_filledProgress.Get()), 0);
  bar->SetProgress(1);
  EXPECT_EQ(bar->_filledPercentageText->text, "100%");
  EXPECT_EQ(bar->_state, LinearProgress::State::Filled);
  EXPECT_EQ(Alpha(bar->_filledProgress.Get()), 1);
  bar->SetState(LinearProgress::State::None);  // only stored
  EXPECT_EQ(Alpha(bar->_filledProgress.Get()), 1);
}

TEST_F(Bars, FillingEndsInTheFilledLookWithItsEffectOnlyWhenTheBarBecomesWhole) {
  struct Case {
    const char* name;
    float from, to;
    bool filledLook;
    bool effect;
    bool immediate;
  };
  // The last row starts and ends full. It gets the filled look but no effect, because the effect
  // marks the moment of becoming full, and its callback runs inside the call.
  for (const Case& c : std::vector<Case>{{"to a whole bar", 0.4f, 1, true, true, false},
                                         {"short of a whole bar", 0.4f, 0.9f, false, false, false},
                                         {"already full", 1, 1, true, false, true}}) {
    SCOPED_TRACE(c.name);
    LinearProgress* bar = MakeLinear();
    int done = 0;
    bar->FillProgress(c.from, c.to, [&] { ++done; });
    // An animated fill must not have reported yet, while a fill with nothing to do has already
    // finished.
    EXPECT_EQ(done, c.immediate ? 1 : 0);
    if (!c.immediate) {
      Seconds(0.25);
      EXPECT_TRUE(bar->_fillingFillFx->isEmitting());
      EXPECT_GT(bar->GetProgress(), c.from);
    }
    Seconds(1);
    // Still 1 after the full wait, so the callback runs once in the immediate case too.
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(bar->GetProgress(), c.to, 1e-4);
    if (!c.immediate) {
      EXPECT_FALSE(bar->_fillingFillFx->isEmitting());
    }
    EXPECT_EQ(Alpha(bar->_filledProgress.Get()) == 1, c.filledLook);
    EXPECT_EQ(bar->_filledCompletionFx->isPlaying(), c.effect);
    // The next row builds its own bar, so this one is removed and given a frame to go.
    engine::Object::Destroy(&bar->gameObject());
    Frames(1);
  }
}

TEST_F(Bars, TheRadialBarSwitchesLooksAndFillsBothImages) {
  engine::GameObject* go = Box("Radial", {540, 960});
  auto* radial = go->AddComponent<RadialProgress>();
  radial->_lockedState = Box("Locked", {0, 0}, {10, 10}, &go->transform());
  radial->_unlockedState = Box("Unlocked", {0, 0}, {10, 10}, &go->transform());
  radial->_progress = radial->_unlockedState->AddComponent<engine::Image>();
  radial->_lockedProgress = radial->_lockedState->AddComponent<engine::Image>();
  // No state has been set yet. The progress goes to both images, so switching the look later shows
  // the right fill at once.
  radial->SetProgress(0.3f);
  EXPECT_FLOAT_EQ(radial->GetProgress(), 0.3f);
  EXPECT_FLOAT_EQ(radial->_lockedProgress->fillAmount, 0.3f);
  radial->SetState(RadialProgress::State::Locked);
  EXPECT_TRUE(radial->_lockedState->activeSelf());
  EXPECT_FALSE(radial->_unlockedState->activeSelf());
  // None is stored but switches nothing, so the locked look from before stays on screen.
  radial->SetState(RadialProgress::State::None);
  EXPECT_TRUE(radial->_lockedState->activeSelf());
  EXPECT_EQ(radial->_state, RadialProgress::State::None);
  radial->SetState(RadialProgress::State::Unlocked);
  EXPECT_FALSE(radial->_lockedState->activeSelf());
  EXPECT_TRUE(radial->_unlockedState->activeSelf());
}

}  // namespace
}  // namespace widgets_test
