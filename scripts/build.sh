#!/usr/bin/env bash
# Configures and builds into build/ (the game's run folder is build/run): everything, or only the
# targets named as arguments (e.g. "game": the game, its data and its data tools).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
if [ "$#" -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
