// The settings button and page in the shipped menu: the button opens the page and locks the menu's buttons, the
// switches start from the saved audio status and save each change at once (the music bus follows), Back unlocks the
// buttons before the menu returns, restore asks the shop.
#include <gtest/gtest.h>

#include "../kit/shipped_level_fixture.hpp"
#include "engine/audio/audio.hpp"
#include "save/inventory.hpp"
#include "services/shop_manager.hpp"
#include "ui/buttons.hpp"
#include "ui/play_widget.hpp"
#include "ui/settings_screens.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {
namespace {

using Zolt::UI::Composition;

class NavSettings : public ShippedLevelTest {
 protected:
  void BootToMenu() {
    Seed("COMPLETION", R"({"level":6,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
    Seed("FTUE_STATE", "99");
    // the lessons of this level are learnt: their blackout would take the taps
    Seed("FTUE_STAGES", R"({"firstTutorial":true,"talentsUpgrade":true,"laboratoryButton":true})");
    Boot();
    ASSERT_TRUE(Settle(Composition::META_MAIN)) << Problems();
  }
  bool Settle(Composition c) {
    return RunUntil([&] { return CurrentComposition() == c && !Manager()->Transiting(); }, 10);
  }
  Zolt::UI::UIManager* Manager() const { return Zolt::UI::UIManager::Instance(); }
  Zolt::UI::WidgetSettingsScreen* Page() const { return Manager()->GetScreen<Zolt::UI::WidgetSettingsScreen>(); }
  bool Slide(const char* row) {
    if (!TapButton(std::string("WidgetSettingsScreen/Panel/") + row + "/SlideToggle")) return false;
    SlideToggle* t = std::string(row) == "Music" ? Page()->_musicToggle.Get() : Page()->_soundToggle.Get();
    return RunUntil([t] { return !t->switching; }, 3);
  }
};

TEST_F(NavSettings, TheSwitchesSaveEachChangeAtOnceAndStartFromTheSave) {
  Seed("audioStatus", R"({"isSoundMuted":true,"isMusicMuted":false})");
  BootToMenu();
  ASSERT_TRUE(TapButton("WidgetSettingsButton/Button")) << Problems();
  ASSERT_TRUE(Settle(Composition::META_SETTINGS)) << Problems();
  Zolt::UI::WidgetSettingsScreen* page = Page();
  ASSERT_TRUE(page->Shown());
  EXPECT_TRUE(page->_musicToggle->isOn);
  EXPECT_FALSE(page->_soundToggle->isOn) << "sound was saved muted";
  EXPECT_TRUE(page->_musicControl->activeSelf());

  ASSERT_TRUE(Slide("Music")) << Problems();
  EXPECT_FALSE(page->_musicToggle->isOn);
  EXPECT_EQ(Saved("audioStatus"), R"({"m_Value":{"isSoundMuted":true,"isMusicMuted":true}})");
  EXPECT_TRUE(engine::AudioSystem::ArePlaylistsMuted()) << "the music follows the saved status";

  ASSERT_TRUE(Slide("Sound")) << Problems();
  EXPECT_EQ(Saved("audioStatus"), R"({"m_Value":{"isSoundMuted":false,"isMusicMuted":true}})");
  ASSERT_TRUE(Slide("Music")) << Problems();
  EXPECT_EQ(Saved("audioStatus"), R"({"m_Value":{"isSoundMuted":false,"isMusicMuted":false}})");
  EXPECT_FALSE(engine::AudioSystem::ArePlaylistsMuted());
}

TEST_F(NavSettings, TheButtonLocksTheMenuAndBackUnlocksItBeforeReturning) {
  BootToMenu();
  auto* play = Manager()->GetScreen<Zolt::UI::PlayWidget>();
  ASSERT_NE(play, nullptr);
  ASSERT_TRUE(TapButton("WidgetSettingsButton/Button")) << Problems();
  EXPECT_FALSE(play->_playButton->interactable) << "the menu's other buttons wait";
  ASSERT_TRUE(Settle(Composition::META_SETTINGS)) << Problems();

  // The restore reaches the purchases, which have no store to ask in this edition and say so.
  const auto said = [this] {
    int n = 0;
    for (const std::string& line : log().Texts(engine::LogLevel::Error))
      n += line.find("shop not initialized - will not restore") != std::string::npos;
    return n;
  };
  const int before = said();
  ASSERT_TRUE(TapButton("WidgetSettingsScreen/Panel/Restore"));
  EXPECT_EQ(said(), before + 1);

  ASSERT_TRUE(TapButton("WidgetSettingsScreen/Panel/Back"));
  EXPECT_TRUE(play->_playButton->interactable) << "unlocked at the tap, before the switch";
  ASSERT_TRUE(Settle(Composition::META_MAIN)) << Problems();
  EXPECT_FALSE(Page()->Shown());
}

}  // namespace
}  // namespace shippedlevel
