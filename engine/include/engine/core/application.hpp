#pragma once
// Application-wide settings and facts the frame loop needs. The platform module adds host services on top.
#include <string>

#include "engine/math/math.hpp"

namespace engine {

enum class RuntimePlatform { Android, LinuxPlayer, WindowsPlayer, OSXPlayer };
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct ScreenConfig {
  int width = 1080;
  int height = 1920;
  Rect safeArea{0, 0, 1080, 1920};
  ScreenOrientation orientation = ScreenOrientation::Portrait;
  float dpi = 420;
};

struct Application {
  static RuntimePlatform platform();
  static bool isEditor() { return false; }
  static bool isDebugBuild();
  static bool isPlaying() { return true; }
  static int targetFrameRate;  // desktop paces to it; headless steps 1/target (1/60 when unset)
  static void Quit();
  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability r);
  static std::string persistentDataPath();
};

}  // namespace engine
