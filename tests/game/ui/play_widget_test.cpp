// The lobby's play button: a tap plays (banner, menu lock, level start), a due quest reward is collected by one tap
// instead of playing, and nothing happens while the UI input gate is closed.
#include "ui/play_widget.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bootstrap.hpp"
#include "engine/audio/audio.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/ui_manager.hpp"

namespace {

using Zolt::UI::PlayWidget;
using Zolt::UI::UIManager;

// The cast is unchecked, so this is only for objects whose transform is a RectTransform, such as
// those made by engine::ui::NewObject.
engine::RectTransform& RT(engine::GameObject* go) { return static_cast<engine::RectTransform&>(go->transform()); }

class PlayWidgetTest : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& config) override { config.platform = engine::RuntimePlatform::Android; }
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    // Both singletons are dropped before anything is spawned, so no state from an earlier test
    // reaches this one.
    UIManager::ResetInstance();
    Runtime::ResetInstance();
    Spawn<engine::EventSystem>("EventSystem");
    ads = Spawn<AdsManagerNew>("Ads");
    // a runtime that never starts its level: the test only needs Play
    runtime = Spawn<Runtime>("[Runtime]");
    runtime->SetEnabled(false);

    root = engine::ui::NewObject("Canvas");
    // The canvas stays inactive until the widget is wired and the manager knows its screen and
    // composition. GoToComposition can then find the widget.
    root->SetActive(false);
    root->AddComponent<engine::Canvas>();
    manager = root->AddComponent<UIManager>();
    auto* widgetObject = engine::ui::NewObject("PlayWidget", &root->transform());
    RT(widgetObject).SetAnchors({0, 0}, {1, 1});
    RT(widgetObject).SetSizeDelta({0, 0});
    widgetObject->AddComponent<engine::CanvasGroup>();
    widget = widgetObject->AddComponent<PlayWidget>();
    auto* buttonObject = engine::ui::NewObject("Button", &widgetObject->transform());
    RT(buttonObject).SetAnchors({0, 0}, {0, 0});
    RT(buttonObject).SetSizeDelta({400, 200});
    // TapPlay touches this same point, so moving the button means changing both places.
    RT(buttonObject).SetAnchoredPosition({540, 300});
    buttonObject->AddComponent<engine::Image>();
    widget->_playButton = buttonObject->AddComponent<engine::Button>();
    widget->_playText = engine::ui::NewObject("Label", &buttonObject->transform())->AddComponent<engine::Text>();
    manager->screens.push_back(widget);
    manager->compositions[Zolt::UI::Composition::META_MAIN] = {Zolt::UI::ScreenType::PLAY_WIDGET};
    root->SetActive(true);
    manager->GoToComposition(Zolt::UI::Composition::META_MAIN);
    Frames(2);
  }
  void TapPlay() {
    Input().Tap({540, 300});
    Frames(2);
  }
  // Counts the calls since the test began. An unchanged count after another tap means that tap
  // caused no call.
  int Calls(const std::string& method) { return static_cast<int>(HostDouble().CallsOf(method).size()); }

  AdsManagerNew* ads = nullptr;
  Runtime* runtime = nullptr;
  engine::GameObject* root = nullptr;
  UIManager* manager = nullptr;
  PlayWidget* widget = nullptr;
};

TEST_F(PlayWidgetTest, ATapStartsTheLevelWithTheBannerAndLocksTheMenu) {
  ::Inventory::Instance()->SetCompletion(3, 0, 0);
  // The label is checked before the first tap, so this is the text the widget starts with.
  EXPECT_EQ(widget->_playText->text, "点击开始游戏");
  EXPECT_EQ(widget->ScreenType(), Zolt::UI::ScreenType::PLAY_WIDGET);
  TapPlay();
  EXPECT_TRUE(runtime->hasLevelStarted);
  EXPECT_FALSE(widget->_playButton->interactable);
  EXPECT_EQ(Calls("showBanner"), 1);
  EXPECT_EQ(engine::AudioSystem::CurrentPlaylist(), "game");
  int seen = 0;
  // Only a line equal to the whole text counts. The level started is one above the stored
  // completion, so 3 gives 4, and a sum of 1 rules out a double start.
  for (const auto& t : log().Texts()) seen += t == "--OnLevelStart 4";
  EXPECT_EQ(seen, 1);
  // a second tap on the now dead button starts nothing more
  TapPlay();
  EXPECT_EQ(Calls("showBanner"), 1);
}

TEST_F(PlayWidgetTest, ADueQuestRewardIsCollectedByOneTapAndTheNextTapPlays) {
  int collected = 0;
  // The callback is good for one tap. That tap puts the widget back in its PLAY state, so the
  // second tap starts the level and leaves collected at 1.
  widget->SwitchToQuestReward([&] { ++collected; });
  EXPECT_EQ(widget->_playText->text, "领取奖励");
  TapPlay();
  EXPECT_EQ(collected, 1);
  EXPECT_FALSE(runtime->hasLevelStarted);
  EXPECT_EQ(widget->_playText->text, "点击开始游戏");
  EXPECT_EQ(widget->state, PlayWidget::PlayWidgetState::PLAY);
  TapPlay();
  EXPECT_EQ(collected, 1);
  EXPECT_TRUE(runtime->hasLevelStarted);
}

TEST_F(PlayWidgetTest, NothingHappensWhileTheUiInputGateIsClosed) {
  // Only the manager's flag changes and the button itself is left alone, so the tap has to be
  // stopped by the gate. Both the level start and the banner are checked, since a tap normally
  // causes both.
  manager->inputAllowed = false;
  TapPlay();
  EXPECT_FALSE(runtime->hasLevelStarted);
  EXPECT_EQ(Calls("showBanner"), 0);
}

}  // namespace
