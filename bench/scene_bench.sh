#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up and frame-rate of the live room, measured side by side with a minimal Qt Quick 3D
# window (one cube, one light, same 960 × 680 size) in the same run, plus the main thread's
# cost per frame. Needs a build with benchmarks (build/bench/frame_probe, scene_bench) and an
# X display with GLX; starts its own Xvfb when DISPLAY is not set.
#
#   bench/scene_bench.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
probe=$build/bench/frame_probe
# shellcheck source=bench_display.sh
. "$root/bench/bench_display.sh" scene-bench
runs=${RUNS:-7}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); cores: $(nproc); renderer via $probe"

first_frame_ms() {  # first_frame_ms CPUS MODE -> "LOADED FIRST": ms from spawn to window built, to first frame
  /usr/bin/python3 - "$@" <<'PY'
import subprocess, sys, time
cpus, probe, mode = sys.argv[1], sys.argv[2], sys.argv[3]
cmd = [probe, mode] if cpus == "all" else ["taskset", "-c", cpus, probe, mode]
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

echo "== time from process start to first frame (median of $runs, alternating, after one cold run each)"
for cpus in all 0,1; do
  cold_app=$(first_frame_ms "$cpus" "$probe" app | cut -d' ' -f2); cold_cube=$(first_frame_ms "$cpus" "$probe" cube | cut -d' ' -f2)
  : >"$work/app.txt"; : >"$work/cube.txt"
  for _ in $(seq 1 "$runs"); do
    first_frame_ms "$cpus" "$probe" app >>"$work/app.txt"
    first_frame_ms "$cpus" "$probe" cube >>"$work/cube.txt"
  done
  app_ms=$(median_of 2 "$work/app.txt"); cube_ms=$(median_of 2 "$work/cube.txt")
  echo "cpus=$cpus  room ${app_ms} ms  one-cube ${cube_ms} ms  ratio $(awk -v a="$app_ms" -v c="$cube_ms" 'BEGIN{printf "%.2f", a/c}')  (cold: room ${cold_app} ms, cube ${cold_cube} ms)"
  echo "          window built at: room $(median_of 1 "$work/app.txt") ms, one-cube $(median_of 1 "$work/cube.txt") ms"
done

echo "== frames per second at 960x680 (real swapped frames, 6 s after 2 s warm-up)"
for cpus in 0,1 all; do
  for quality in auto full; do
    cmd=("$probe" app --quality "$quality" --seconds 6)
    [ "$cpus" != all ] && cmd=(taskset -c "$cpus" "${cmd[@]}")
    echo "cpus=$cpus room quality=$quality: $("${cmd[@]}" 2>/dev/null | grep -E "^(fps|cpu_ms_per_frame)=" | tr "\n" " ")"
  done
  cmd=("$probe" cube --seconds 6)
  [ "$cpus" != all ] && cmd=(taskset -c "$cpus" "${cmd[@]}")
  echo "cpus=$cpus one-cube: $("${cmd[@]}" 2>/dev/null | grep "^fps=")"
done

echo "== main-thread time per frame: store step + syncVisuals"
QT_QPA_PLATFORM=offscreen "$build/bench/scene_bench" --benchmark_format=console 2>/dev/null | grep -E 'median|mean'
