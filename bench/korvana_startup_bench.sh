#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process time of short korvana commands (start, load, work, exit), measured with
# hyperfine in one run beside /bin/true and Python's start-up, and printed as the ratio to
# /bin/true. Give more than one korvana to compare builds side by side in the same run.
#
#   bench/korvana_startup_bench.sh [KORVANA...]     # default: build/tools/korvana/korvana
#   RUNS=200 bench/korvana_startup_bench.sh build/tools/korvana/korvana /usr/bin/korvana
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$root/build/tools/korvana/korvana"
command -v hyperfine >/dev/null || { echo "needs hyperfine (Debian package hyperfine)" >&2; exit 1; }
runs=${RUNS:-100}
work=$(mktemp -d /tmp/korvana-startup-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The inputs, made by the first korvana given; every one of them reads the same files.
"$1" plan example >"$work/plan.json"
code=$(printf '%s' '{"flags":{"atmos":true,"blackout":true,"recliners":true},"kind":"roomLayout","nodes":[],"parameters":{"screenIn":135,"seatFt":12,"throw":1.38},"presetID":"blackout","schemaVersion":1,"title":"Cinequill 135\" 7.1.4 Atmos"}' |
  "$1" share encode - | sed -n 's/^shareCode: //p')
[ -n "$code" ] || { echo "could not make a share code with $1" >&2; exit 1; }

names=(true python3)
commands=(/bin/true "/usr/bin/python3 -c pass")
for korvana in "$@"; do
  for args in "plan check $work/plan.json" "share decode $code" "--help"; do
    "$korvana" $args >/dev/null || { echo "failed: $korvana $args" >&2; exit 1; }
    names+=("$korvana ${args%% $work*}")
    commands+=("$korvana $args")
  done
done
names=("${names[@]/$code/CODE}")

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); cores: $(nproc); $runs runs each, after 10 warm-up runs"
hyperfine --shell=none --warmup 10 --runs "$runs" --style none --export-json "$work/times.json" \
  "${commands[@]}" >/dev/null
/usr/bin/python3 - "$work/times.json" "${names[@]}" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
names = sys.argv[2:]
true_ms = results[0]["mean"] * 1000
# Wall time is what a user waits; CPU time (user + system) moves less with the machine's load.
cpu = lambda r: (r["user"] + r["system"]) * 1000
true_cpu = cpu(results[0])
print("%-64s %8s %9s %7s %8s %7s" % ("command", "mean ms", "median ms", "÷ true", "cpu ms", "÷ true"))
for name, r in zip(names, results):
    print("%-64s %8.2f %9.2f %7.1f %8.2f %7.1f" % (name[-64:], r["mean"] * 1000, r["median"] * 1000,
                                                   r["mean"] * 1000 / true_ms, cpu(r), cpu(r) / true_cpu))
PY
