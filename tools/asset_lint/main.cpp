// asset_lint [ASSETS_DIR]: loads every shipped asset, template and scene and checks every reference in them.
#include <iostream>
#include <string>
#include <vector>

#include "tools/asset_lint/asset_lint.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zolt::tools::RunAssetLint(args, std::cout, std::cerr);
}
