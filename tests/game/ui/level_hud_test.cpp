// The level flow reaches the HUD only through its events: the screen manager answers them with its screens, and
// without a manager the flow gets the defaults that let a level play on.
#include "flow/level_hud.hpp"

#include <gtest/gtest.h>

#include "engine/testing/fixture.hpp"
#include "hud_fixture.hpp"
#include "ui/notifications.hpp"
#include "ui/ui_manager.hpp"
#include "ui/widget_wave.hpp"

namespace {

using Zolt::RuntimeFlow::LevelHud;
using Zolt::UI::Composition;

class LevelHudAnswers : public hudtest::HudKit {};
// Runs on the bare engine fixture without the fight kit, so that no screen manager exists.
class LevelHudAlone : public engine::testing::EngineFixture {};

TEST_F(LevelHudAlone, WithoutAManagerTheFlowGetsItsDefaults) {
  // The whole test rests on this, so it stops here if a manager is present. HasInstance asks
  // without making one.
  ASSERT_FALSE(Zolt::UI::UIManager::HasInstance());
  EXPECT_EQ(LevelHud::RoundTripTime(), 0);
  EXPECT_TRUE(LevelHud::IsWidgetWaveReady());
  LevelHud::CompositionWanted.Invoke(Composition::GAME_ONLY_MONEY_COUNTER);
  LevelHud::InputAllowed.Invoke(false);
  EXPECT_FALSE(Zolt::UI::UIManager::HasInstance()) << "an event never makes a manager on demand";
}

TEST_F(LevelHudAnswers, TheManagerAnswersWithItsScreens) {
  engine::GameObject* bannerGo = hudtest::Fill(canvas->transform(), "Notifications");
  auto* banners = bannerGo->AddComponent<Notifications>();
  engine::GameObject* rowGo = hudtest::Fill(canvas->transform(), "WaveRow");
  rowGo->AddComponent<engine::CanvasGroup>();
  // The row starts inactive because, once a manager holds it, readiness follows whether the row is
  // showing. Without a manager the answer is simply true.
  rowGo->SetActive(false);
  auto* row = rowGo->AddComponent<Zolt::UI::WidgetWave>();

  auto* ui = Zolt::UI::UIManager::Instance();
  ui->notifications = banners;
  ui->screens.push_back(row);

  // The expected time is read from the banners and not written as a number, so the test still
  // holds when their timing changes.
  EXPECT_FLOAT_EQ(LevelHud::RoundTripTime(), banners->RoundTripTime());
  EXPECT_FALSE(LevelHud::IsWidgetWaveReady()) << "the script waits for the wave row to show";
  rowGo->SetActive(true);
  EXPECT_TRUE(LevelHud::IsWidgetWaveReady());

  LevelHud::InputAllowed.Invoke(false);
  EXPECT_FALSE(ui->inputAllowed);
  // Sent both ways, so a handler that could only block input would fail.
  LevelHud::InputAllowed.Invoke(true);
  EXPECT_TRUE(ui->inputAllowed);

  LevelHud::CompositionWanted.Invoke(Composition::GAME_ONLY_MONEY_COUNTER);
  // Leaves time for the switch, which need not be finished when Invoke returns.
  RealSeconds(2);
  EXPECT_EQ(ui->CurrentComposition(), Composition::GAME_ONLY_MONEY_COUNTER);
}

}  // namespace
