#pragma once
// The frame drawn so far (before it is presented) as a PNG file.
#include <SDL.h>

#include <string>

namespace zolt::desktop {

// Throws std::runtime_error naming the file when the pixels cannot be read or written.
void WriteScreenshot(SDL_Renderer* renderer, const std::string& file);

}  // namespace zolt::desktop
