#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 60), one after another, with clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. New inputs are merged into the stored corpora
# under fuzz/corpus (kept small: a merge keeps only inputs that add coverage); an input that makes a
# target fail is written to build/fuzz/findings and the script fails. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
case "$seconds" in '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;; esac

# clang and its runtime (libFuzzer, sanitizers) are needed only here.
./scripts/install-deps.sh clang libclang-rt-14-dev

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISLIN_FUZZ=ON -DVISLIN_TESTS=OFF \
  -DVISLIN_PROGRAMS=OFF -DVISLIN_DEBUG=ON >/dev/null
targets=(contour_text mesh_readers form_reader engine ogl_exports)
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target "${targets[@]/#/fuzz_}" >/dev/null
mkdir -p "$build/findings"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for target in "${targets[@]}"; do
  fuzzer="$build/fuzz/fuzz_$target"
  stored="fuzz/corpus/$target"
  work="$build/work/$target"
  rm -rf "$work" && mkdir -p "$work" "$stored"
  echo "== $target ($seconds s)"
  if ! "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
    "$work" "$stored" 2>"$build/$target.log"; then
    failed=1
    echo "   FINDING: see $build/$target.log and $build/findings/"
  fi
  grep -E "stat::number_of_executed_units|stat::new_units_added" "$build/$target.log" | sed 's/^/   /' || true
  # Keep the stored corpus minimal: only the inputs that add coverage, old and new.
  merged="$build/merged/$target"
  rm -rf "$merged" && mkdir -p "$merged"
  "$fuzzer" -merge=1 "$merged" "$stored" "$work" >/dev/null 2>&1 || true
  if [ -n "$(ls -A "$merged")" ]; then
    rm -f "$stored"/*
    cp "$merged"/* "$stored"/
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "Findings in $build/findings."
  exit 1
fi
echo "No findings."
