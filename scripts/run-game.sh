#!/usr/bin/env bash
# Installs what is missing, builds the game and its data (not the tests, fuzzers or benchmarks),
# and starts the game from its run folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh game
cd build/run
exec ./duskwend
