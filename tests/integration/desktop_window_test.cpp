// The real `zolt` window on an X server of the test's own (Xvfb): a level played with a scripted click, its
// screenshots read back pixel by pixel, the debug panel, and a window closed during a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/prefs.hpp"
#include "headless_run.hpp"
#include "window_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using headlessrun::ReadFile;
using headlessrun::RunResult;
using windowtest::Count;
using windowtest::Hsv;
using windowtest::Image;
using windowtest::Ink;
using windowtest::LoadPng;
using windowtest::ToHsv;

// The hero's sky blue (authored 0.1, 0.6, 1).
bool HeroBlue(Image::Px p) {
  const Hsv c = ToHsv(p);
  return c.h >= 195 && c.h <= 213 && c.s >= 0.62 && c.v >= 0.62;
}
// The enemies' brick red, pink and purple; nothing of the first location's ground, walls or hero comes near.
bool EnemyColour(Image::Px p) {
  const Hsv c = ToHsv(p);
  return c.s >= 0.3 && c.v >= 0.3 && (c.h <= 20 || c.h >= 240);
}
// Light grey to white: the hero's facing mark, shaded by its faces.
bool MarkWhite(Image::Px p) {
  const Hsv c = ToHsv(p);
  return c.s <= 0.08 && c.v >= 0.68;
}

// The hero's body in the middle of the playfield, in window pixels; the HUD's white buttons and texts sit outside
// its rows, so the facing mark is looked for only there.
struct HeroBox {
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  bool Found() const { return left < right && top < bottom; }
};
HeroBox FindHero(const Image& img) {
  HeroBox b;
  for (int y = 0; y < img.height; ++y)
    for (int x = 180; x < std::min(360, img.width); ++x)
      if (HeroBlue(img.At(x, y))) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

class DesktopWindow : public windowtest::WindowTest {};

// Past the consent gate (--scene Loading), the fresh store starts the first level after the loading screen (about 300
// frames at 60 a second, fewer when frames run slow); its tutorial then waits for a press on the right.
constexpr int kClickFrame = 450;
constexpr int kShotFrame = 500;

TEST_F(DesktopWindow, ALevelIsDrawnAndAClickOnTheRightTurnsTheHeroToPunchThatWay) {
  const fs::path script =
      Write("run.txt", "# the right half of the screen\n" + std::to_string(kClickFrame) + " click 810 960\n" +
                           std::to_string(kShotFrame) + " screenshot " + (dir_ / "level.png").string() + "\n");
  const fs::path store = dir_ / "store.db";
  const RunResult r =
      Zolt("level", {"--scene", "Loading", "--frames", std::to_string(kShotFrame), "--prefs", store.string(),
                     "--script", script.string(), "--log", (dir_ / "level.log").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string log = ReadFile(dir_ / "level.log");
  ASSERT_NE(log.find("composition GAME_HUD_MAIN"), std::string::npos) << "no level ran:\n" << log;

  const Image img = LoadPng(dir_ / "level.png");
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  // The camera keeps the hero in the middle of the playfield, enemies come from the sides.
  const int heroPixels = Count(img, HeroBlue, 180, 0, 360, 960);
  EXPECT_GT(heroPixels, 5000) << "the hero's body in the middle";
  EXPECT_LT(Count(img, HeroBlue, 0, 0, 150, 960) + Count(img, HeroBlue, 390, 0, 540, 960), heroPixels / 20)
      << "and only there";
  const int enemyPixels = Count(img, EnemyColour, 0, 0, 540, 960);
  EXPECT_GT(enemyPixels, 2000) << "the enemies of the first wave";
  EXPECT_EQ(Count(img, EnemyColour, 240, 0, 300, 960), 0) << "no enemy where the hero stands";

  // The hero faced the camera until the press; it turned right to strike, its facing mark on that side.
  const HeroBox hero = FindHero(img);
  ASSERT_TRUE(hero.Found());
  EXPECT_GT(Count(img, MarkWhite, hero.right, hero.top, hero.right + 80, hero.bottom), 200)
      << "the mark right of the hero";
  EXPECT_EQ(Count(img, MarkWhite, hero.left - 80, hero.top, hero.left, hero.bottom), 0) << "and none left of it";
}

// The location's name shows in Chinese over the playfield as the level begins, then the HUD's wave label. Frames
// are paced on the OS clock, so the name's frame moves with the machine's speed (about frame 300 at full speed, far
// earlier in a slow sanitized build): shots are taken all along, closer together than the name stays up.
constexpr int kNameFirst = 30;
constexpr int kNameStep = 10;
TEST_F(DesktopWindow, TheHudsTextsAreDrawnOverThePlayfieldTheLocationsChineseNameAsGlyphs) {
  std::string lines;
  for (int f = kNameFirst; f < kShotFrame; f += kNameStep)
    lines += std::to_string(f) + " screenshot " + (dir_ / (std::to_string(f) + ".png")).string() + "\n";
  lines += std::to_string(kShotFrame) + " screenshot " + (dir_ / "hud.png").string() + "\n";
  const fs::path script = Write("texts.txt", lines);
  const RunResult r = Zolt("texts", {"--scene", "Loading", "--frames", std::to_string(kShotFrame), "--prefs",
                                     (dir_ / "s.db").string(), "--script", script.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // The name: four glyphs in a row of white ink above the hero. Boxes drawn for glyphs the font lacks would all be
  // alike; real glyphs differ from each other.
  bool nameSeen = false;
  for (int f = kNameFirst; f < kShotFrame && !nameSeen; f += kNameStep) {
    const Image img = LoadPng(dir_ / (std::to_string(f) + ".png"));
    ASSERT_EQ(img.width, 540);
    int left = img.width, right = -1, top = img.height, bottom = -1;
    for (int y = 200; y < 420; ++y)
      for (int x = 60; x < 480; ++x)
        if (Ink(img.At(x, y)))
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    if (right - left < 100 || bottom - top < 20) continue;
    const int cell = (right - left + 1) / 4;
    std::vector<std::vector<bool>> glyphs(4);
    for (int g = 0; g < 4; ++g)
      for (int y = top; y <= bottom; ++y)
        for (int x = left + g * cell; x < left + (g + 1) * cell; ++x) glyphs[g].push_back(Ink(img.At(x, y)));
    int alike = 0;
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) {
        size_t same = 0;
        for (size_t i = 0; i < glyphs[a].size(); ++i) same += glyphs[a][i] == glyphs[b][i] ? 1 : 0;
        alike += same * 10 > glyphs[a].size() * 9 ? 1 : 0;
      }
    EXPECT_EQ(alike, 0) << "frame " << f << ": the name's glyphs look alike (boxes?)";
    nameSeen = true;
  }
  EXPECT_TRUE(nameSeen) << "the location's name never showed";

  // The wave label under the top buttons.
  const Image hud = LoadPng(dir_ / "hud.png");
  ASSERT_EQ(hud.width, 540);
  EXPECT_GT(Count(hud, Ink, 200, 84, 340, 112), 150) << "\"Wave 1/2\" drawn";
}

TEST_F(DesktopWindow, WithoutAPressTheHeroStillFacesTheCamera) {
  const RunResult r = Zolt("idle", {"--scene", "Loading", "--frames", std::to_string(kShotFrame), "--prefs",
                                    (dir_ / "s.db").string(), "--screenshot", (dir_ / "idle.png").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Image img = LoadPng(dir_ / "idle.png");
  ASSERT_EQ(img.width, 540);
  EXPECT_GT(Count(img, HeroBlue, 180, 0, 360, 960), 5000);
  const HeroBox hero = FindHero(img);
  ASSERT_TRUE(hero.Found());
  EXPECT_EQ(Count(img, MarkWhite, 0, hero.top, 540, hero.bottom), 0) << "the mark is behind the body";
}

TEST_F(DesktopWindow, F1OpensTheDebugPanelOverTheFrame) {
  const fs::path script =
      Write("panel.txt", "399 screenshot " + (dir_ / "before.png").string() + "\n400 key F1\n410 screenshot " +
                             (dir_ / "panel.png").string() + "\n420 key F1\n430 screenshot " +
                             (dir_ / "after.png").string() + "\n431 close\n");
  const RunResult r =
      Zolt("panel", {"--scene", "Loading", "--prefs", (dir_ / "s.db").string(), "--script", script.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The panel: a dark window with a blue title bar in the top left, over the level's playfield.
  auto panelPixels = [](const Image& img) {
    int dark = 0;
    for (int y = 40; y < 300; ++y)
      for (int x = 20; x < 400; ++x) {
        const Image::Px p = img.At(x, y);
        dark += std::max({p.r, p.g, p.b}) < 40 ? 1 : 0;
      }
    return dark;
  };
  const Image before = LoadPng(dir_ / "before.png"), panel = LoadPng(dir_ / "panel.png"),
              after = LoadPng(dir_ / "after.png");
  ASSERT_EQ(panel.width, 540);
  ASSERT_EQ(before.width, 540);
  ASSERT_EQ(after.width, 540);
  // Dark for the most part: the rows of the game's options take the rest.
  EXPECT_GT(panelPixels(panel), 380 * 260 * 5 / 10);
  EXPECT_LT(panelPixels(before), 1000);
  EXPECT_LT(panelPixels(after), 1000) << "F1 again closes it";
  const Image::Px title = panel.At(60, 17);
  EXPECT_GT(title.b, title.r + 40) << "the title bar";
}

TEST_F(DesktopWindow, ClosingTheWindowDuringALevelLeavesAStoreTheNextStartLoads) {
  const fs::path store = dir_ / "store.db";
  const fs::path script =
      Write("close.txt", std::to_string(kClickFrame) + " click 810 960\n" + std::to_string(kShotFrame) + " close\n");
  const RunResult first = Zolt("first", {"--scene", "Loading", "--prefs", store.string(), "--script", script.string(),
                                         "--log", (dir_ / "first.log").string()});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_NE(ReadFile(dir_ / "first.log").find("composition GAME_HUD_MAIN"), std::string::npos) << "in a level";
  std::error_code ec;
  EXPECT_FALSE(fs::exists(store.string() + "-wal", ec) && fs::file_size(store.string() + "-wal", ec) > 0)
      << "the store was closed: its log is folded in";

  auto snapshot = [&store] {
    std::map<std::string, std::string> values;
    auto prefs = engine::OpenSqlitePrefs(store.string());
    for (const std::string& key : prefs->Keys()) values[key] = prefs->GetString(key).value_or("?");
    return values;
  };
  const auto saved = snapshot();
  ASSERT_TRUE(saved.count("levelStartTimestamp")) << "the level's start was saved";

  const RunResult second = Zolt("second", {"--scene", "Loading", "--frames", "120", "--prefs", store.string(), "--log",
                                           (dir_ / "second.log").string()});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const auto loaded = snapshot();
  for (const auto& [key, value] : saved) {
    ASSERT_TRUE(loaded.count(key)) << key << " is gone";
    if (key == "POINT") continue;
    EXPECT_EQ(loaded.at(key), value) << key;
  }
  // The start counter went on from the saved count: the store was read, not begun again.
  auto count = [](const std::string& text) { return std::stoi(text.substr(text.find(':') + 1)); };
  EXPECT_EQ(count(loaded.at("POINT")), count(saved.at("POINT")) + 1);
}

TEST_F(DesktopWindow, BadArgumentsExitWithTwoAndTheUsage) {
  const RunResult r = Zolt("bad", {"--size", "wide"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--size needs WIDTHxHEIGHT, got 'wide'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("usage: zolt"), std::string::npos);
  const fs::path script = Write("bad.txt", "5 click here\n");
  const RunResult s = Zolt("badscript", {"--script", script.string(), "--prefs", ":memory:"});
  EXPECT_EQ(s.exitCode, 2);
  EXPECT_NE(s.err.find("bad.txt:1: 'click' takes X Y"), std::string::npos) << s.err;
}

}  // namespace

// From a store past the tutorial, the lobby's skins button opens the skins screen: its title, back button and the
// coin skin's yellow price button are drawn.
TEST_F(DesktopWindow, TheSkinsButtonOpensTheSkinsScreenWithItsTitleAndButtons) {
  const fs::path store = dir_ / "skins.db";
  {
    auto prefs = engine::OpenSqlitePrefs(store.string());
    prefs->SetString("COMPLETION", R"({"m_Value":{"level":8,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":1}})");
    prefs->SetString("FTUE_STATE", R"({"m_Value":99})");
    prefs->SetString("FTUE_STAGES",
                     R"({"m_Value":{"firstTutorial":true,"talentsUpgrade":true,"laboratoryButton":true}})");
    prefs->SetString("COINS", R"({"m_Value":5000})");
    prefs->Flush();
  }
  const fs::path script =
      Write("skins.txt", "# the skins button, on the left\n" + std::to_string(kClickFrame) + " click 130 1120\n" +
                             std::to_string(kShotFrame) + " screenshot " + (dir_ / "skins.png").string() + "\n");
  const RunResult r =
      Zolt("skins", {"--scene", "Loading", "--frames", std::to_string(kShotFrame), "--prefs", store.string(),
                     "--script", script.string(), "--log", (dir_ / "skins.log").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string log = ReadFile(dir_ / "skins.log");
  ASSERT_NE(log.find("composition META_SKINS"), std::string::npos) << "the skins screen never opened:\n" << log;

  const Image img = LoadPng(dir_ / "skins.png");
  ASSERT_EQ(img.width, 540);
  EXPECT_GT(Count(img, Ink, 120, 15, 420, 65), 100) << "the title \"皮肤\"";
  auto backGrey = [](Image::Px p) { return std::abs(p.r - 77) < 20 && std::abs(p.g - 77) < 20 && p.b > p.r + 10; };
  EXPECT_GT(Count(img, backGrey, 440, 15, 530, 65), 1500) << "the back button";
  auto priceYellow = [](Image::Px p) { return p.r > 220 && p.g > 160 && p.g < 220 && p.b < 80; };
  EXPECT_GT(Count(img, priceYellow, 360, 690, 525, 735), 2000) << "the coin skin's price button";
}
