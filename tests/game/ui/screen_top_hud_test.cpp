// The top HUD's pause button: with a live hero a tap asks for the "game_sz" interstitial at once and opens the pause
// popup; in the first session there is no button.
#include "ui/screen_top_hud.hpp"

#include <gtest/gtest.h>

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "engine/ui/ui.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/popup_pause.hpp"
#include "ui/ui_manager.hpp"

namespace {

using Zolt::UI::PopupPause;
using Zolt::UI::ScreenTopHUD;
using Zolt::UI::UIManager;

engine::RectTransform& RT(engine::GameObject* go) { return static_cast<engine::RectTransform&>(go->transform()); }

class TopHudTest : public kit::CombatKit {
 protected:
  void Configure(engine::EngineConfig& config) override {
    CombatKit::Configure(config);
    config.platform = engine::RuntimePlatform::Android;
  }
  void SetUp() override {
    CombatKit::SetUp();
    Spawn<AdsManagerNew>("Ads");
    Spawn<engine::EventSystem>("EventSystem");
    auto* canvas = engine::ui::NewObject("HudCanvas");
    canvas->AddComponent<engine::Canvas>();
    auto* hudObject = engine::ui::NewObject("TopHud", &canvas->transform());
    hudObject->AddComponent<engine::CanvasGroup>();
    hud = hudObject->AddComponent<ScreenTopHUD>();
    auto* buttonObject = engine::ui::NewObject("Pause", &hudObject->transform());
    RT(buttonObject).SetAnchors({0, 0}, {0, 0});
    RT(buttonObject).SetSizeDelta({150, 150});
    RT(buttonObject).SetAnchoredPosition({100, 1800});
    buttonObject->AddComponent<engine::Image>();
    hud->pauseButton = buttonObject->AddComponent<engine::Button>();
    auto* popupObject = engine::ui::NewObject("PopupPause", &canvas->transform());
    popupObject->AddComponent<engine::CanvasGroup>();
    popup = popupObject->AddComponent<PopupPause>();
    popupObject->SetActive(false);
    UIManager::Instance()->screens.push_back(hud);
    UIManager::Instance()->screens.push_back(popup);
  }
  // What the manager's set-up does for each screen, for a manager already set up by the kit.
  void Initialise(::Inventory::FTUEState state) {
    ::Inventory::Instance()->ftueState = state;
    hud->InitializeScreen();
    Frames(1);
  }
  // The kit's level canvases lie over the HUD here, so the press goes to the button itself.
  void TapPause() {
    hud->pauseButton->onClick.Invoke();
    Frames(1);
  }
  ScreenTopHUD* hud = nullptr;
  PopupPause* popup = nullptr;
};

TEST_F(TopHudTest, APauseTapWithALiveHeroAsksForTheInterstitialAtOnceAndOpensThePopup) {
  SpawnHero();
  Initialise(::Inventory::FTUEState::NONE);
  EXPECT_EQ(hud->ScreenType(), Zolt::UI::ScreenType::GAME_TOP_HUD);
  TapPause();
  EXPECT_EQ(HostDouble().CallsOf("showInterstitial").size(), 1u);
  EXPECT_EQ(HostDouble().CallsOf("showInterstitial")[0].Arg(0), "game_sz");
  EXPECT_TRUE(UIManager::Instance()->PopupPresent(Zolt::UI::ScreenType::POPUP_PAUSE));
}

TEST_F(TopHudTest, NoPauseWithoutAHeroOrWhileTheUiGateIsClosed) {
  Initialise(::Inventory::FTUEState::NONE);
  TapPause();
  EXPECT_FALSE(UIManager::Instance()->PopupPresent(Zolt::UI::ScreenType::POPUP_PAUSE));
  SpawnHero();
  UIManager::Instance()->inputAllowed = false;
  TapPause();
  EXPECT_FALSE(UIManager::Instance()->PopupPresent(Zolt::UI::ScreenType::POPUP_PAUSE));
  EXPECT_TRUE(HostDouble().CallsOf("showInterstitial").empty());
}

TEST_F(TopHudTest, TheFirstSessionHasNoPauseButton) {
  SpawnHero();
  Initialise(::Inventory::FTUEState::FIRST_SESSION);
  EXPECT_FALSE(hud->pauseButton->gameObject().activeSelf());
}

}  // namespace
