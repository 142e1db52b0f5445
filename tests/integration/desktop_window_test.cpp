// The real `zolt` window on an X server of the test's own (Xvfb): a level played with a scripted click, its
// screenshots read back pixel by pixel, the debug panel, and a window closed during a level.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

namespace fs = std::filesystem;
using headlessrun::ReadFile;
using headlessrun::RunResult;

// An X server on a free display, gone with the object.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  struct Px {
    int r, g, b;
  };
  Px At(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Image LoadPng(const fs::path& file) {
  Image img;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &img.width, &img.height, &channels, 3);
  if (!data) return img;
  img.rgb.assign(data, data + size_t(img.width) * size_t(img.height) * 3);
  stbi_image_free(data);
  return img;
}

// Hue (degrees), saturation and value of a pixel: shading and the locations' fog change value and saturation, and
// the hue far less.
struct Hsv {
  double h, s, v;
};
Hsv ToHsv(Image::Px p) {
  const double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  double h = 0;
  if (d > 0) {
    if (hi == r)
      h = 60 * std::fmod((g - b) / d + 6, 6.0);
    else if (hi == g)
      h = 60 * ((b - r) / d + 2);
    else
      h = 60 * ((r - g) / d + 4);
  }
  return {h, hi > 0 ? d / hi : 0, hi};
}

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

template <class Is>
int Count(const Image& img, Is is, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) n += is(img.At(x, y)) ? 1 : 0;
  return n;
}

class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.Display().size()) GTEST_SKIP() << "Xvfb did not start";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("zolt_window_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  // zolt in the test's display, software drawn; X11 leaves reports at exit that are not the game's.
  RunResult Zolt(const std::string& name, std::vector<std::string> args) {
    std::vector<std::string> all{"DISPLAY=" + xvfb_.Display(),  "SDL_VIDEODRIVER=x11",
                                 "SDL_RENDER_DRIVER=software",  "XDG_DATA_HOME=" + (dir_ / "data").string(),
                                 "ASAN_OPTIONS=detect_leaks=0", ZOLT};
    all.insert(all.end(), args.begin(), args.end());
    return headlessrun::Run("env", all, ZOLT_SOURCE_DIR, dir_ / name, 240);
  }

  Xvfb xvfb_;
  fs::path dir_;
};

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

bool Ink(Image::Px p) { return std::min({p.r, p.g, p.b}) >= 235; }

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
