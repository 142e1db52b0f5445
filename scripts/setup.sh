#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
shift || true

PACKAGES=(build-essential cmake ninja-build pkg-config nlohmann-json3-dev libglm-dev libbullet-dev libsqlite3-dev
          libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev libsdl2-ttf-dev libimgui-dev libstb-dev fonts-wqy-microhei
          xvfb xauth)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$BUILD_DIR" -G Ninja "$@"
# A game test takes up to ~1.8 GB to compile: cap jobs by memory as well as cores.
if [ -z "${ZOLT_JOBS:-}" ]; then
  mem_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
  ZOLT_JOBS=$(( mem_kb / 1800000 ))
  [ "$ZOLT_JOBS" -lt 1 ] && ZOLT_JOBS=1
  [ "$ZOLT_JOBS" -gt "$(nproc)" ] && ZOLT_JOBS=$(nproc)
fi
cmake --build "$BUILD_DIR" -j "$ZOLT_JOBS"
