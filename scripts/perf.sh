#!/usr/bin/env bash
# Times vislin-draw on generated height-field terrains of growing size in every input format it
# reads fast (.arr, OBJ, binary STL): compute time (the engine), total time, the time outside the
# engine against the read+parse floor of the same file (reading its bytes and parsing its numbers,
# nothing else), and peak memory per triangle. Usage: scripts/perf.sh [TRIANGLES ...]
# (default 20000 80000 320000; 2000000 is the large case).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh time  # /usr/bin/time measures peak memory
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20000 80000 320000)
build=build/perf
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVISLIN_BENCH=ON -DVISLIN_TESTS=OFF -DVISLIN_PROGRAMS=OFF >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target vislin-draw make_terrain read_floor >/dev/null
tool="$build/programs/vislin-draw/vislin-draw"
work="$build/scenes"
mkdir -p "$work"

printf '%-10s %-4s %10s %9s %9s %9s %9s %8s %10s\n' triangles fmt file_MB floor_s compute_s total_s outside_s out/flr bytes/tri
for n in "${sizes[@]}"; do
  for fmt in arr obj stl; do
    file="$work/terrain-$n.$fmt"
    [ -f "$file" ] || "$build/bench/make_terrain" "$n" "$fmt" "$file"
    floor=$("$build/bench/read_floor" "$file" 2>/dev/null)
    stats=$( { /usr/bin/time -v "$tool" "$file" --edges all --stats --no-progress -o "$work/out.svg"; } 2>&1 )
    compute=$(echo "$stats" | awk '/^compute time/ {print $3}')
    total=$(echo "$stats" | awk '/Elapsed \(wall clock\)/ {n = split($NF, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}')
    peak=$(echo "$stats" | awk '/Maximum resident set size/ {print $NF}')
    awk -v n="$n" -v f="$fmt" -v size="$(stat -c %s "$file")" -v fl="$floor" -v c="$compute" -v t="$total" -v p="$peak" \
      'BEGIN { o = t - c; printf "%-10s %-4s %10.1f %9.3f %9.3f %9.3f %9.3f %8.1f %10.0f\n", n, f, size / 1e6, fl, c, t, o, (fl > 0 ? o / fl : 0), p * 1024 / (2 * int(sqrt(n / 2) + 0.5) ^ 2) }'
  done
done
