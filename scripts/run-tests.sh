#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that open windows run on a
# private Xvfb display started here; sound runs on OpenAL Soft's null backend unless a test
# picks another.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

source scripts/test-display.sh

# The fuzz targets run briefly over their seed corpora first, so that CTest's summary ends the run.
FUZZ_SECONDS="${FUZZ_SECONDS:-15}" bash fuzz/run-fuzzers.sh

cd build
ctest --output-on-failure -j"$(nproc)"
