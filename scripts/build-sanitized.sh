#!/usr/bin/env bash
# Builds the game, its data tools and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitized/ (its run folder is build-sanitized/run), then
# runs the whole test suite there under the same private display as scripts/run-tests.sh. A
# memory error, a leak or undefined behaviour ends the process that meets it with a report, so
# a tool that leaks fails the build and a test that does fails.
#
#   bash scripts/build-sanitized.sh          build, then run every test
#   bash scripts/build-sanitized.sh build    build only
#   bash scripts/build-sanitized.sh game     build, then start the game from its run folder
#
# Leaks that the system libraries keep until the process ends, by their design, are listed
# with their reasons in tests/sanitized/library-leaks.supp. Not part of the CI test command.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
what="${1:-tests}"
case "$what" in tests | build | game) ;; *) echo "usage: $0 [tests|build|game]"; exit 2 ;; esac

export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitized/library-leaks.supp:${LSAN_OPTIONS:-}"

bash scripts/install-deps.sh
cmake -S . -B build-sanitized -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DDUSKWEND_SANITIZE=ON >/dev/null
cmake --build build-sanitized -j"$(nproc)"

case "$what" in
build) ;;
game)
  cd build-sanitized/run
  exec ./duskwend
  ;;
tests)
  export DUSKWEND_TEST_LOG_DIR="$root/build-sanitized"
  source scripts/test-display.sh
  cd build-sanitized
  ctest --output-on-failure -j"$(nproc)"
  ;;
esac
