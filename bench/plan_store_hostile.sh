#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A saved plan of 100 MB in the local defaults store (a JSON document padded with numbers, as
# a damaged or hostile store could hold): the application is started over it and timed to its
# first frame with its peak memory (build/bench/frame_probe; its own Xvfb when DISPLAY is not
# set), then the store's keys are listed with their sizes. A start still running after LIMIT
# seconds (120) is stopped and reported as such.
#
#   bench/plan_store_hostile.sh [build-dir]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
limit=${LIMIT:-120}
# shellcheck source=bench_display.sh
. "$root/bench/bench_display.sh" plan-store-hostile
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); cores: $(nproc)"
store=$XDG_DATA_HOME/korvana/defaults.sqlite3
mkdir -p "$(dirname "$store")"
/usr/bin/python3 - "$store" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS korvana_defaults (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)")
padding = ",".join(["0"] * (50 * 1024 * 1024))  # 100 MB of numbers
value = ('{"room":{"widthM":5.5},"padding":[' + padding + ']}').encode()
db.execute("INSERT OR REPLACE INTO korvana_defaults VALUES (?, ?)", ("com.korvana.cinequill.room_plan", value))
db.commit()
print(f"stored plan: {len(value)} bytes")
PY
/usr/bin/python3 - "$build/bench/frame_probe" "$limit" <<'PY'
import resource, subprocess, sys, time
probe, limit = sys.argv[1], float(sys.argv[2])
t0 = time.monotonic()
try:
    out = subprocess.run([probe, "app"], capture_output=True, text=True, timeout=limit).stdout
except subprocess.TimeoutExpired:
    print(f"no first frame after {limit:.0f} s: stopped; peak memory {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024} MB")
    sys.exit(0)
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
lines = dict(l.split("=", 1) for l in out.splitlines() if "=" in l)
if "first_frame_monotonic" not in lines:
    print(f"no first frame: the process ended, peak memory {rss} MB")
else:
    ms = lambda key: round((float(lines[key]) - t0) * 1000)
    print(f"window built {ms('loaded_monotonic')} ms, first frame {ms('first_frame_monotonic')} ms after start; peak memory {rss} MB")
PY
/usr/bin/python3 - "$store" <<'PY'
import sqlite3, sys
for key, size in sqlite3.connect(sys.argv[1]).execute("SELECT key, length(value) FROM korvana_defaults ORDER BY key"):
    print(f"  {key}: {size} bytes")
PY
