/*
 * Gives the drawing tests an SDL software renderer that paints into memory, and reads that memory
 * back with y counted upwards from the bottom. Count and Bounds walk an area through At, so they
 * share its row flip and its answer for points off the surface. Place, RootCanvas and Solid build
 * the small canvases and rects that tests draw on it.
 */
#include "offscreen.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <stdexcept>

namespace rendertest {

Surface::Surface(int width, int height)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)),
      renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {
  // A failed surface leaves the renderer null as well, so this one test covers both.
  if (!renderer_) throw std::runtime_error(std::string("no software renderer: ") + SDL_GetError());
}

Surface::~Surface() {
  // The renderer draws into the surface, so it goes first.
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
}

void Surface::Clear(Pixel p) {
  SDL_SetRenderDrawColor(renderer_, Uint8(p.r), Uint8(p.g), Uint8(p.b), Uint8(p.a));
  SDL_RenderClear(renderer_);
}

Pixel Surface::At(int x, int y) const {
  // Points off the surface read as all zero, which Ink doesn't count.
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
  // Rows are stored top first: at height 1920, y 0 is row 1919. The step is pitch, since a row may
  // be padded.
  const auto* row = static_cast<const Uint8*>(surface_->pixels) + (surface_->h - 1 - y) * surface_->pitch;
  const Uint8* p = row + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

Box Surface::Whole(Box area) const { return area.empty() ? Box{0, 0, surface_->w, surface_->h} : area; }

int Surface::Count(const std::function<bool(Pixel)>& test, Box area) const {
  area = Whole(area);
  int n = 0;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) n += test(At(x, y)) ? 1 : 0;
  return n;
}

Box Surface::Bounds(const std::function<bool(Pixel)>& test, Box area) const {
  area = Whole(area);
  // Starts inside out, so the first hit sets all four sides and no hit leaves a box that is
  // empty().
  Box b{area.x1, area.y1, area.x0, area.y0};
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x)
      if (test(At(x, y))) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
      }
  return b;
}

bool Surface::SavePng(const std::string& file) const {
  // The surface is already top row first, as PNG wants, so no flip is needed.
  return stbi_write_png(file.c_str(), surface_->w, surface_->h, 4, surface_->pixels, surface_->pitch) != 0;
}

}  // namespace rendertest

namespace rendertest {

engine::GameObject* Place(engine::Transform& parent, const std::string& name, engine::Vec2 centre, engine::Vec2 size) {
  engine::GameObject* go = engine::ui::NewObject(name, &parent);
  RT(go).SetAnchors({0, 0}, {0, 0});
  RT(go).SetSizeDelta(size);
  RT(go).SetAnchoredPosition(centre);
  return go;
}

engine::Canvas* RootCanvas(const std::string& name, int sortingOrder) {
  auto* c = engine::ui::NewObject(name)->AddComponent<engine::Canvas>();
  c->sortingOrder = sortingOrder;
  return c;
}

engine::Image* Solid(engine::Transform& parent, const std::string& name, engine::Vec2 centre, engine::Vec2 size,
                     engine::Color colour) {
  auto* image = Place(parent, name, centre, size)->AddComponent<engine::Image>();
  image->color = colour;
  return image;
}

}  // namespace rendertest
