#!/usr/bin/env bash
# Takes a screenshot of each demonstration program after start-up and writes docs/mathdemo.png,
# docs/viewdemo.png and docs/compdemo.png. The programs run on a private Xvfb server with Mesa's
# software renderer; viewdemo opens examples/demo.arr.
#
# Usage: scripts/screenshots.sh [build directory]   (default: build; the programs must be built)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
for program in mathdemo viewdemo compdemo; do
  if [[ ! -x "$build/programs/$program/$program" ]]; then
    echo "screenshots: $build/programs/$program/$program is not built" >&2
    exit 1
  fi
done
command -v Xvfb >/dev/null || { echo "screenshots: Xvfb is not installed" >&2; exit 1; }

# A screen large enough for the biggest window (900 x 640); Xvfb reports its display number.
displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do
  [[ -s "$displayfile" ]] && break
  sleep 0.1
done
[[ -s "$displayfile" ]] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"
export LIBGL_ALWAYS_SOFTWARE=1

mkdir -p "$root/docs"
VISLIN_SCREENSHOT="$root/docs/mathdemo.png" "$build/programs/mathdemo/mathdemo"
VISLIN_SCREENSHOT="$root/docs/viewdemo.png" "$build/programs/viewdemo/viewdemo" "$root/examples/demo.arr"
VISLIN_SCREENSHOT="$root/docs/compdemo.png" "$build/programs/compdemo/compdemo"
echo "screenshots: wrote docs/mathdemo.png, docs/viewdemo.png, docs/compdemo.png"
