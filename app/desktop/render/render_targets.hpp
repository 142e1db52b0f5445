#pragma once
// SDL textures standing for the engine's render textures: cameras with a target texture draw into them, raw images
// show them. Keyed by instance id, so a freed render texture whose address is reused never shows stale pixels.
#include <SDL.h>

#include <unordered_map>

namespace engine {
class RenderTexture;
}

namespace zolt::desktop {

class RenderTargets {
 public:
  explicit RenderTargets(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~RenderTargets();
  RenderTargets(const RenderTargets&) = delete;
  RenderTargets& operator=(const RenderTargets&) = delete;

  // The target texture for `texture` at its current size, made or remade on demand; nullptr for null, an empty size,
  // or when SDL refuses (logged once per texture).
  SDL_Texture* Get(const engine::RenderTexture* texture);
  // Frees the textures nobody asked for since the last call; the front end calls it once a frame.
  void Collect();

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool used = false;
    bool failed = false;
  };
  SDL_Renderer* renderer_;
  std::unordered_map<int, Entry> entries_;
};

}  // namespace zolt::desktop
