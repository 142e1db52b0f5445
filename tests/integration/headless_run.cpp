/*
 * Runs a program through the shell with its arguments quoted, waits for it, then reads its two
 * output files back into the result.
 */
#include "headless_run.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace headlessrun {

std::string ReadFile(const std::filesystem::path& p) {
  // A file that cannot be opened reads as empty.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and reopens them:
  // a'b becomes 'a'\''b'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

RunResult Run(const std::string& binary, const std::vector<std::string>& args, const std::filesystem::path& workDir,
              const std::filesystem::path& outBase, int timeoutSeconds) {
  // The shell opens these after its cd, ReadFile from the caller's directory: a relative outBase
  // works only when both are the same.
  const std::filesystem::path out = outBase.string() + ".out", err = outBase.string() + ".err";
  std::string cmd = "cd " + Quoted(workDir.string()) + " && ";
  if (timeoutSeconds > 0) cmd += "timeout " + std::to_string(timeoutSeconds) + " ";
  cmd += Quoted(binary);
  for (const auto& a : args) cmd += " " + Quoted(a);
  cmd += " > " + Quoted(out.string()) + " 2> " + Quoted(err.string());
  const int status = std::system(cmd.c_str());
  RunResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

}  // namespace headlessrun
