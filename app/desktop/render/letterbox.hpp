#pragma once
// Where the reference screen (1080x1920) sits in the window: scaled to fit, centred, bars on the other axis.
// The engine's screen points have a bottom-left origin; SDL's window pixels a top-left one.
#include <SDL.h>

namespace zolt::desktop {

struct Letterbox {
  int windowWidth = 0;
  int windowHeight = 0;
  int referenceWidth = 1080;
  int referenceHeight = 1920;
  float scale = 1;   // window pixels per reference pixel
  SDL_FRect area{};  // the reference screen in window pixels

  static Letterbox Fit(int windowWidth, int windowHeight, int referenceWidth = 1080, int referenceHeight = 1920);
  // A reference screen point (bottom-left origin) in window pixels.
  SDL_FPoint ToWindow(float screenX, float screenY) const;
  // A window pixel as a reference screen point; false when it falls on a bar.
  bool ToScreen(float windowX, float windowY, float& screenX, float& screenY) const;
};

}  // namespace zolt::desktop
