#pragma once
// The real `zolt` window on an X server of the test's own (Xvfb): runs it with a script, reads its screenshots back
// pixel by pixel and its UI listings (the script step "ui FILE") line by line.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "headless_run.hpp"

namespace windowtest {

namespace fs = std::filesystem;
using headlessrun::RunResult;

// An X server on a free display, gone with the object.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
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
// An empty image when the file does not load.
Image LoadPng(const fs::path& file);

// Hue (degrees), saturation and value of a pixel: shading and the locations' fog change value and saturation, and
// the hue far less.
struct Hsv {
  double h, s, v;
};
Hsv ToHsv(Image::Px p);

template <class Is>
int Count(const Image& img, Is is, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) n += is(img.At(x, y)) ? 1 : 0;
  return n;
}
// White text ink.
inline bool Ink(Image::Px p) { return std::min({p.r, p.g, p.b}) >= 235; }

// One line of a UI listing: a text or a button with its rectangle in screen points (origin bottom left).
struct Shown {
  enum class Kind { Text, Button } kind = Kind::Text;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool interactable = false, reached = false;  // buttons only
  std::string path, text;
  float cx() const { return (x0 + x1) / 2; }
  float cy() const { return (y0 + y1) / 2; }
};
struct UiListing {
  float screenWidth = 0, screenHeight = 0;
  std::vector<Shown> items;
  // The first text whose string is text, and the first button whose path ends with pathEnd.
  const Shown* Text(const std::string& text) const;
  const Shown* Button(const std::string& pathEnd) const;
  // The rectangle of a listed item in the pixels of a screenshot of the given size (top left origin).
  struct Pixels {
    int x0, y0, x1, y1;
  };
  Pixels ToPixels(const Shown& s, const Image& img) const;
};
// Fails the test (and answers an empty listing) when the file is missing or a line is malformed.
UiListing ReadUiListing(const fs::path& file);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  fs::path Write(const std::string& name, const std::string& text);
  // Saved values in the store file, written as the game writes them ({"m_Value": value}).
  void Seed(const fs::path& store, const std::vector<std::pair<std::string, std::string>>& values);
  // Runs zolt past the consent gate on the store until the last listed frame, taking a UI listing and a screenshot at
  // each listed frame (and clicking where asked); the files are <name>_<frame>.txt/.png in the test's folder.
  struct Click {
    int frame;
    float x, y;
  };
  RunResult Shots(const std::string& name, const fs::path& store, const std::vector<int>& frames,
                  const std::vector<Click>& clicks = {});
  fs::path ShotFile(const std::string& name, int frame, const char* ext) const;
  // zolt in the test's display, software drawn; X11 leaves reports at exit that are not the game's.
  RunResult Zolt(const std::string& name, std::vector<std::string> args);

  Xvfb xvfb_;
  fs::path dir_;
};

}  // namespace windowtest
