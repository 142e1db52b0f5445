#include "window_fixture.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/prefs/prefs.hpp"

namespace windowtest {

Xvfb::Xvfb() {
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

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

Image LoadPng(const fs::path& file) {
  Image img;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &img.width, &img.height, &channels, 3);
  if (!data) return img;
  img.rgb.assign(data, data + size_t(img.width) * size_t(img.height) * 3);
  stbi_image_free(data);
  return img;
}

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

const Shown* UiListing::Text(const std::string& text) const {
  for (const Shown& s : items)
    if (s.kind == Shown::Kind::Text && s.text == text) return &s;
  return nullptr;
}

const Shown* UiListing::Button(const std::string& pathEnd) const {
  for (const Shown& s : items)
    if (s.kind == Shown::Kind::Button && s.path.size() >= pathEnd.size() &&
        s.path.compare(s.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
      return &s;
  return nullptr;
}

UiListing::Pixels UiListing::ToPixels(const Shown& s, const Image& img) const {
  const float kx = screenWidth > 0 ? img.width / screenWidth : 0;
  const float ky = screenHeight > 0 ? img.height / screenHeight : 0;
  return {static_cast<int>(std::floor(s.x0 * kx)), static_cast<int>(std::floor(img.height - s.y1 * ky)),
          static_cast<int>(std::ceil(s.x1 * kx)), static_cast<int>(std::ceil(img.height - s.y0 * ky))};
}

UiListing ReadUiListing(const fs::path& file) {
  UiListing listing;
  std::ifstream in(file);
  if (!in) {
    ADD_FAILURE() << "no UI listing at " << file;
    return listing;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // A text's string follows a tab, so that it may hold spaces.
    const size_t tab = line.find('\t');
    std::istringstream words(line.substr(0, tab));
    std::string kind;
    words >> kind;
    if (kind == "screen") {
      words >> listing.screenWidth >> listing.screenHeight;
      continue;
    }
    Shown s;
    words >> s.x0 >> s.y0 >> s.x1 >> s.y1;
    if (kind == "text" && tab != std::string::npos) {
      s.kind = Shown::Kind::Text;
      s.text = line.substr(tab + 1);
    } else if (kind == "button") {
      s.kind = Shown::Kind::Button;
      int interactable = 0, reached = 0;
      words >> interactable >> reached;
      s.interactable = interactable != 0;
      s.reached = reached != 0;
    } else {
      ADD_FAILURE() << file << ":" << n << ": unknown line '" << line << "'";
      continue;
    }
    std::getline(words >> std::ws, s.path);
    if (words.fail() || s.path.empty()) {
      ADD_FAILURE() << file << ":" << n << ": malformed '" << line << "'";
      continue;
    }
    listing.items.push_back(std::move(s));
  }
  return listing;
}

void WindowTest::SetUp() {
  if (!xvfb_.Display().size()) GTEST_SKIP() << "Xvfb did not start";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir_ = fs::temp_directory_path() / ("zolt_window_" + std::string(info->name()) + "_" + std::to_string(getpid()));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

void WindowTest::TearDown() {
  if (!dir_.empty()) fs::remove_all(dir_);
}

fs::path WindowTest::Write(const std::string& name, const std::string& text) {
  std::ofstream(dir_ / name) << text;
  return dir_ / name;
}

void WindowTest::Seed(const fs::path& store, const std::vector<std::pair<std::string, std::string>>& values) {
  auto prefs = engine::OpenSqlitePrefs(store.string());
  for (const auto& [k, v] : values) prefs->SetString(k, "{\"m_Value\":" + v + "}");
}

fs::path WindowTest::ShotFile(const std::string& name, int frame, const char* ext) const {
  return dir_ / (name + "_" + std::to_string(frame) + ext);
}

RunResult WindowTest::Shots(const std::string& name, const fs::path& store, const std::vector<int>& frames,
                            const std::vector<Click>& clicks) {
  std::string script;
  for (const Click& c : clicks)
    script += std::to_string(c.frame) + " click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
  int last = 1;
  for (int f : frames) {
    script += std::to_string(f) + " ui " + ShotFile(name, f, ".txt").string() + "\n";
    script += std::to_string(f) + " screenshot " + ShotFile(name, f, ".png").string() + "\n";
    last = std::max(last, f);
  }
  const fs::path file = Write(name + ".script", script);
  // Past the consent gate, which has checks of its own.
  return Zolt(name, {"--scene", "Loading", "--frames", std::to_string(last), "--prefs", store.string(), "--script",
                     file.string(), "--log", (dir_ / (name + ".log")).string()});
}

RunResult WindowTest::Zolt(const std::string& name, std::vector<std::string> args) {
  std::vector<std::string> all{"DISPLAY=" + xvfb_.Display(),  "SDL_VIDEODRIVER=x11",
                               "SDL_RENDER_DRIVER=software",  "XDG_DATA_HOME=" + (dir_ / "data").string(),
                               "ASAN_OPTIONS=detect_leaks=0", ZOLT};
  all.insert(all.end(), args.begin(), args.end());
  return headlessrun::Run("env", all, ZOLT_SOURCE_DIR, dir_ / name, 240);
}

}  // namespace windowtest
