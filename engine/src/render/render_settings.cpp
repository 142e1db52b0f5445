/*
 * Holds the global fog and ambient light settings and computes how much of a colour survives fog
 * at a distance. A boot hook puts the defaults back, so nothing carries over from an earlier
 * engine in the same process, and then applies the "render" object of the project file. Bad
 * settings are logged rather than thrown.
 */
#include "engine/render/render_settings.hpp"

#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/log/log.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

// ResetForBoot repeats these defaults, so a changed default has to be changed there as well.
bool RenderSettings::fog = false;
FogMode RenderSettings::fogMode = FogMode::ExponentialSquared;
Color RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1};
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 0;
float RenderSettings::fogEndDistance = 300;
Color RenderSettings::ambientLight{0.2f, 0.2f, 0.2f, 1};

// 1 means no fog and 0 means fully fogged. Linear fog from 0 to 300 gives 0.75 at distance 75.
float RenderSettings::FogFactor(float d) {
  if (!fog) return 1;
  switch (fogMode) {
    case FogMode::Linear: {
      float span = fogEndDistance - fogStartDistance;
      // With start and end equal, fog becomes a hard step and the division by zero is avoided.
      if (span == 0) return d < fogStartDistance ? 1.0f : 0.0f;
      return math::Clamp01((fogEndDistance - d) / span);
    }
    case FogMode::Exponential:
      return math::Clamp01(std::exp(-fogDensity * d));
    case FogMode::ExponentialSquared: {
      // Density 0.01 at distance 100 makes k = 1 and the factor about 0.37; squaring k keeps
      // nearby things clearer than the plain exponential does.
      float k = fogDensity * d;
      return math::Clamp01(std::exp(-k * k));
    }
  }
  return 1;
}

void RenderSettings::ResetForBoot() {
  fog = false;
  fogMode = FogMode::ExponentialSquared;
  fogColor = Color(0.5f, 0.5f, 0.5f, 1);
  fogDensity = 0.01f;
  fogStartDistance = 0;
  fogEndDistance = 300;
  ambientLight = Color(0.2f, 0.2f, 0.2f, 1);
  Engine* e = Engine::CurrentOrNull();
  // Without an engine there is no project file to read, and the defaults stand.
  if (!e) return;
  const json& raw = e->Project().raw;
  auto it = raw.find("render");
  if (it == raw.end() || !it->is_object()) return;
  // a boot hook runs inside the engine's constructor, which must not fail over a bad setting
  ReadContext ctx;
  ctx.file = "assets/project.json";
  ctx.path = "render";
  // The first field that throws ends the reading: fields before it keep their new values and those
  // after it keep the defaults.
  try {
    ReadField(*it, "fog", fog, ctx);
    ReadField(*it, "fogMode", fogMode, ctx);
    ReadField(*it, "fogColor", fogColor, ctx);
    ReadField(*it, "fogDensity", fogDensity, ctx);
    ReadField(*it, "fogStartDistance", fogStartDistance, ctx);
    ReadField(*it, "fogEndDistance", fogEndDistance, ctx);
    ReadField(*it, "ambientLight", ambientLight, ctx);
  } catch (const std::exception& ex) {
    Log::Error(std::string("assets/project.json: render: ") + ex.what());
  }
  // Stands outside the try block so that it also runs after a failed read, since fogMode may have
  // been read before another field threw.
  int mode = static_cast<int>(fogMode);
  if (mode < 1 || mode > 3) {
    Log::Error("assets/project.json: render.fogMode must be 1 (linear), 2 or 3; using 3");
    fogMode = FogMode::ExponentialSquared;
  }
}

ENGINE_ON_BOOT(&RenderSettings::ResetForBoot);

}  // namespace engine
