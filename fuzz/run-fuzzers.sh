#!/usr/bin/env bash
# Builds every fuzz/*_fuzzer.cpp with clang's libFuzzer and AddressSanitizer and runs each for a
# short while over its seed corpus. Exits non-zero when a fuzzer finds a crash (or fails to build).
#
# For fuzz/<name>_fuzzer.cpp:
#   fuzz/<name>_fuzzer.sources  optional; one entry a line: an engine source file to compile in
#                               (a path from the repository root), or a compiler/linker flag
#                               starting with "-" (e.g. -lexpat); "#" starts a comment.
#   fuzz/corpus/<name>/         the seed corpus; when absent, fuzz/corpus/<name up to its first
#                               "_">/ (so xml_reader_fuzzer reads fuzz/corpus/xml/).
# Builds and findings go to build/fuzz/. FUZZ_SECONDS sets the time per fuzzer (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
out="build/fuzz"
mkdir -p "$out"
compiler="${CXX_FUZZ:-clang++}"
flags=(-std=c++17 -Wall -Wextra -g -O1 -fsanitize=fuzzer,address -fno-omit-frame-pointer -Isrc -isystem /usr/include/bullet)

shopt -s nullglob
fuzzers=(fuzz/*_fuzzer.cpp)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "no fuzzers under fuzz/"
  exit 0
fi

status=0
for source in "${fuzzers[@]}"; do
  name="$(basename "$source" .cpp)"
  stem="${name%_fuzzer}"
  sources=()
  extra=()
  if [ -f "fuzz/$name.sources" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
      line="${line%%#*}"
      line="$(echo "$line" | xargs)"
      [ -z "$line" ] && continue
      if [[ "$line" == -* ]]; then extra+=("$line"); else sources+=("$line"); fi
    done < "fuzz/$name.sources"
  fi

  echo "== $name: building"
  if ! "$compiler" "${flags[@]}" "$source" "${sources[@]}" "${extra[@]}" -o "$out/$name"; then
    echo "== $name: build FAILED"
    status=1
    continue
  fi

  seeds="fuzz/corpus/$stem"
  [ -d "$seeds" ] || seeds="fuzz/corpus/${stem%%_*}"
  # Absolute paths: a fuzzer may work in a folder of its own.
  work="$PWD/$out/$name-corpus"
  artifacts="$PWD/$out/$name-artifacts"
  mkdir -p "$work" "$artifacts"
  corpora=("$work")
  [ -d "$seeds" ] && corpora+=("$PWD/$seeds")

  echo "== $name: fuzzing for ${seconds}s over ${corpora[*]}"
  # The outer timeout bounds a fuzzer that hangs outside libFuzzer's own limits.
  if timeout --signal=KILL "$((seconds + 120))" "$out/$name" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "${corpora[@]}" \
      > "$out/$name.log" 2>&1; then
    echo "== $name: no crash ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.log" || true))"
  else
    echo "== $name: CRASH or failure; log $out/$name.log, inputs in $artifacts/"
    tail -n 40 "$out/$name.log"
    status=1
  fi
done
exit $status
