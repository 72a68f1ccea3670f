#!/usr/bin/env bash
# Runs every test: the format check, the test build (warnings as errors, internal assertions on),
# the same suite under AddressSanitizer (without the Python module, which a Python without the
# sanitizers' runtime cannot load) and UndefinedBehaviorSanitizer, and the engine's and the
# tool's tests under ThreadSanitizer in a headless build (no OpenGL engine, no cairo, no Assimp).
#
# Most of the time goes into compiling, so the builds compile the sources of each folder of a test
# program as one (the sanitizer builds the libraries' too; the test build compiles every library
# source on its own), with line tables only for debug information; both sanitizer builds optimise
# the libraries with -O1. While the tests of one build run, the next build compiles at low
# priority, so that both cores stay busy without slowing the tests down. The sanitizer builds run
# each test program as six processes of many tests each (the desktop programs' tests as one), since
# there a process costs more than most tests.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
logs=build/logs
mkdir -p "$logs"
rm -f "$logs"/*.status

# Runs the tests of one build tree (with ctest's further arguments), printing failures and the
# summary only.
# LeakSanitizer's own tracer now and then crashes while it stops a finished test's threads to look
# for leaks (the software OpenGL renderer leaves many): the test passed and nothing was found, the
# checker failed. Tests that failed only that way are run once more; any other failure stands.
run_ctest() {
  local dir=$1 log failed crashed
  shift
  log=$(mktemp)
  if ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" >"$log" 2>&1; then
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
    ctest --test-dir "$dir" --rerun-failed --output-on-failure | { grep -vE "^ +Start |^ *[0-9]+/[0-9]+ Test .* Passed" || true; }
    return
  fi
  return 1
}

# Configures build tree build/NAME with Ninja and the further cmake arguments; a tree made by
# another generator is made anew.
configure() {
  local name=$1
  shift
  if [ -f "build/$name/CMakeCache.txt" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=Ninja" "build/$name/CMakeCache.txt"; then
    rm -rf "build/$name"
  fi
  if ! cmake -S . -B "build/$name" -G Ninja "$@" >"$logs/$name.configure.log" 2>&1; then
    cat "$logs/$name.configure.log"
    return 1
  fi
}

# The targets to build in a tree, when not all.
declare -A targets=([tsan]="vislin_unit_tests vislin_api_tests vislin_draw_tests vislin-draw")

# Builds the trees named in turn at the niceness given first, keeping each one's output in
# NAME.build.log and its exit status in NAME.status; stops at the first that fails.
build_in_turn() {
  local niceness=$1 name status
  shift
  for name in "$@"; do
    status=0
    # shellcheck disable=SC2086
    nice -n "$niceness" cmake --build "build/$name" -j"$jobs" ${targets[$name]:+--target ${targets[$name]}} \
      >"$logs/$name.build.log" 2>&1 || status=$?
    echo "$status" >"$logs/$name.status"
    [ "$status" -eq 0 ] || return "$status"
  done
}

# Waits until build NAME has ended; fails with the build's errors if it failed.
await_build() {
  while [ ! -e "$logs/$1.status" ] && kill -0 "$builder" 2>/dev/null; do sleep 1; done
  if [ "$(cat "$logs/$1.status" 2>/dev/null)" != 0 ]; then
    echo "Building $1 failed:"
    grep -vE "^\[[0-9]+/[0-9]+\] " "$logs/$1.build.log" || true
    return 1
  fi
}

# A locale with a decimal comma, so that the tests can show that numbers never follow the locale.
mkdir -p build/locale
[ -d build/locale/de_DE.UTF-8 ] || localedef -i de_DE -f UTF-8 build/locale/de_DE.UTF-8 >/dev/null 2>&1 || true
export LOCPATH="$PWD/build/locale"

# Each stage is announced with the time since the start, so that a slow stage shows in the log.
started=$SECONDS
stage() { printf '== %s (at %dm%02ds)\n' "$1" $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)); }

stage "format"
./scripts/check-format.sh

# The three build trees, configured side by side. Line tables are all the debug information a
# failure's stack trace needs. The address sanitizer's build optimises the libraries lightly, as
# is usual under it (the heavy tests run twice as fast), and compiles the tests' own sources at -O0.
configure test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DVISLIN_TEST_COMPILE_OPTIONS= -DVISLIN_WERROR=ON \
  -DVISLIN_DEBUG=ON -DVISLIN_PROGRAMS=ON -DVISLIN_BENCH=ON -DVISLIN_UNITY=OFF -DVISLIN_UNITY_TESTS=ON \
  -DVISLIN_TEST_SHARDS=0 &
configure asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DVISLIN_TEST_COMPILE_OPTIONS=-O0 -DVISLIN_WERROR=ON -DVISLIN_SANITIZE=ON -DVISLIN_PROGRAMS=ON -DVISLIN_PYTHON=OFF \
  -DVISLIN_UNITY=ON -DVISLIN_UNITY_TESTS=ON -DVISLIN_TEST_SHARDS=6 &
configure tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DVISLIN_TEST_COMPILE_OPTIONS= -DVISLIN_WERROR=ON \
  -DVISLIN_TSAN=ON -DVISLIN_OPENGL=OFF -DVISLIN_CAIRO=OFF -DVISLIN_ASSIMP=OFF -DVISLIN_PROGRAMS=OFF -DVISLIN_PYTHON=OFF \
  -DVISLIN_UNITY=ON -DVISLIN_UNITY_TESTS=ON -DVISLIN_TEST_SHARDS=6 &
configured=0
for job in $(jobs -p); do wait "$job" || configured=1; done
[ "$configured" -eq 0 ]

# The test build first, then the sanitizer builds one after the other in the background at low
# priority, so that they take what the tests leave; they are stopped if the script ends early.
builder=$$
build_in_turn 0 test || true
await_build test
set -m
build_in_turn 10 asan tsan &
builder=$!
set +m
trap 'kill -- -"$builder" 2>/dev/null || true' EXIT

stage "tests of the test build (the benchmarks are compiled too, so that they keep building, but not run)"
run_ctest build/test

await_build asan
stage "tests under the address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build/asan

await_build tsan
stage "tests under the thread sanitizer (headless: without the OpenGL engine, cairo and Assimp)"
TSAN_OPTIONS=halt_on_error=1 run_ctest build/tsan -R '^vislin_(unit|api|draw)_tests/'

stage "done"
echo "All tests passed."
