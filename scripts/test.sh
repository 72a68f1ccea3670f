#!/usr/bin/env bash
# Runs every test: the format check, the test build (warnings as errors, internal assertions on),
# the same suite under AddressSanitizer (without the Python module, which a Python without the
# sanitizers' runtime cannot load) and UndefinedBehaviorSanitizer, and the engine's and the
# tool's tests under ThreadSanitizer in a headless build (no OpenGL engine, no cairo, no Assimp).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# Runs the tests of one build tree, printing failures and the summary only.
# LeakSanitizer's own tracer now and then crashes while it stops a finished test's threads to look
# for leaks (the software OpenGL renderer leaves many): the test passed and nothing was found, the
# checker failed. Tests that failed only that way are run once more; any other failure stands.
run_ctest() {
  local log failed crashed
  log=$(mktemp)
  if ctest --test-dir "$1" --output-on-failure -j"$jobs" >"$log" 2>&1; then
    grep -vE "^ +Start |^ *[0-9]+/[0-9]+ Test .* Passed" "$log" || true
    rm -f "$log"
    return 0
  fi
  grep -vE "^ +Start |^ *[0-9]+/[0-9]+ Test .* Passed" "$log" || true
  failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" | grep -cE "^\s*[0-9]+ - " || true)
  crashed=$(grep -c "LeakSanitizer has encountered a fatal error" "$log" || true)
  rm -f "$log"
  if [ "$failed" -gt 0 ] && [ "$failed" -eq "$crashed" ]; then
    echo "== again, once: $failed test(s) where LeakSanitizer itself crashed"
    ctest --test-dir "$1" --rerun-failed --output-on-failure | { grep -vE "^ +Start |^ *[0-9]+/[0-9]+ Test .* Passed" || true; }
    return
  fi
  return 1
}

# A locale with a decimal comma, so that the tests can show that numbers never follow the locale.
mkdir -p build/locale
[ -d build/locale/de_DE.UTF-8 ] || localedef -i de_DE -f UTF-8 build/locale/de_DE.UTF-8 >/dev/null 2>&1 || true
export LOCPATH="$PWD/build/locale"

echo "== format"
./scripts/check-format.sh

echo "== build (tests; the benchmarks are compiled too, so that they keep building, but not run)"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISLIN_WERROR=ON -DVISLIN_DEBUG=ON -DVISLIN_PROGRAMS=ON \
  -DVISLIN_BENCH=ON >/dev/null
cmake --build build/test -j"$jobs" >/dev/null
run_ctest build/test

echo "== build (address and undefined-behaviour sanitizers)"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVISLIN_WERROR=ON -DVISLIN_SANITIZE=ON -DVISLIN_PROGRAMS=ON \
  -DVISLIN_PYTHON=OFF >/dev/null
cmake --build build/asan -j"$jobs" >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_ctest build/asan

echo "== build (thread sanitizer; headless: without the OpenGL engine, cairo and Assimp)"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISLIN_WERROR=ON -DVISLIN_TSAN=ON -DVISLIN_OPENGL=OFF \
  -DVISLIN_CAIRO=OFF -DVISLIN_ASSIMP=OFF -DVISLIN_PROGRAMS=OFF -DVISLIN_PYTHON=OFF >/dev/null
cmake --build build/tsan -j"$jobs" --target vislin_unit_tests vislin_api_tests vislin_draw_tests vislin-draw >/dev/null
for t in vislin_unit_tests vislin_api_tests vislin_draw_tests; do
  TSAN_OPTIONS=halt_on_error=1 "build/tsan/tests/$t" --gtest_brief=1 | { grep -vE "^Running main|^\[==========\]" || true; }
done

echo "All tests passed."
