// The game folders form layers (README, "Layout"): a folder includes the engine, its own headers and the folders
// below it; only the gameplay folders, which the design makes refer to each other, share one layer. The front ends
// and tools are above the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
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

// The folder of a quoted include ("combat/x.hpp" gives "combat"), or empty. Parsed by hand: std::regex trips a
// false uninitialised-use warning of gcc 12 under the sanitizers.
std::string IncludedFolder(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return {};
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return {};
  const size_t start = i + 1;
  size_t end = start;
  while (end < line.size() && ((line[end] >= 'a' && line[end] <= 'z') || line[end] == '_')) ++end;
  if (end == start || end >= line.size() || line[end] != '/') return {};
  return line.substr(start, end - start);
}

TEST(Layering, EveryGameFolderIncludesOnlyItsOwnLayerAndTheLayersBelow) {
  const auto allowed = AllowedIncludes();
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
        const std::string dir = IncludedFolder(line);
        if (dir.empty()) continue;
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
