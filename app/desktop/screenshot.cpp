/*
 * Reads the renderer's output back as RGBA bytes, makes it opaque and writes it as a PNG, throwing
 * at the first step that fails.
 */
#include "screenshot.hpp"

#include <stb/stb_image_write.h>

#include <stdexcept>
#include <vector>

namespace zolt::desktop {

void WriteScreenshot(SDL_Renderer* renderer, const std::string& file) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
    throw std::runtime_error("screenshot " + file + ": the window has no size (" + SDL_GetError() + ")");
  std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
  // The null rectangle asks for the whole viewport. Rows are packed without padding, so w * 4
  // bytes is the stride here and for the PNG writer.
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0)
    throw std::runtime_error("screenshot " + file + ": cannot read the frame (" + SDL_GetError() + ")");
  // The window is opaque whatever the renderer kept in its alpha channel.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  if (!stbi_write_png(file.c_str(), w, h, 4, pixels.data(), w * 4))
    throw std::runtime_error("screenshot " + file + ": cannot write the file");
}

}  // namespace zolt::desktop
