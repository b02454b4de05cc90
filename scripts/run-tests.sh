#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that open windows run on a
# private Xvfb display started here; sound runs on OpenAL Soft's null backend unless a test
# picks another.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

# Xvfb picks a free display number itself and writes it to the pipe, so that several test runs
# on one machine never share a display.
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1920x1200x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 20 number < "$fifo" || { echo "Xvfb did not start"; exit 1; }
display=":$number"
for _ in $(seq 50); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done
export DISPLAY="$display"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export LIBGL_ALWAYS_SOFTWARE=1

# The fuzz targets run briefly over their seed corpora first, so that CTest's summary ends the run.
FUZZ_SECONDS="${FUZZ_SECONDS:-15}" bash fuzz/run-fuzzers.sh

cd build
ctest --output-on-failure -j"$(nproc)"
