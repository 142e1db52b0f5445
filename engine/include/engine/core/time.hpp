#pragma once
// The frame clock. Scaled values follow timeScale, whose writes take effect from the next frame's delta.
// Inside the fixed phase deltaTime reads fixedDeltaTime.
#include <cstdint>

namespace engine {

struct Time {
  static float deltaTime;
  static float unscaledDeltaTime;
  static float time;
  static float unscaledTime;
  static float realtimeSinceStartup;
  static float fixedDeltaTime;
  static float fixedTime;
  static float fixedUnscaledTime;
  static float maximumDeltaTime;
  static float timeScale;
  static int frameCount;
  static bool inFixedTimeStep;
  static float smoothDeltaTime;

  // Double-precision clocks behind the float views, used by waits and timers so long runs do not drift.
  static double timeAsDouble;
  static double unscaledTimeAsDouble;
  static double realtimeAsDouble;

  static void ResetForBoot();
};

}  // namespace engine
