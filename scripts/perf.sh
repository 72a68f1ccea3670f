#!/usr/bin/env bash
# Times vislin-draw on generated height-field terrains of growing size in every input format it
# reads fast (.arr, OBJ, binary STL): the threads of the computation, compute time (the engine's
# computation), engine time (all the time in the engine: adding the polygons, computing, reading
# the results back, freeing), handover time (the part of it that hands the mesh over), total time, the time outside the computation and the tool's own
# time (total less engine time), each against the read+parse floor of the same file (reading its
# bytes and parsing its numbers, nothing else), and peak memory per triangle.
# Usage: scripts/perf.sh [TRIANGLES ...] (default 20000 80000 320000; 2000000 and 10000000 are the
# large cases). VISLIN_PERF_FORMATS names the formats to run (default "arr obj stl").
# VISLIN_PERF_BUILD names another build directory, VISLIN_PERF_ARGS adds options (--threads 1).
set -euo pipefail
export LC_ALL=C  # a decimal point in $EPOCHREALTIME and awk
cd "$(dirname "$0")/.."
./scripts/install-deps.sh time  # /usr/bin/time measures peak memory
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20000 80000 320000)
build=${VISLIN_PERF_BUILD:-build/perf}
read -r -a extra <<<"${VISLIN_PERF_ARGS:-}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVISLIN_BENCH=ON -DVISLIN_TESTS=OFF -DVISLIN_PROGRAMS=OFF >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target vislin-draw make_terrain read_floor >/dev/null
tool="$build/programs/vislin-draw/vislin-draw"
work="$build/scenes"
mkdir -p "$work"

read -r -a formats <<<"${VISLIN_PERF_FORMATS:-arr obj stl}"
printf '%-10s %-4s %7s %8s %8s %9s %9s %10s %8s %9s %7s %8s %7s %9s\n' triangles fmt threads file_MB floor_s \
  compute_s engine_s handover_s total_s outside_s out/flr tool_s tool/flr bytes/tri
for n in "${sizes[@]}"; do
  for fmt in "${formats[@]}"; do
    file="$work/terrain-$n.$fmt"
    [ -f "$file" ] || "$build/bench/make_terrain" "$n" "$fmt" "$file"
    floor=$("$build/bench/read_floor" "$file" 2>/dev/null)
    start=$EPOCHREALTIME
    stats=$( { /usr/bin/time -v "$tool" "$file" --edges all --stats --no-progress "${extra[@]}" -o "$work/out.svg"; } 2>&1 )
    end=$EPOCHREALTIME
    threads=$(echo "$stats" | awk '/^threads/ {print $2}')
    compute=$(echo "$stats" | awk '/^compute time/ {print $3}')
    engine=$(echo "$stats" | awk '/^engine time/ {print $3}')
    handover=$(echo "$stats" | awk '/^handover time/ {print $3}')
    peak=$(echo "$stats" | awk '/Maximum resident set size/ {print $NF}')
    awk -v n="$n" -v f="$fmt" -v th="$threads" -v size="$(stat -c %s "$file")" -v fl="$floor" -v c="$compute" \
      -v e="$engine" -v h="$handover" -v t0="$start" -v t1="$end" -v p="$peak" \
      'BEGIN { t = t1 - t0; o = t - c; s = t - e
               printf "%-10s %-4s %7s %8.1f %8.3f %9.3f %9.3f %10.3f %8.3f %9.3f %7.1f %8.3f %7.1f %9.0f\n", n, f, th, size / 1e6,
                      fl, c, e, h, t, o, (fl > 0 ? o / fl : 0), s, (fl > 0 ? s / fl : 0), p * 1024 / (2 * int(sqrt(n / 2) + 0.5) ^ 2) }'
  done
done
