#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up and frame rate of the live room, measured side by side in one run with a minimal Qt
# Quick 3D window (one cube, one light, same 960 × 680 size): the showcase room against the cube,
# and the user's own room (a plan of 4 rows of 6, bench/plans/four_by_six.json) against the
# showcase. Then the main thread's cost per frame, and a drag of a Plan panel value across its
# range with the user's room showing. Ratios are of medians of alternating runs.
# Needs a build with benchmarks (build/bench/frame_probe, scene_bench) and an X display with GLX;
# starts its own Xvfb when DISPLAY is not set.
#
#   bench/scene_bench.sh [build-dir]          RUNS (warm runs, 7) and COLD_RUNS (5) set the counts
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
probe=$build/bench/frame_probe
plan=$root/bench/plans/four_by_six.json
# shellcheck source=bench_display.sh
. "$root/bench/bench_display.sh" scene-bench
runs=${RUNS:-7}
cold_runs=${COLD_RUNS:-5}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); cores: $(nproc); renderer via $probe"

# The three programs measured; each keeps its own shader caches (XDG_CACHE_HOME) between runs.
programs=(cube showcase myroom)
args_of() {
  case $1 in
    cube) echo "cube" ;;
    showcase) echo "app --room showcase" ;;
    myroom) echo "app --room my --plan $plan" ;;
  esac
}

first_frame_ms() {  # first_frame_ms CPUS CACHE ARGS... -> "LOADED FIRST": ms from spawn to window built, to first frame
  # Each program's saved choices (room, plan) in a data folder of its own.
  XDG_CACHE_HOME=$2 XDG_DATA_HOME=$work/data-$(basename "$2") /usr/bin/python3 - "$1" "$probe" "${@:3}" <<'PY'
import subprocess, sys, time
cpus, probe, args = sys.argv[1], sys.argv[2], sys.argv[3:]
cmd = [probe, *args] if cpus == "all" else ["taskset", "-c", cpus, probe, *args]
t0 = time.monotonic()
out = subprocess.run(cmd, capture_output=True, text=True, timeout=120).stdout
def at(key):
    line = [l for l in out.splitlines() if l.startswith(key + "=")][0]
    return round((float(line.split("=")[1]) - t0) * 1000)
print(at("loaded_monotonic"), at("first_frame_monotonic"))
PY
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# median_of COLUMN FILE
median_of() { awk -v c="$1" '{print $c}' "$2" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a/b}'; }

echo "== time from process start to first frame"
for cpus in all 0,1; do
  # Cold: every run with empty caches, as the first launch after installing.
  for p in "${programs[@]}"; do : >"$work/cold-$p.txt"; done
  for i in $(seq 1 "$cold_runs"); do
    for p in "${programs[@]}"; do
      cache=$work/cold-cache-$cpus-$p-$i
      # shellcheck disable=SC2046
      first_frame_ms "$cpus" "$cache" $(args_of "$p") >>"$work/cold-$p.txt"
    done
  done
  # Warm: one cold run each fills the caches, then alternating runs.
  for p in "${programs[@]}"; do
    # shellcheck disable=SC2046
    first_frame_ms "$cpus" "$work/cache-$cpus-$p" $(args_of "$p") >/dev/null
    : >"$work/warm-$p.txt"
  done
  for _ in $(seq 1 "$runs"); do
    for p in "${programs[@]}"; do
      # shellcheck disable=SC2046
      first_frame_ms "$cpus" "$work/cache-$cpus-$p" $(args_of "$p") >>"$work/warm-$p.txt"
    done
  done
  for kind in warm cold; do
    cube=$(median_of 2 "$work/$kind-cube.txt"); showcase=$(median_of 2 "$work/$kind-showcase.txt")
    mine=$(median_of 2 "$work/$kind-myroom.txt")
    echo "cpus=$cpus $kind: one-cube $cube ms, showcase $showcase ms, my room (4 x 6) $mine ms;" \
         "showcase/cube $(ratio "$showcase" "$cube"), my room/showcase $(ratio "$mine" "$showcase")"
  done
  echo "          warm window built at: one-cube $(median_of 1 "$work/warm-cube.txt") ms," \
       "showcase $(median_of 1 "$work/warm-showcase.txt") ms, my room $(median_of 1 "$work/warm-myroom.txt") ms"
done

echo "== frames per second at 960x680 while the camera orbits (real swapped frames, 6 s after 2 s warm-up)"
probe_line() {  # probe_line CPUS ARGS...
  local cmd=("$probe" "${@:2}" --seconds 6)
  [ "$1" != all ] && cmd=(taskset -c "$1" "${cmd[@]}")
  "${cmd[@]}" 2>/dev/null | grep -E "^(fps|cpu_ms_per_frame)=" | tr "\n" " "
}
for cpus in 0,1 all; do
  # shellcheck disable=SC2046
  for p in cube showcase myroom; do
    echo "cpus=$cpus $p (auto quality): $(probe_line "$cpus" $(args_of "$p"))"
  done
  # shellcheck disable=SC2046
  echo "cpus=$cpus showcase (full quality): $(probe_line "$cpus" $(args_of showcase) --quality full)"
done

echo "== a drag of the upright eye height across its range and back, a step per frame, my room (4 x 6) showing"
for cpus in 0,1 all; do
  cmd=("$probe" app --room my --plan "$plan" --plan-drag --seconds 6)
  [ "$cpus" != all ] && cmd=(taskset -c "$cpus" "${cmd[@]}")
  echo "cpus=$cpus: $("${cmd[@]}" 2>/dev/null | grep -E "^(fps|longest_frame_ms|frames_over_16_7_ms)=" | tr "\n" " ")"
done

echo "== main-thread time per frame: store step + syncVisuals"
QT_QPA_PLATFORM=offscreen "$build/bench/scene_bench" --benchmark_format=console 2>/dev/null | grep -E 'median|mean'
