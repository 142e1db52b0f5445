#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as .clang-format says; prints each place that is not and exits
# non-zero. Installs clang-format (Debian package) when it is missing. Fix with: clang-format -i <files>.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "installing: clang-format"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang-format
fi
# The tracked files when this is a git checkout, else every C++ file outside the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.hpp' '*.h' '*.cc'
else
  find . \( -path './build*' -o -path './out' -o -path './.git' \) -prune -o \
    \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) -type f -print0
fi | xargs -0 -r clang-format --dry-run -Werror
echo "check_format: every C++ file is formatted"
