#pragma once
// Runs the real zolt-headless from the checks that look at it from outside.
#include <filesystem>
#include <string>
#include <vector>

namespace headlessrun {

struct RunResult {
  int exitCode = -1;  // -1 when the program did not exit by itself
  std::string out, err;
};

std::string ReadFile(const std::filesystem::path& p);
// One word for the shell, whatever it holds.
std::string Quoted(const std::string& s);
// Runs binary with args from workDir; its stdout and stderr pass through outBase + ".out" / ".err". A positive
// timeout stops a run that takes longer (exit code 124).
RunResult Run(const std::string& binary, const std::vector<std::string>& args, const std::filesystem::path& workDir,
              const std::filesystem::path& outBase, int timeoutSeconds = 0);

}  // namespace headlessrun
