#pragma once
// Draws the running engine's canvases over the letterboxed reference screen, and measures text with SDL_ttf for the
// engine's layout while the window runs.
#include <SDL.h>

#include <filesystem>
#include <memory>

#include "render/letterbox.hpp"

namespace zolt::desktop {

class RenderTargets;

class CanvasRenderer {
 public:
  // fontFile: a TrueType font with CJK glyphs. Throws std::runtime_error naming the file when it cannot be opened.
  CanvasRenderer(SDL_Renderer* renderer, RenderTargets& targets, const std::filesystem::path& fontFile);
  ~CanvasRenderer();
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  // The Debian CJK font (fonts-wqy-microhei).
  static std::filesystem::path DefaultFontFile();
  // Makes the engine's text metrics come from this renderer's font until it goes.
  void InstallTextMetrics();
  // Every enabled canvas, in canvas order, over the reference screen.
  void Draw(const Letterbox& box);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zolt::desktop
