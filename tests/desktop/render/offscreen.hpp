#pragma once
// Draws the engine's canvases into an offscreen surface the size of the reference screen and reads its pixels
// back in screen points (bottom-left origin), so tests can say where colour and ink land.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/math/math.hpp"
#include "engine/ui/ui.hpp"
#include "render/canvas_renderer.hpp"
#include "render/render_targets.hpp"

namespace rendertest {

struct Pixel {
  int r = 0, g = 0, b = 0, a = 0;
  bool Near(Pixel o, int tolerance = 8) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
  }
};

// Pixel bounds in screen points: x0, y0 inclusive, x1, y1 exclusive; empty when x1 <= x0.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  float centreX() const { return (x0 + x1) * 0.5f; }
  float centreY() const { return (y0 + y1) * 0.5f; }
};

class Surface {
 public:
  Surface(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  void Clear(Pixel p = {0, 0, 0, 255});
  Pixel At(int x, int y) const;
  // Pixels of the area (all of it by default) for which the test holds.
  int Count(const std::function<bool(Pixel)>& test, Box area = {}) const;
  // The bounds of those pixels.
  Box Bounds(const std::function<bool(Pixel)>& test, Box area = {}) const;
  // Writes a PNG, for looking at a drawing by hand.
  bool SavePng(const std::string& file) const;

 private:
  Box Whole(Box area) const;
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

// Not the background: any channel lifted past the threshold.
inline bool Ink(Pixel p) { return p.r > 60 || p.g > 60 || p.b > 60; }

// A fixture base (EngineFixture or a kit) with the offscreen surface and the renderer drawing into it.
template <class Base>
class Offscreen : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    surface = std::make_unique<Surface>(1080, 1920);
    targets = std::make_unique<zolt::desktop::RenderTargets>(surface->renderer());
    canvases = std::make_unique<zolt::desktop::CanvasRenderer>(surface->renderer(), *targets,
                                                               zolt::desktop::CanvasRenderer::DefaultFontFile());
    // As the window does: layout measures with the font it draws with.
    canvases->InstallTextMetrics();
  }
  void TearDown() override {
    canvases.reset();
    targets.reset();
    surface.reset();
    Base::TearDown();
  }
  // Lays the canvases out and draws them over a black screen.
  void Draw() {
    engine::Canvas::ForceUpdateCanvases();
    surface->Clear();
    canvases->Draw(zolt::desktop::Letterbox::Fit(surface->width(), surface->height()));
  }

  std::unique_ptr<Surface> surface;
  std::unique_ptr<zolt::desktop::RenderTargets> targets;
  std::unique_ptr<zolt::desktop::CanvasRenderer> canvases;
};

}  // namespace rendertest

namespace rendertest {

inline engine::RectTransform& RT(engine::GameObject* go) {
  return static_cast<engine::RectTransform&>(go->transform());
}

// Anchored at the parent's lower-left corner: on a screen-sized overlay canvas it sits in screen pixels.
engine::GameObject* Place(engine::Transform& parent, const std::string& name, engine::Vec2 centre, engine::Vec2 size);
engine::Canvas* RootCanvas(const std::string& name, int sortingOrder = 0);
engine::Image* Solid(engine::Transform& parent, const std::string& name, engine::Vec2 centre, engine::Vec2 size,
                     engine::Color colour);

}  // namespace rendertest
