#pragma once
// Scene-wide rendering state the game sets at run time (a location applies its fog). Reset when an engine starts;
// the project file may give starting values under "render": {"fog": true, "fogMode": 1, "fogColor": [r,g,b,a],
// "fogDensity": 0.01, "fogStartDistance": 0, "fogEndDistance": 300, "ambientLight": [r,g,b,a]}.
#include "engine/math/math.hpp"

namespace engine {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct RenderSettings {
  static bool fog;
  static FogMode fogMode;
  static Color fogColor;
  static float fogDensity;
  static float fogStartDistance;
  static float fogEndDistance;
  static Color ambientLight;

  // How much of a surface's colour survives at distance d from the camera (1 = no fog, 0 = fog colour only).
  static float FogFactor(float distance);
  // Defaults, then the project's "render" section.
  static void ResetForBoot();
};

}  // namespace engine
