// The game folders form layers (README, "Layout"): a folder includes the engine, its own headers and the folders
// below it; only the gameplay folders, which the design makes refer to each other, share one layer. The front ends
// and tools are above the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom up; the folders of one entry are peers.
const std::vector<std::set<std::string>> kLayers = {
    {"foundation"}, {"data"}, {"services"}, {"save"}, {"fx"}, {"flow", "combat", "enemies", "powers"}, {"ui"}, {"meta"},
};

std::map<std::string, std::set<std::string>> AllowedIncludes() {
  std::map<std::string, std::set<std::string>> allowed;
  std::set<std::string> below = {"engine"};
  for (const auto& layer : kLayers) {
    for (const std::string& folder : layer) {
      allowed[folder] = below;
      allowed[folder].insert(layer.begin(), layer.end());
    }
    below.insert(layer.begin(), layer.end());
  }
  return allowed;
}

TEST(Layering, EveryGameFolderIncludesOnlyItsOwnLayerAndTheLayersBelow) {
  const auto allowed = AllowedIncludes();
  const std::regex include(R"(^\s*#\s*include\s*"([a-z_]+)/)");
  int files = 0;
  std::vector<std::string> wrong;
  for (const auto& [folder, may] : allowed) {
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".hpp" && ext != ".cpp") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const std::string dir = m[1];
        // The front ends and tools sit on top of the game; the game never reaches them.
        if (!may.count(dir) && (allowed.count(dir) || dir == "app" || dir == "tools"))
          wrong.push_back(entry.path().string() + ":" + std::to_string(n) + " includes " + dir + "/");
      }
    }
  }
  ASSERT_GT(files, 0) << "run from the source root";
  EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
}

}  // namespace
