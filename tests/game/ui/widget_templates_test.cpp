// The shipped widget templates load, and their references reach the parts their components work on.
#include <gtest/gtest.h>

#include "engine/assets/instantiate.hpp"
#include "engine/clock/wall_clock.hpp"
#include "ui/buttons.hpp"
#include "ui/counter.hpp"
#include "ui/currency_counters.hpp"
#include "ui/layout.hpp"
#include "ui/reward_flyers.hpp"
#include "widgets_fixture.hpp"

namespace widgets_test {
namespace {

// Instantiates the shipped UI templates under the fixture's canvas and checks that the component
// on each copy reaches the parts it refers to. Both tests go through Make, which loads a template
// by name and returns the root of its copy, and then ask that root for its component. The counter
// test fills the Inventory singleton first and lets frames run before it reads labels back. The
// second test mostly checks references, and drives a few widgets to see that the wired parts
// respond.
class Templates : public WidgetsFixture {
 protected:
  // A missing template is recorded with its name and gives null. EXPECT is used because gtest's
  // ASSERT macros need a function that returns void.
  engine::GameObject* Make(const std::string& name) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>("templates/ui/" + name);
    EXPECT_NE(tmpl, nullptr) << name;
    return tmpl ? engine::Object::Instantiate(*tmpl, &canvas->transform(), false) : nullptr;
  }
};

TEST_F(Templates, CountersShowTheSavedValuesInTheirLabels) {
  inventory().Coins = 321;
  inventory().Tokens = 4;
  inventory().Keys = 2;
  inventory().Energy = 7;
  // The fixture restores one point per 300 seconds, so a stamp of now leaves the energy at 7 while
  // the frames below run.
  inventory().lastEnergyUse = engine::WallClock::UtcNowUnix();  // no point due yet
  auto* coins = Make("coins_counter")->GetComponent<Zolt::UI::CoinsCounter>();
  auto* tokens = Make("tokens_counter")->GetComponent<Zolt::UI::TokensCounter>();
  auto* keys = Make("keys_counter")->GetComponent<Zolt::UI::KeysCounter>();
  auto* energy = Make("energy_counter")->GetComponent<Zolt::UI::EnergyCounter>();
  ASSERT_TRUE(coins && tokens && keys && energy);
  Frames(2);
  EXPECT_EQ(coins->Value(), 321);
  EXPECT_EQ(tokens->Value(), 4);
  EXPECT_EQ(keys->Value(), 2);
  // The 7 is the saved energy and the 20 is maxEnergy from the fixture's EnergyFields, so a change
  // there changes this text.
  EXPECT_EQ(energy->text->text, "7/20");
  ASSERT_NE(energy->refreshCounter.Get(), nullptr);
  EXPECT_TRUE(energy->refreshCounter->gameObject().activeSelf());
  EXPECT_NE(coins->icon.Get(), nullptr);
  // coins, tokens, keys, energy from the top
  EXPECT_LT(coins->order, tokens->order);
  EXPECT_LT(tokens->order, keys->order);
}

TEST_F(Templates, TheFlyerWidgetCarriesBothFlyersAndOtherWidgetsAreWired) {
  auto* widget = Make("game_over_ui")->GetComponent<Zolt::UI::WidgetGameOverUI>();
  ASSERT_NE(widget, nullptr);
  ASSERT_NE(widget->gameOverUITexture.Get(), nullptr);
  ASSERT_NE(widget->coinFlyerTemplate.Get(), nullptr);
  EXPECT_NE(widget->coinFlyerTemplate->GetComponent<Zolt::UI::CoinOverUIObject>(), nullptr);
  EXPECT_NE(widget->tokenFlyerTemplate->GetComponent<Zolt::UI::TokenOverUIObject>(), nullptr);

  auto* slide = Make("slide_toggle")->GetComponent<SlideToggle>();
  ASSERT_NE(slide, nullptr);
  EXPECT_TRUE(slide->handle && slide->onIcon && slide->offIcon && slide->toggleBgImage);
  // This works out as 90 - 34 - 6 = 50; both halves are exact in integer division.
  EXPECT_EQ(slide->onPosX, 180 / 2 - 68 / 2 - 6);

  auto* video = Make("button_video")->GetComponent<Zolt::UI::ButtonAdsAvailable>();
  ASSERT_NE(video, nullptr);
  EXPECT_FALSE(video->Interactable());  // greyed until its placement reports a video

  auto* loader = Make("loader_node")->GetComponent<Zolt::UI::LoaderNode>();
  ASSERT_NE(loader, nullptr);
  EXPECT_NE(loader->loaderImage.Get(), nullptr);

  auto* tab = Make("tab_toggle")->GetComponent<Zolt::UI::TabToggle>();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->_titleText && tab->_notification);
  EXPECT_NE(Make("notification_mark")->GetComponent<Zolt::UI::NotificationMark>(), nullptr);

  auto* bar = Make("linear_progress")->GetComponent<Zolt::UI::LinearProgress>();
  ASSERT_NE(bar, nullptr);
  bar->SetProgress(0.5f);
  EXPECT_EQ(bar->_fillingPercentageText->text, "50%");
  auto* radial = Make("radial_progress")->GetComponent<Zolt::UI::RadialProgress>();
  ASSERT_NE(radial, nullptr);
  radial->SetState(Zolt::UI::RadialProgress::State::Locked);
  EXPECT_TRUE(radial->_lockedState->activeSelf());

  auto* scroller = Make("page_scroller")->GetComponent<SlideScroller>();
  ASSERT_NE(scroller, nullptr);
  ASSERT_EQ(scroller->Pages.size(), 1u);
  ASSERT_NE(scroller->Container.Get(), nullptr);
  scroller->AddPage();
  // The new page gets a frame before the dots and width are read; two pages make 2000, or 1000
  // each.
  Frames(1);
  EXPECT_EQ(scroller->Dots.size(), 2u);
  EXPECT_EQ(scroller->Container->rect().width, 2000);
}

}  // namespace
}  // namespace widgets_test
