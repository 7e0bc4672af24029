#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Hostile model files against the room's model reader: each case of bench/fab_model_hostile.py
# read by build/bench/fab_model_read_probe in a process of its own (status, milliseconds, peak
# memory), then the whole application started with those files as the user's models, timed to
# its first frame (build/bench/frame_probe; starts its own Xvfb when DISPLAY is not set). A case
# still running after LIMIT seconds (60) is stopped and reported as such.
#
#   bench/fab_model_hostile.sh [build-dir]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
limit=${LIMIT:-60}
# shellcheck source=bench_display.sh
. "$root/bench/bench_display.sh" fab-model-hostile
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); cores: $(nproc)"

models=$work/models
python3 "$root/bench/fab_model_hostile.py" "$models"
echo "== one model per process"
for model in "$models"/*.gl*; do
  out=$(timeout -s KILL "$limit" "$build/bench/fab_model_read_probe" "$model" 2>&1)
  rc=$?
  out=$(tr -s '\n' ' ' <<<"$out")
  case $rc in
    0) ;;
    137) out="still reading after ${limit} s: stopped" ;;
    *) out="ended with status $rc: $out" ;;
  esac
  printf '%-22s %s\n' "$(basename "$model")" "${out:-ended with no output (status $rc)}"
done

echo "== the application with hostile models in the user's data folder (first frame)"
data=$work/data
python3 "$root/bench/fab_model_hostile.py" "$data/cinequill3d/FabAssets" --as-room
XDG_DATA_HOME=$data /usr/bin/python3 - "$build/bench/frame_probe" "$limit" <<'PY'
import resource, subprocess, sys, time
probe, limit = sys.argv[1], float(sys.argv[2])
t0 = time.monotonic()
try:
    out = subprocess.run([probe, "app"], capture_output=True, text=True, timeout=limit).stdout
except subprocess.TimeoutExpired:
    print(f"no first frame after {limit:.0f} s: stopped")
    sys.exit(0)
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
lines = dict(l.split("=", 1) for l in out.splitlines() if "=" in l)
if "first_frame_monotonic" not in lines:
    print(f"no first frame: the process ended ({out.strip()[-200:]!r}), peak memory {rss} MB")
else:
    ms = lambda key: round((float(lines[key]) - t0) * 1000)
    print(f"window built {ms('loaded_monotonic')} ms, first frame {ms('first_frame_monotonic')} ms after start; peak memory {rss} MB")
PY
