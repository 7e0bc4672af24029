#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The standard reel export (1080x1920, 60 fps, 90 frames) against the ffmpeg tool encoding the
same 90 frames from raw BGRA with the same encoder and settings, in the same run. Prints wall
time, CPU time (user + system) and peak RSS of each (median of the runs) and their ratios.
With --baseline, another korvana binary (an earlier build) is measured in the same rounds too.
The runs are interleaved, so all of them see the same machine load; the load average is
printed before and after.

    bench/reel_export_bench.py BUILD_DIR [RUNS] [--baseline KORVANA]
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time


def measure(cmd):
    """Wall seconds, CPU seconds and peak RSS (MB) of one child process."""
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execvp(cmd[0], cmd)
    start = time.monotonic()
    _, status, usage = os.wait4(pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(cmd))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    args = sys.argv[1:]
    baseline = None
    if "--baseline" in args:
        at = args.index("--baseline")
        baseline = args[at + 1]
        del args[at:at + 2]
    build = args[0] if len(args) > 0 else "build"
    runs = int(args[1]) if len(args) > 1 else 3
    korvana = os.path.join(build, "tools/korvana/korvana")
    dump = os.path.join(build, "bench/reel_frames_dump")
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "frames.bgra")
        settings = subprocess.run([dump, raw, "1080", "1920", "90"], check=True, capture_output=True,
                                  text=True).stdout.split("\n")
        preset, params = settings[0], settings[1]
        outputs = {"export": os.path.join(tmp, "ours.mp4"), "ffmpeg": os.path.join(tmp, "cli.mp4")}
        commands = {
            "export": [korvana, "reel", "export", "-o", outputs["export"]],
            "ffmpeg": ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1080x1920",
                       "-r", "60", "-i", raw, "-c:v", "libx265", "-preset", preset, "-b:v", "4800k",
                       "-x265-params", params, "-pix_fmt", "yuv420p", "-tag:v", "hvc1", "-movflags", "+faststart",
                       outputs["ffmpeg"]],
        }
        if baseline:
            outputs["baseline"] = os.path.join(tmp, "baseline.mp4")
            commands["baseline"] = [baseline, "reel", "export", "-o", outputs["baseline"]]
        results = {name: [] for name in commands}
        print("load average before: %.1f %.1f %.1f on %d CPUs" % (os.getloadavg() + (os.cpu_count(),)))
        for _ in range(runs):  # interleaved, so all see the same machine load
            for name, cmd in commands.items():
                results[name].append(measure(cmd))
        print("load average after:  %.1f %.1f %.1f" % os.getloadavg())
        print("libx265 -preset %s -x265-params %s" % (preset, params))
        med = {}
        for name, samples in results.items():
            wall = statistics.median(s[0] for s in samples)
            cpu = statistics.median(s[1] for s in samples)
            rss = max(s[2] for s in samples)
            med[name] = (wall, cpu, rss)
            print("%-8s wall %6.2f s (runs: %s)  CPU %6.2f s  peak RSS %6.1f MB" %
                  (name, wall, ", ".join("%.2f" % s[0] for s in samples), cpu, rss))
        for name in [n for n in ("export", "baseline") if n in med]:
            print("ratio %s/ffmpeg: wall %.2f (target <= 1.0), CPU %.2f, RSS %.2f; peak RSS %.0f MB (target <= 350)" %
                  (name, med[name][0] / med["ffmpeg"][0], med[name][1] / med["ffmpeg"][1],
                   med[name][2] / med["ffmpeg"][2], med[name][2]))
        for name, path in outputs.items():
            print("%s: %d bytes" % (os.path.basename(path), os.path.getsize(path)))


if __name__ == "__main__":
    main()
