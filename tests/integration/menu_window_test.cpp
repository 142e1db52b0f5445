// The menu in the real window: each screen is reached by clicking where the UI listing says its button stands, as a
// player would, and its screenshot shows its title and its buttons.
#include <string>

#include "window_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using windowtest::Count;
using windowtest::Image;
using windowtest::Ink;
using windowtest::LoadPng;
using windowtest::ReadUiListing;
using windowtest::Shown;
using windowtest::UiListing;

// The menu is up well after the loading screen's hold, also in a slow sanitized build.
constexpr int kMenuFrame = 600;

class MenuWindow : public windowtest::WindowTest {
 protected:
  fs::path MenuStore() {
    const fs::path store = dir_ / "menu.db";
    Seed(store, {{"COMPLETION", R"({"level":6,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})"},
                 {"FTUE_STATE", "99"}});
    return store;
  }
  // Some white ink inside the item's rectangle on the screenshot.
  static int InkIn(const UiListing& listing, const Shown& item, const Image& img) {
    const auto px = listing.ToPixels(item, img);
    return Count(img, Ink, px.x0, px.y0, px.x1, px.y1);
  }
};

TEST_F(MenuWindow, TheLobbyShowsTheLevelAndAPlayButtonThatStartsIt) {
  const fs::path store = MenuStore();
  ASSERT_EQ(Shots("lobby", store, {kMenuFrame}).exitCode, 0);
  const UiListing lobby = ReadUiListing(ShotFile("lobby", kMenuFrame, ".txt"));
  const Image shot = LoadPng(ShotFile("lobby", kMenuFrame, ".png"));
  ASSERT_EQ(shot.width, 540);
  const Shown* level = lobby.Text("关卡 7");
  ASSERT_NE(level, nullptr) << "the level's title";
  EXPECT_GT(InkIn(lobby, *level, shot), 50) << "drawn";
  const Shown* play = lobby.Button("PlayWidget/Button");
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(play->interactable && play->reached);
  // No button of the lobby lies under another one: a tap at its centre reaches it.
  for (const Shown& s : lobby.items) {
    if (s.kind == Shown::Kind::Button && s.interactable) {
      EXPECT_TRUE(s.reached) << s.path << " is covered";
    }
  }

  const int after = kMenuFrame + 120;
  ASSERT_EQ(Shots("play", store, {after}, {{kMenuFrame, play->cx(), play->cy()}}).exitCode, 0);
  const UiListing level4 = ReadUiListing(ShotFile("play", after, ".txt"));
  EXPECT_EQ(level4.Button("PlayWidget/Button"), nullptr) << "the lobby is gone";
  bool wave = false;
  for (const Shown& s : level4.items) wave = wave || s.text.rfind("Wave 1/", 0) == 0;
  EXPECT_TRUE(wave) << "the level's HUD counts its first wave";
  // The pause button and the coins counter both sit at the top: neither covers the other.
  const Shown* pause = level4.Button("ScreenTopHUD/Pause");
  const Shown* coins = nullptr;
  for (const Shown& s : level4.items)
    if (s.path.find("CoinsCounter/") != std::string::npos) coins = &s;
  ASSERT_NE(pause, nullptr);
  ASSERT_NE(coins, nullptr);
  const bool overlap = pause->x0 < coins->x1 && coins->x0 < pause->x1 && pause->y0 < coins->y1 && coins->y0 < pause->y1;
  EXPECT_FALSE(overlap) << "pause at x " << pause->x0 << "-" << pause->x1 << ", coins at x " << coins->x0 << "-"
                        << coins->x1;
}

}  // namespace
