#pragma once
// The command line of `zolt`, the window. Bad values throw zolt::app::BadArguments naming the option.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolt::desktop {

extern const char* const kUsage;

struct Options {
  std::optional<long long> frames;
  bool autoplay = false;
  std::string scene;
  uint64_t seed = 1;
  std::string prefs;  // empty: $XDG_DATA_HOME/zolt/prefs.db
  bool android = false;
  std::string log;
  int width = 540;
  int height = 960;
  std::string screenshot;
  std::string script;
  std::string drawTimes;
  bool help = false;
};

Options ParseOptions(const std::vector<std::string>& args);

}  // namespace zolt::desktop
