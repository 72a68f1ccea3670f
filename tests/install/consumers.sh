#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and builds against it from outside the source
# tree, the way the README tells a newcomer: the README's C example with its compile line (found
# through pkg-config), and a C++ program found through the README's CMake lines (find_package).
# Runs both and checks what the installation holds; with a Python, runs the README's Python example
# and the module's tests against the installed package. Usage: consumers.sh SOURCE_DIR BUILD_DIR [PYTHON]
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The README block that follows the marker line "<!-- example: NAME -->" (between its ``` fences).
readme_block() {
  awk -v name="$1" '
    $0 == "<!-- example: " name " -->" { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }
  ' "$src/README.md"
}

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(find "$prefix" -name 'libvislin.so.*.*.*' -printf '%h\n' | head -n 1)
[ -n "$libdir" ] || fail "no versioned libvislin.so installed"
for link in libvislin.so libvislin.so.0; do
  [ -L "$libdir/$link" ] || fail "$link is not a link in $libdir"
done
[ -f "$prefix/include/vislin.h" ] || fail "vislin.h not installed"
[ -f "$libdir/cmake/vislin/vislinConfig.cmake" ] || fail "no CMake package"
[ -f "$libdir/pkgconfig/vislin.pc" ] || fail "no pkg-config file"
if [ -x "$build/programs/vislin-draw/vislin-draw" ]; then
  [ -x "$prefix/bin/vislin-draw" ] || fail "vislin-draw not installed"
  [ -f "$prefix/share/man/man1/vislin-draw.1" ] || fail "no manual page"
  # The installed tool finds the installed library by itself.
  "$prefix/bin/vislin-draw" "$src/examples/demo.arr" -o "$work/demo.svg" || fail "the installed vislin-draw failed"
  grep -q "<svg" "$work/demo.svg" || fail "the installed vislin-draw wrote no SVG"
fi
# Only the C interface is exported.
others=$(nm -D --defined-only "$libdir/libvislin.so" | awk '{print $3}' | grep -v -E '^_?KV' || true)
[ -z "$others" ] || fail "exported beyond the C interface: $others"

# C, through pkg-config, exactly as the README shows it.
mkdir "$work/c"
readme_block hello.c >"$work/c/hello.c"
[ -s "$work/c/hello.c" ] || fail "no C example in the README"
line=$(readme_block build-c)
[ -n "$line" ] || fail "no C build line in the README"
(cd "$work/c" && PKG_CONFIG_PATH="$libdir/pkgconfig" bash -euc "$line") || fail "the README's C build line failed"
out=$(cd "$work/c" && LD_LIBRARY_PATH="$libdir" ./hello) || fail "the C example did not run"
grep -q "visible" <<<"$out" || fail "the C example drew nothing visible: $out"
grep -q "hidden" <<<"$out" || fail "the C example drew nothing hidden: $out"

# C++, through find_package with the README's CMake lines.
mkdir "$work/cxx"
cat >"$work/cxx/app.cpp" <<'CPP'
#include <cstdio>
#include <vector>

#include "vislin.h"

// Two squares seen from above, the near one covering a quarter of the far one: the far one's mask
// has hidden stretches.
int main() {
  const int32_t h = KVSDCreate();
  const TKVSDView view{{0, 0, -1}, {0, 1, 0}, {0, 0, 0}, 0};
  if (KVSDSetView(h, &view) != 0) return 1;
  TKVSDData d;
  _KVSDGetData(h, &d);
  d.ClockWise = 0;
  _KVSDSetData(h, &d);
  const TXyz nearSquare[] = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
  const TXyz farSquare[] = {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};
  KVSDSetChanging(h, -1);
  KVSDAddContour(h, 4, nearSquare);
  KVSDAddContour(h, 4, farSquare);
  KVSDSetChanging(h, 0);
  std::vector<double> mask(static_cast<size_t>(KVSDGetMask(h, 1, nullptr)));
  KVSDGetMask(h, 1, mask.data());
  KVSDFree(h);
  std::printf("far square mask:");
  for (double m : mask) std::printf(" %g", m);
  std::printf("\n");
  return mask.size() > 1 ? 0 : 2;
}
CPP
{
  echo "cmake_minimum_required(VERSION 3.16)"
  echo "project(consumer CXX)"
  echo "add_executable(app app.cpp)"
  readme_block cmake
} >"$work/cxx/CMakeLists.txt"
grep -q "find_package(vislin" "$work/cxx/CMakeLists.txt" || fail "no CMake lines in the README"
cmake -S "$work/cxx" -B "$work/cxx/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null || fail "find_package(vislin) failed"
cmake --build "$work/cxx/build" >/dev/null || fail "the C++ consumer did not build"
"$work/cxx/build/app" || fail "the C++ consumer did not run"
# C++ against the drawing layer, with the README's CMake lines and program: it reads the demo scene,
# draws it and saves an SVG.
[ -f "$prefix/include/vislin/drawing.h" ] || fail "vislin/drawing.h not installed"
for link in libvislin-drawing.so libvislin-drawing.so.0; do
  [ -L "$libdir/$link" ] || fail "$link is not a link in $libdir"
done
mkdir "$work/drawing"
readme_block draw.cpp >"$work/drawing/draw.cpp"
[ -s "$work/drawing/draw.cpp" ] || fail "no drawing layer example in the README"
{
  echo "cmake_minimum_required(VERSION 3.16)"
  echo "project(consumer CXX)"
  echo "set(CMAKE_CXX_STANDARD 17)"
  echo "add_executable(draw draw.cpp)"
  readme_block cmake-drawing
} >"$work/drawing/CMakeLists.txt"
grep -q "vislin::drawing" "$work/drawing/CMakeLists.txt" || fail "no CMake lines for the drawing layer in the README"
cmake -S "$work/drawing" -B "$work/drawing/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null ||
  fail "find_package(vislin) for vislin::drawing failed"
cmake --build "$work/drawing/build" >/dev/null || fail "the drawing layer consumer did not build"
(cd "$work/drawing" && ./build/draw "$src/examples/demo.arr") || fail "the drawing layer consumer did not run"
grep -q "<polyline" "$work/drawing/out.svg" || fail "the drawing layer consumer wrote no drawing"
# The layer exports its C++ interface, in namespace vislin, and nothing of the engine's C interface.
leaked=$(nm -D --defined-only "$libdir/libvislin-drawing.so" | awk '{print $3}' | grep -E '^_?KV' || true)
[ -z "$leaked" ] || fail "the drawing layer exports the engine's functions: $leaked"
exported=$(nm -DC --defined-only "$libdir/libvislin-drawing.so")
grep -q "vislin::Draw(" <<<"$exported" || fail "vislin::Draw is not exported"
if grep -q "vislin::JoinPolylines" <<<"$exported"; then fail "an internal function of the drawing layer is exported"; fi
# Python: the README's example and the module's tests against the installed package (when built).
python=${3:-}
pydir="$prefix/lib/python3/dist-packages"
if [ -n "$python" ]; then
  [ -f "$pydir/vislin/__init__.py" ] || fail "the Python package is not installed in $pydir"
  mkdir "$work/py"
  ln -s "$src/examples" "$work/py/examples"
  readme_block python >"$work/py/example.py"
  [ "$(grep -c . "$work/py/example.py")" -le 5 ] || fail "the README's Python example is longer than five lines"
  (cd "$work/py" && env -u LD_LIBRARY_PATH PYTHONPATH="$pydir" "$python" example.py) ||
    fail "the README's Python example failed"
  grep -q "<polyline" "$work/py/blocks.svg" || fail "the README's Python example wrote no drawing"
  where=$(cd "$work/py" && PYTHONPATH="$pydir" "$python" -c "import vislin; print(vislin.__file__)")
  [[ "$where" == "$pydir"/* ]] || fail "the tests would not use the installed module but $where"
  (cd "$work/py" && PYTHONPATH="$pydir" VISLIN_SOURCE_DIR="$src" "$python" -m pytest -q -p no:cacheprovider \
    "$src/tests/python") || fail "the Python tests failed against the installed module"
fi
echo "installed, and built against from outside: C through pkg-config, C++ through find_package, the drawing layer too"
