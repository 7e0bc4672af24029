#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The standard reel export (1080x1920, 60 fps, 90 frames) against the ffmpeg tool encoding the
same 90 frames from raw BGRA with the same encoder and settings, in the same run. Prints wall
time and peak RSS of each (median of the runs) and their ratios.

    bench/reel_export_bench.py BUILD_DIR [RUNS]
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time


def measure(cmd):
    """Wall seconds and peak RSS (MB) of one child process."""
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
    return wall, usage.ru_maxrss / 1024.0


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    korvana = os.path.join(build, "tools/korvana/korvana")
    dump = os.path.join(build, "bench/reel_frames_dump")
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "frames.bgra")
        settings = subprocess.run([dump, raw, "1080", "1920", "90"], check=True, capture_output=True,
                                  text=True).stdout.split("\n")
        preset, params = settings[0], settings[1]
        ours = [os.path.join(tmp, "ours.mp4"), os.path.join(tmp, "cli.mp4")]
        export = [korvana, "reel", "export", "-o", ours[0]]
        cli = ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1080x1920", "-r", "60",
               "-i", raw, "-c:v", "libx265", "-preset", preset, "-b:v", "4800k", "-x265-params", params,
               "-pix_fmt", "yuv420p", "-tag:v", "hvc1", "-movflags", "+faststart", ours[1]]
        results = {"export": [], "ffmpeg": []}
        for _ in range(runs):  # interleaved, so both see the same machine load
            results["export"].append(measure(export))
            results["ffmpeg"].append(measure(cli))
        print("libx265 -preset %s -x265-params %s" % (preset, params))
        med = {}
        for name, samples in results.items():
            wall = statistics.median(s[0] for s in samples)
            rss = max(s[1] for s in samples)
            med[name] = (wall, rss)
            print("%-8s wall %6.2f s (runs: %s)  peak RSS %6.1f MB" %
                  (name, wall, ", ".join("%.2f" % s[0] for s in samples), rss))
        print("ratio export/ffmpeg: wall %.2f (target <= 1.0), RSS %.2f; export peak RSS %.0f MB (target <= 350)" %
              (med["export"][0] / med["ffmpeg"][0], med["export"][1] / med["ffmpeg"][1], med["export"][1]))
        for path in ours:
            print("%s: %d bytes" % (os.path.basename(path), os.path.getsize(path)))


if __name__ == "__main__":
    main()
