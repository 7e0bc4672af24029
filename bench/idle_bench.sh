#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the live room costs when nobody touches it, and that drawing on demand keeps its pace
# while something moves: processor use of the idle window over 10 s (in percent of one core;
# the room should sleep, well under 2 %), then the frame rate while the recliners' spring keeps
# moving and while the camera orbits, both at 960 × 680, as fast as the display takes frames (Xvfb
# has no vertical sync, so there more than 60 a second).
# Needs a build with benchmarks (build/bench/frame_probe) and an X display with GLX; starts its
# own Xvfb when DISPLAY is not set.
#
#   bench/idle_bench.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
probe=$build/bench/frame_probe
# shellcheck source=bench_display.sh
. "$root/bench/bench_display.sh" idle-bench
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); cores: $(nproc); renderer via $probe"

probe() {  # probe CPUS ARGS... -> the probe's fps= and cpu_percent= lines on one line
  local cmd=("$probe" app "${@:2}")
  [ "$1" != all ] && cmd=(taskset -c "$1" "${cmd[@]}")
  "${cmd[@]}" 2>/dev/null | grep -E "^(fps|cpu_percent)=" | tr "\n" " "
}

for cpus in all 0,1; do
  echo "== cpus=$cpus"
  # Three seconds for the start-up and the footrests to settle, then ten seconds of nothing.
  echo "idle window, 10 s:            $(probe "$cpus" --still --warmup 3 --seconds 10)"
  echo "spring moving (toggled 0.4 s): $(probe "$cpus" --still --toggle-recliners 400 --seconds 6)"
  echo "camera orbiting:              $(probe "$cpus" --seconds 6)"
done
