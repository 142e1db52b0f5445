// The currency counters follow the saved values with a count-up on real time, sound at most once per spacing (tokens
// only when they rise), stack in the manager's slots by order, and the energy counter grants a point per interval.
#include "ui/currency_counters.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.hpp"
#include "engine/clock/wall_clock.hpp"
#include "engine/render/camera.hpp"
#include "engine/serial/serial.hpp"
#include "fx/eye.hpp"
#include "widgets_fixture.hpp"

namespace widgets_test {
namespace {

using Zolt::UI::CoinsCounter;
using Zolt::UI::EnergyCounter;
using Zolt::UI::KeysCounter;
using Zolt::UI::TokensCounter;

class Counters : public WidgetsFixture {
 protected:
  template <class T>
  T* MakeCounter(const std::string& name, int order, Vec2 at = {100, 1800}, bool registered = false) {
    T* c = AddScreen<T>(name, at, registered);
    c->order = order;
    engine::Transform& parent = c->transform();
    engine::GameObject* label = engine::ui::NewObject(name + "Label", &parent);
    c->text = label->AddComponent<engine::Text>();
    return c;
  }

  static int Sounds(const std::string& group) {
    int n = 0;
    for (const auto& e : engine::AudioSystem::History())
      n += e.kind == engine::AudioEventKind::Sound && e.name == group;
    return n;
  }
};

TEST_F(Counters, ACountUpRunsOnRealTimeAndAQuickSecondChangeStartsFromTheShownNumber) {
  inventory().Coins = 100;
  auto* coins = MakeCounter<CoinsCounter>("Coins", 0);
  Frames(1);
  EXPECT_EQ(coins->Value(), 100);

  SetTimeScale(0);  // a paused game still counts
  inventory().Coins = 150;
  RealSeconds(0.25);
  const int midway = coins->Value();
  EXPECT_GT(midway, 100);
  EXPECT_LT(midway, 150);
  // the second change counts from the number on show, not from 150 nor from 100
  inventory().Coins = 200;
  EXPECT_EQ(coins->prevValue, midway);
  RealSeconds(0.6);
  EXPECT_EQ(coins->Value(), 200);
}

TEST_F(Counters, ChangeSoundsAreSpacedAndTokensSoundOnlyWhenTheyRise) {
  inventory().Coins = 100;
  inventory().Tokens = 10;
  inventory().Keys = 1;
  MakeCounter<CoinsCounter>("Coins", 0);
  MakeCounter<TokensCounter>("Tokens", 1);
  MakeCounter<KeysCounter>("Keys", 2);
  Frames(1);
  engine::AudioSystem::ClearHistory();

  // ten coin arrivals in a row give one sound; a spend after the spacing sounds again
  for (int i = 1; i <= 10; ++i) {
    inventory().Coins = 100 + i;
    Frames(1);
  }
  EXPECT_EQ(Sounds("add_money"), 1);
  Seconds(2.6);
  inventory().Coins = 50;
  EXPECT_EQ(Sounds("add_money"), 2);

  // spending tokens is silent; earning them sounds once the spacing has passed
  Seconds(2.6);
  inventory().Tokens = 5;
  EXPECT_EQ(Sounds("add_money"), 2);
  Seconds(2.6);
  inventory().Tokens = 6;
  EXPECT_EQ(Sounds("add_money"), 3);
  // keys never sound
  Seconds(2.6);
  inventory().Keys = 2;
  EXPECT_EQ(Sounds("add_money"), 3);
}

TEST_F(Counters, ShownCountersStackByOrderFromTheCoinsCountersSlot) {
  auto* coins = MakeCounter<CoinsCounter>("Coins", 2, {100, 1800}, true);
  auto* keys = MakeCounter<KeysCounter>("Keys", 1, {500, 500}, true);
  auto* tokens = MakeCounter<TokensCounter>("Tokens", 3, {700, 700}, true);
  Manager()->counterOffset = Vec2(0, -120);
  StartManager();
  EXPECT_EQ(manager->firstCounterPos, Vec2(100, 1800));
  EXPECT_TRUE(manager->shownCounters().empty());  // set-up hides them all

  coins->ShowInstant();
  keys->Show();
  // the lower order takes the first slot
  EXPECT_EQ(RT(&keys->gameObject()).anchoredPosition(), Vec2(100, 1800));
  EXPECT_EQ(RT(&coins->gameObject()).anchoredPosition(), Vec2(100, 1680));
  // showing a shown counter again keeps one slot for it
  coins->Show();
  tokens->Show();
  ASSERT_EQ(manager->shownCounters().size(), 3u);
  EXPECT_EQ(RT(&tokens->gameObject()).anchoredPosition(), Vec2(100, 1560));
  // hiding moves the rest up
  keys->HideInstant();
  RealSeconds(0.5);
  EXPECT_EQ(RT(&coins->gameObject()).anchoredPosition(), Vec2(100, 1800));
  EXPECT_EQ(RT(&tokens->gameObject()).anchoredPosition(), Vec2(100, 1680));
}

TEST_F(Counters, DropsSeeTheCounterShownAtOnceAndHiddenAfterTheDelay) {
  auto* keys = MakeCounter<KeysCounter>("Keys", 0);
  keys->counterHideDelay = 0.5f;
  Frames(1);
  EXPECT_EQ(Zolt::RuntimeFlow::IDropCounter::Of(Zolt::RuntimeFlow::DropType::Key), keys);
  keys->Show();
  EXPECT_TRUE(keys->IsShown());  // while it still fades in
  keys->ScheduleHide();
  keys->ScheduleHide();  // a pending hide is not restarted
  RealSeconds(0.45);
  EXPECT_TRUE(keys->IsShown());
  RealSeconds(0.1);
  EXPECT_FALSE(keys->IsShown());
  RealSeconds(0.4);
  EXPECT_FALSE(keys->gameObject().activeSelf());
  // a show cancels a pending hide
  keys->Show();
  keys->ScheduleHide();
  keys->Show();
  RealSeconds(1);
  EXPECT_TRUE(keys->Shown());
}

TEST_F(Counters, TheWorldPointLiesTwoUnitsBeforeTheGroundPlaneOnTheGameCamerasRay) {
  auto* camera = SpawnObject("GameCamera")->AddComponent<engine::Camera>();
  camera->transform().SetPosition(Vec3(0, 0, -10));
  Eye::ResetInstance();
  camera->gameObject().AddComponent<Eye>();
  auto* coins = MakeCounter<CoinsCounter>("Coins", 0, {540, 960});  // the middle of the screen
  Frames(1);
  const Vec3 p = coins->WorldPosition();
  EXPECT_NEAR(p.x, 0, 1e-3);
  EXPECT_NEAR(p.y, 0, 1e-3);
  EXPECT_NEAR(p.z, -2, 1e-3);
}

TEST_F(Counters, AfterASceneReloadOnlyTheNewCountersFollowTheSavedValues) {
  inventory().Keys = 1;
  auto scene = [](const char* name) {
    return json{
        {"format", "zolt-scene/1"},
        {"objects", json::array({json{{"id", 1},
                                      {"name", name},
                                      {"components", json::array({json{{"id", 2}, {"type", "Zolt.UI.KeysCounter"}},
                                                                  json{{"id", 3}, {"type", "engine.Text"}}})}}})}};
  };
  LoadTestScene("A", scene("OldKeys"));
  Frames(2);
  LoadTestScene("B", scene("NewKeys"));
  Frames(2);
  auto* counter = KeysCounter::Instance();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->gameObject().Name(), "NewKeys");
  counter->text = counter->gameObject().GetComponent<engine::Text>();
  inventory().Keys = 7;
  RealSeconds(0.6);
  EXPECT_EQ(counter->Value(), 7);
  EXPECT_EQ(inventory().Keys.OnChange.Count(), 1u);
}

TEST_F(Counters, TheEnergyCounterCountsDownAndGrantsOnePointPerInterval) {
  const int64_t now = engine::WallClock::UtcNowUnix();
  inventory().Energy = 18;
  inventory().lastEnergyUse = now - 290;
  auto* energy = MakeCounter<EnergyCounter>("Energy", 0);
  auto* timer = engine::ui::NewObject("Timer", &energy->transform())->AddComponent<engine::Text>();
  energy->refreshCounter = timer;
  Frames(2);
  EXPECT_EQ(energy->text->text, "18/20");
  EXPECT_TRUE(timer->gameObject().activeSelf());
  EXPECT_EQ(timer->text, "00:10");

  RealSeconds(10.05);
  EXPECT_EQ(inventory().Energy.Value(), 19);
  EXPECT_EQ(energy->text->text, "19/20");
  // a new interval starts at the grant
  EXPECT_GE(inventory().lastEnergyUse.Value(), now + 10);
  Frames(2);
  EXPECT_EQ(timer->text, "05:00");

  // at the maximum the timer hides and the tick stops
  inventory().Energy = 20;
  EXPECT_FALSE(timer->gameObject().activeSelf());
  inventory().lastEnergyUse = now - 1000;
  RealSeconds(2);
  EXPECT_EQ(inventory().Energy.Value(), 20);
}

}  // namespace
}  // namespace widgets_test
