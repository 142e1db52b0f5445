#pragma once
// SDL_ttf text for the canvas renderer: one font file opened at each pixel size in use, measuring for the engine's
// layout, and white renderings of glyph runs that draws tint through vertex colours.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math/math.hpp"

namespace engine {
class Text;
}

namespace zolt::desktop {

class TextRenderer {
 public:
  // Throws std::runtime_error naming the file when the font cannot be opened.
  TextRenderer(SDL_Renderer* renderer, const std::filesystem::path& fontFile, size_t maxRuns = 512);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Width in the units of fontSize: measured at a large size and scaled, so it does not depend on the window.
  float Measure(std::string_view utf8, float fontSize, bool bold, bool italic);

  struct Run {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };
  // The run in white at a pixel size; null for empty text or when SDL_ttf fails (logged once per font size).
  const Run* Render(std::string_view utf8, int pixelSize, bool bold, bool italic);
  size_t cachedRuns() const { return runs_.size(); }
  size_t maxRuns() const { return maxRuns_; }

  // Maps a point of the text's local rect space to target pixels.
  using ToPixels = std::function<SDL_FPoint(engine::Vec2)>;
  // Draws the text at its resolved size, broken into lines as the engine measures it.
  void Draw(const engine::Text& text, const ToPixels& toPixels);

 private:
  TTF_Font* FontAt(int pixelSize);

  SDL_Renderer* renderer_;
  std::filesystem::path file_;
  TTF_Font* measureFont_ = nullptr;
  float heightEm_ = 1.2f, ascentEm_ = 1;  // the font's ascender-to-descender height and ascent, per em
  std::unordered_map<int, TTF_Font*> fonts_;
  std::list<int> fontOrder_;  // most recent first
  std::unordered_map<std::string, float> widths_;

  struct Cached {
    Run run;
    std::list<std::string>::iterator order;
  };
  size_t maxRuns_;
  std::list<std::string> runOrder_;  // most recent first
  std::unordered_map<std::string, Cached> runs_;
};

}  // namespace zolt::desktop
