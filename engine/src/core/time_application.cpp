// The Time and Application statics and the application facts the engine sets at construction.
#include <cstdlib>

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine_internal.hpp"

namespace engine {

namespace {
// These values hold until ResetApplicationForBoot replaces them from the engine's config.
RuntimePlatform g_platform = RuntimePlatform::LinuxPlayer;
bool g_debugBuild = true;
NetworkReachability g_reachability = NetworkReachability::NotReachable;
}  // namespace

float Time::deltaTime = 0, Time::unscaledDeltaTime = 0, Time::time = 0, Time::unscaledTime = 0,
      Time::realtimeSinceStartup = 0, Time::fixedDeltaTime = 0.02f, Time::fixedTime = 0, Time::fixedUnscaledTime = 0,
      Time::maximumDeltaTime = 1.0f / 3.0f, Time::timeScale = 1, Time::smoothDeltaTime = 0;
int Time::frameCount = 0;
bool Time::inFixedTimeStep = false;
double Time::timeAsDouble = 0, Time::unscaledTimeAsDouble = 0, Time::realtimeAsDouble = 0;

// Puts the statics back to the values they are defined with, so a second engine in the same
// process does not inherit the clock of the first. Change a default in both places. The fixed step
// of 0.02 s means 50 steps per second of game time.
void Time::ResetForBoot() {
  deltaTime = unscaledDeltaTime = time = unscaledTime = realtimeSinceStartup = fixedTime = fixedUnscaledTime = 0;
  smoothDeltaTime = 0;
  fixedDeltaTime = 0.02f;
  maximumDeltaTime = 1.0f / 3.0f;
  timeScale = 1;
  frameCount = 0;
  inFixedTimeStep = false;
  timeAsDouble = unscaledTimeAsDouble = realtimeAsDouble = 0;
}

int Application::targetFrameRate = -1;
RuntimePlatform Application::platform() { return g_platform; }
bool Application::isDebugBuild() { return g_debugBuild; }
// Only passes a request to the engine, and does nothing when there is none.
void Application::Quit() {
  if (auto* e = Engine::CurrentOrNull()) e->RequestQuit();
}
NetworkReachability Application::internetReachability() { return g_reachability; }
void Application::SetInternetReachability(NetworkReachability r) { g_reachability = r; }
// An empty variable counts as unset. XDG_DATA_HOME wins, then .local/share under HOME, and with
// neither the path is the working directory. The directory is not created here.
std::string Application::persistentDataPath() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/zolt";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/zolt";
  return ".";
}

void ResetApplicationForBoot(const EngineConfig& config) {
  Application::targetFrameRate = -1;
  g_platform = config.platform;
  g_debugBuild = config.debugBuild;
  // A headless engine starts as unreachable, any other as on a local network.
  // SetInternetReachability can change this later.
  g_reachability =
      config.headless ? NetworkReachability::NotReachable : NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace engine
