#!/usr/bin/env bash
# Runs every test: the format check, the test build (warnings as errors, internal assertions on)
# and the same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

echo "== format"
./scripts/check-format.sh

echo "== build (tests)"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISLIN_WERROR=ON -DVISLIN_DEBUG=ON >/dev/null
cmake --build build/test -j"$jobs" >/dev/null
ctest --test-dir build/test --output-on-failure -j"$jobs"

echo "== build (address and undefined-behaviour sanitizers)"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVISLIN_WERROR=ON -DVISLIN_SANITIZE=ON >/dev/null
cmake --build build/asan -j"$jobs" >/dev/null
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j"$jobs"

echo "All tests passed."
