#!/usr/bin/env bash
# Installs what vislin needs, builds it (release), and draws the demonstration scene with
# vislin-draw.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVISLIN_TESTS=OFF >/dev/null
cmake --build build/release -j"$jobs" >/dev/null
echo "Built build/release/library/libvislin.so, build/release/drawing/libvislin-drawing.so, build/release/programs/vislin-draw/vislin-draw, the Python module in build/release/python and the demonstration programs in build/release/programs"
./build/release/programs/vislin-draw/vislin-draw examples/demo.arr -o demo.svg
echo "Wrote the hidden-line drawing of examples/demo.arr to $(pwd)/demo.svg"
