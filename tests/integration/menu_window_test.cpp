// The menu in the real window: each screen is reached by clicking where the UI listing says its button stands, as a
// player would, and its screenshot shows its title and its buttons.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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
// Every lesson of the menu taken: a lesson's blackout would dim the screen under test.
constexpr const char* kLessonsDone =
    R"({"firstTutorial":true,"backdash":true,"abilityLevelToolTip":true,"bossLevelToolTip":true,)"
    R"("bonusLevelToolTip":true,"superpowerButton":true,"superpowerScreenSelect":true,"superpowerScreenExit":true,)"
    R"("superpowerUse":true,"talentsUpgrade":true,"abilityButton":true,"abilityScreenSelect":true,)"
    R"("abilityScreenExit":true,"laboratoryButton":true,"laboratoryKeys":true,"laboratoryTokens":true,)"
    R"("laboratoryBuilding":true})";

class MenuWindow : public windowtest::WindowTest {
 protected:
  fs::path MenuStore() {
    const fs::path store = dir_ / "menu.db";
    Seed(store, {{"COMPLETION", R"({"level":6,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})"},
                 {"FTUE_STATE", "99"},
                 {"FTUE_STAGES", kLessonsDone}});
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

// Each meta screen, opened from the lobby by a click where the listing shows its button: its title and its main
// buttons are listed, drawn (ink or colour inside their rectangles) and clear of the currency counters at the top.
struct ScreenCase {
  const char* name;
  const char* opener;  // the lobby button's path end
  const char* title;
  std::vector<const char*> buttons;
};

class MenuScreens : public MenuWindow, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  fs::path ScreensStore() {
    const fs::path store = dir_ / "screens.db";
    Seed(store,
         {{"COMPLETION", R"({"level":12,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":1})"},
          {"FTUE_STATE", "99"},
          {"FTUE_STAGES", kLessonsDone},
          {"LABORATORY_STATUS",
           R"({"_keysReceived":true,"_itemStatuses":[{"_itemId":0,"level":0,"_tokensInvested":0},{"_itemId":1,)"
           R"("level":0,"_tokensInvested":0},{"_itemId":2,"level":0,"_tokensInvested":0},{"_itemId":3,"level":0,)"
           R"("_tokensInvested":0}]})"},
          {"abGroupSprint20", "1"},
          {"SUPERPOWERS", "[1]"},
          {"ABILITIES", "[4,30]"},
          {"COINS", "5000"},
          {"KEYS", "5"},
          {"TOKENS", "200"}});
    return store;
  }
  // Anything drawn: not the plain backdrop colour of the screen's own rectangle centre row.
  static int Drawn(const UiListing& listing, const Shown& item, const Image& img) {
    const auto px = listing.ToPixels(item, img);
    const auto ref = img.At(std::clamp(px.x0, 0, img.width - 1), std::clamp(px.y0, 0, img.height - 1));
    return Count(
        img, [&](Image::Px p) { return std::abs(p.r - ref.r) + std::abs(p.g - ref.g) + std::abs(p.b - ref.b) > 60; },
        px.x0, px.y0, px.x1, px.y1);
  }
};

TEST_P(MenuScreens, OpensFromItsLobbyButtonWithItsTitleAndButtons) {
  const ScreenCase& c = GetParam();
  const fs::path store = ScreensStore();
  ASSERT_EQ(Shots("lobby", store, {kMenuFrame}).exitCode, 0);
  const UiListing lobby = ReadUiListing(ShotFile("lobby", kMenuFrame, ".txt"));
  const Shown* opener = lobby.Button(c.opener);
  ASSERT_NE(opener, nullptr) << c.opener << " is not in the lobby";
  ASSERT_TRUE(opener->interactable && opener->reached) << c.opener;

  const int shot = kMenuFrame + 180;
  ASSERT_EQ(Shots(c.name, store, {shot}, {{kMenuFrame, opener->cx(), opener->cy()}}).exitCode, 0);
  const UiListing screen = ReadUiListing(ShotFile(c.name, shot, ".txt"));
  const Image img = LoadPng(ShotFile(c.name, shot, ".png"));
  ASSERT_EQ(img.width, 540);
  const Shown* title = screen.Text(c.title);
  ASSERT_NE(title, nullptr) << "the title \"" << c.title << "\"";
  EXPECT_GT(InkIn(screen, *title, img), 50) << "the title is drawn";
  for (const char* path : c.buttons) {
    SCOPED_TRACE(path);
    const Shown* button = screen.Button(path);
    ASSERT_NE(button, nullptr) << "listed";
    EXPECT_TRUE(button->interactable && button->reached) << "takes a tap";
    EXPECT_GT(Drawn(screen, *button, img), 100) << "drawn";
    for (const Shown& s : screen.items) {
      if (s.kind != Shown::Kind::Text || s.path.find("Counter/") == std::string::npos) continue;
      const bool overlap = button->x0 < s.x1 && s.x0 < button->x1 && button->y0 < s.y1 && s.y0 < button->y1;
      EXPECT_FALSE(overlap) << "over the counter " << s.path;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Meta, MenuScreens,
    ::testing::Values(
        ScreenCase{"Superpowers", "MainNavBar/Root/Superpowers", "超能力", {"ScreenSuperpowers/BackButton"}},
        ScreenCase{"Abilities", "MainNavBar/Root/Abilities", "能力", {"ScreenAbilities/BackButton"}},
        ScreenCase{"Skins", "MainNavBar/Root/Skins", "皮肤", {"NewScreenSkins/BackButton"}},
        ScreenCase{"Door", "MainNavBar/Root/HeroBase", "实验室", {"LockItem0/Lock", "LockItem2/Lock"}},
        ScreenCase{"Shop", "MainNavBar/Root/Shop", "SHOP", {"ShopScreen/BackButton"}},
        ScreenCase{"Settings", "WidgetSettingsButton/Button", "设置", {"Panel/Restore", "Panel/Back"}},
        ScreenCase{"NoAds",
                   "NoAdsButton/Root/Button",
                   "REMOVE ADS",
                   {"PopupNoAds/Panel/BuyButton", "PopupNoAds/Panel/BackButton"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The laboratory itself, once its door is open: the hero-base button opens the room and its screens.
TEST_F(MenuWindow, TheOpenLaboratoryShowsItsTitleInvestButtonsAndAWayBackClearOfTheTokens) {
  const fs::path store = dir_ / "lab.db";
  Seed(store, {{"COMPLETION", R"({"level":12,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":1})"},
               {"FTUE_STATE", "99"},
               {"FTUE_STAGES", kLessonsDone},
               {"TOKENS", "200"},
               {"LABORATORY_STATUS",
                R"({"_laboratoryOpened":true,"_keysReceived":true,"_itemStatuses":[{"_itemId":0,"level":0,)"
                R"("_tokensInvested":0},{"_itemId":1,"level":0,"_tokensInvested":0},{"_itemId":2,"level":0,)"
                R"("_tokensInvested":0},{"_itemId":3,"level":0,"_tokensInvested":0}]})"}});
  ASSERT_EQ(Shots("lobby", store, {kMenuFrame}).exitCode, 0);
  const UiListing lobby = ReadUiListing(ShotFile("lobby", kMenuFrame, ".txt"));
  const Shown* base = lobby.Button("MainNavBar/Root/HeroBase");
  ASSERT_NE(base, nullptr);
  const int shot = kMenuFrame + 180;
  ASSERT_EQ(Shots("lab", store, {shot}, {{kMenuFrame, base->cx(), base->cy()}}).exitCode, 0);
  const UiListing lab = ReadUiListing(ShotFile("lab", shot, ".txt"));
  const Image img = LoadPng(ShotFile("lab", shot, ".png"));
  const Shown* title = lab.Text("实验室");
  ASSERT_NE(title, nullptr);
  EXPECT_GT(InkIn(lab, *title, img), 50);
  const Shown* back = lab.Button("ScreenLaboratory/Back");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->reached);
  EXPECT_NE(lab.Button("LabUnlockItem_HEARTS/Unlocked"), nullptr) << "an invest button";
  for (const Shown& s : lab.items) {
    if (s.kind != Shown::Kind::Text || s.path.find("TokensCounter/") == std::string::npos) continue;
    EXPECT_FALSE(back->x0 < s.x1 && s.x0 < back->x1 && back->y0 < s.y1 && s.y0 < back->y1) << "back over the tokens";
  }
}

}  // namespace
