#!/usr/bin/env bash
# Runs zolt-headless twice with the same arguments and compares stdout byte for byte: same arguments, same bytes.
# Usage: scripts/check_headless.sh [path/to/zolt-headless] [arguments...]
# Without arguments it checks a fixed number of frames, then two levels played by the autoplayer.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${1:-build/bin/zolt-headless}
shift || true
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

check() {
  local ARGS=("$@")
  "$BIN" "${ARGS[@]}" > "$dir/first" 2> "$dir/first.err" || { cat "$dir/first.err"; echo "check_headless: the first run failed"; exit 1; }
  "$BIN" "${ARGS[@]}" > "$dir/second" 2> "$dir/second.err" || { cat "$dir/second.err"; echo "check_headless: the second run failed"; exit 1; }
  if ! cmp -s "$dir/first" "$dir/second"; then
    echo "check_headless: two runs of '$BIN ${ARGS[*]}' printed different bytes:"
    diff "$dir/first" "$dir/second" || true
    exit 1
  fi
  [ -s "$dir/first" ] || { echo "check_headless: the run printed nothing"; exit 1; }
  echo "check_headless: two runs of '${ARGS[*]}' gave the same $(wc -c < "$dir/first") bytes: $(tail -n 1 "$dir/first")"
}

if [ $# -gt 0 ]; then
  check "$@"
else
  check --frames 600 --prefs :memory: --seed 7
  # Levels one after another: a run that never reaches its second result is stopped by the frame cap and fails.
  check --levels 2 --autoplay --frames 72000 --prefs :memory: --seed 7
  grep -q '^summary levels=2 ' "$dir/first" || { echo "check_headless: two levels did not end: $(tail -n 1 "$dir/first")"; exit 1; }
fi
