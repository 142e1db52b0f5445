#pragma once
// The schematic picture of the 3D world: every camera by depth, cameras with a target texture into it and the others
// into the letterboxed reference screen. Meshes are their bounds as shaded boxes, capsules or spheres, sprites
// coloured rectangles, particles dots, trails polylines; far things first.
//
// A renderer's colour: `_Color` (property block, else material, else global; white when none holds one) times its
// tint (a sprite's colour), alpha times 1 - `_DissolveValue`, times the global shade `_GlobalShadeValueR/G/B`
// (1 while unset), then linear fog by distance from the camera.
#include <SDL.h>

#include "engine/math/math.hpp"
#include "render/letterbox.hpp"

namespace engine {
class Camera;
class Renderer;
}  // namespace engine

namespace zolt::desktop {

class RenderTargets;

// The colour a renderer is drawn with, before fog.
engine::Color DrawnColor(const engine::Renderer& renderer, engine::Color tint = engine::Color::White());
// The colour after linear (or other) fog at a distance from the camera, when fog is on.
engine::Color Fogged(engine::Color color, float distance);

class WorldRenderer {
 public:
  WorldRenderer(SDL_Renderer* renderer, RenderTargets& targets) : renderer_(renderer), targets_(targets) {}

  void Draw(const Letterbox& box);

 private:
  struct View;
  void DrawCamera(const engine::Camera& camera, const View& view);

  SDL_Renderer* renderer_;
  RenderTargets& targets_;
};

}  // namespace zolt::desktop
