#!/usr/bin/env bash
# Builds (installing what is missing) and runs every test. Extra arguments go to ctest.
# ZOLT_SANITIZE=address,undefined and ZOLT_WERROR=ON are honoured from the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZOLT_BUILD_DIR:-build}
ARGS=(-DZOLT_BUILD_TESTS=ON -DZOLT_BUILD_BENCH=ON)
[ -n "${ZOLT_SANITIZE:-}" ] && ARGS+=("-DZOLT_SANITIZE=${ZOLT_SANITIZE}")
[ -n "${ZOLT_WERROR:-}" ] && ARGS+=("-DZOLT_WERROR=${ZOLT_WERROR}")
scripts/setup.sh "$BUILD_DIR" "${ARGS[@]}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${ZOLT_JOBS:-$(nproc)}" "$@"
