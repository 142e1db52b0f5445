/*
 * Keeps an SDL target texture per render texture. Get makes it on demand and marks it used;
 * Collect frees the unmarked entries and clears the other marks, so a pointer from Get should not
 * be kept across Collect.
 */
#include "render/render_targets.hpp"

#include "engine/log/log.hpp"
#include "engine/render/texture.hpp"

namespace zolt::desktop {

RenderTargets::~RenderTargets() {
  for (auto& [id, e] : entries_) {
    if (e.texture) SDL_DestroyTexture(e.texture);
  }
}

SDL_Texture* RenderTargets::Get(const engine::RenderTexture* texture) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
  Entry& e = entries_[texture->GetInstanceID()];
  e.used = true;
  // SDL textures cannot be resized, so a new size means a new texture, and the old pixels are
  // lost.
  if (e.texture && (e.width != texture->width() || e.height != texture->height())) {
    SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
    e.failed = false;
  }
  // A refusal is remembered, so it is neither retried nor logged again while the entry lives.
  if (!e.texture && !e.failed) {
    e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, texture->width(),
                                  texture->height());
    e.width = texture->width();
    e.height = texture->height();
    if (!e.texture) {
      e.failed = true;
      engine::Log::Error("desktop: no render target " + std::to_string(e.width) + "x" + std::to_string(e.height) +
                         " for " + texture->Name() + ": " + SDL_GetError());
    } else {
      SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
  }
  return e.texture;
}

void RenderTargets::Collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.used) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace zolt::desktop
