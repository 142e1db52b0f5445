/*
 * Fits the reference screen into a window with one scale for both axes, then converts points both
 * ways, flipping y between the bottom-left and top-left origins.
 */
#include "render/letterbox.hpp"

#include <algorithm>

namespace zolt::desktop {

Letterbox Letterbox::Fit(int windowWidth, int windowHeight, int referenceWidth, int referenceHeight) {
  Letterbox b;
  b.windowWidth = windowWidth;
  b.windowHeight = windowHeight;
  // Sizes are raised to at least 1 so that the scale stays above zero and ToScreen can divide by
  // it.
  b.referenceWidth = referenceWidth > 0 ? referenceWidth : 1;
  b.referenceHeight = referenceHeight > 0 ? referenceHeight : 1;
  float sx = float(std::max(windowWidth, 1)) / float(b.referenceWidth);
  float sy = float(std::max(windowHeight, 1)) / float(b.referenceHeight);
  // A 1080x1080 window gives 1 and 0.5625; the smaller wins, leaving an area 607.5 wide with bars
  // of 236.25.
  b.scale = std::min(sx, sy);
  b.area.w = b.scale * float(b.referenceWidth);
  b.area.h = b.scale * float(b.referenceHeight);
  b.area.x = (float(windowWidth) - b.area.w) * 0.5f;
  b.area.y = (float(windowHeight) - b.area.h) * 0.5f;
  return b;
}

SDL_FPoint Letterbox::ToWindow(float screenX, float screenY) const {
  return {area.x + screenX * scale, area.y + area.h - screenY * scale};
}

bool Letterbox::ToScreen(float windowX, float windowY, float& screenX, float& screenY) const {
  screenX = (windowX - area.x) / scale;
  screenY = (area.y + area.h - windowY) / scale;
  return screenX >= 0 && screenY >= 0 && screenX <= float(referenceWidth) && screenY <= float(referenceHeight);
}

}  // namespace zolt::desktop
