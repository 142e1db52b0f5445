// level_import: reads the level sheets (one CSV file per location, in location order) and writes the progression
// asset. Nothing is written unless every sheet imports cleanly.
#include <iostream>
#include <string>
#include <vector>

#include "data/level_import.hpp"
#include "data/register_types.hpp"
#include "engine/core/engine.hpp"
#include "powers/register_types.hpp"
#include "services/register_types.hpp"

int main(int argc, char** argv) {
  // Level commands are written by registry name.
  RegisterDataTypes(engine::Engine::Types());
  RegisterPowersTypes(engine::Engine::Types());
  RegisterServicesTypes(engine::Engine::Types());
  std::vector<std::string> args(argv + 1, argv + argc);
  return Zolt::Data::RunLevelImport(args, std::cout, std::cerr);
}
