#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Our LZFSE encoder (bench/lzfse_cli) against another LZFSE tool with the same command line
(`TOOL -encode -i IN -o OUT`), whole processes, on every test vector of 4 KB and more plus
250 KB of generated text. Both run pinned to one core, alternating, and the best of the rounds
counts (the least disturbed run of each). Two figures: the whole process's wall time, and the
encode call alone as each tool's verbose mode reports it ("call"), which process start-up and
file input and output do not blur.
The other tool decodes our output and must give the input back; the packed sizes are printed.

    bench/lzfse_reference_bench.py BUILD_DIR OTHER_TOOL [ROUNDS] [CORE]
"""
import os
import random
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VECTORS = os.path.join(ROOT, "kit/reel/testdata/lzfse")


def run(cmd):
    """Wall seconds of one child process and the seconds its verbose line gives the encode call."""
    start = time.perf_counter()
    done = subprocess.run(cmd + ["-v"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("failed: " + " ".join(cmd))
    speed = re.search(r"Speed: ([0-9.]+) ns/B", done.stderr)
    if not speed:
        sys.exit("no speed line from: " + " ".join(cmd))
    return wall, float(speed.group(1)) * 1e-9 * os.path.getsize(cmd[3])


def text(size):
    """Words, punctuation, line breaks and numbers in a fixed pseudo-random order."""
    words = ["the", "projector", "screen", "seat", "row", "acoustic", "panel", "throw", "distance", "of", "and",
             "subwoofer", "a", "is", "lumen", "calibration", "amplifier", "speaker", "ceiling", "wall", "carpet",
             "curtain", "bass", "treble"]
    rng = random.Random(5)
    parts = []
    length = 0
    while length < size:
        part = rng.choice(words) + rng.choice([" ", " ", " ", ", ", ".\n"])
        if rng.randrange(20) == 0:
            part += "%d " % rng.randrange(100000)
        parts.append(part)
        length += len(part)
    return "".join(parts)[:size].encode()


def best(samples):
    return min(s[0] for s in samples), min(s[1] for s in samples)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    ours_tool = os.path.join(sys.argv[1], "bench/lzfse_cli")
    other_tool = sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    core = sys.argv[4] if len(sys.argv) > 4 else str(os.cpu_count() - 1)
    os.sched_setaffinity(0, {int(core)})  # children inherit the core
    with tempfile.TemporaryDirectory() as tmp:
        files = [(name, os.path.join(VECTORS, name + ".bin"))
                 for name in ["text_4096", "mixed_blocks", "actions_40k", "random_64k", "text_120k", "actions_200k",
                              "repetitive_300k"]]
        generated = os.path.join(tmp, "text_250k.bin")
        with open(generated, "wb") as f:
            f.write(text(250000))
        files.append(("text_250k", generated))
        tools = {"ours": ours_tool, "other": other_tool}

        def encode(tool, src, dst):
            return [tool, "-encode", "-i", src, "-o", dst]

        print("core %s, best of %d alternating rounds" % (core, rounds))
        print("%-16s %8s | %9s %9s %6s | %9s %9s %6s | %8s %8s" %
              ("file", "bytes", "ours ms", "other ms", "wall", "ours call", "other call", "call", "ours B",
               "other B"))
        worst = {"wall": 0.0, "call": 0.0}
        for name, path in files:
            samples = {n: [] for n in tools}
            packed = {n: os.path.join(tmp, name + "." + n + ".lzfse") for n in tools}
            for _ in range(rounds):
                for n, tool in tools.items():
                    samples[n].append(run(encode(tool, path, packed[n])))
            b = {n: best(s) for n, s in samples.items()}
            back = os.path.join(tmp, name + ".back")
            subprocess.run([other_tool, "-decode", "-i", packed["ours"], "-o", back], check=True)
            with open(path, "rb") as f, open(back, "rb") as g:
                if f.read() != g.read():
                    sys.exit("%s: the other tool does not decode our output to the input" % name)
            size = {n: os.path.getsize(p) for n, p in packed.items()}
            wall = b["ours"][0] / b["other"][0]
            call = b["ours"][1] / max(b["other"][1], 1e-9)
            worst = {"wall": max(worst["wall"], wall), "call": max(worst["call"], call)}
            print("%-16s %8d | %9.3f %9.3f %6.2f | %9.3f %9.3f %6.2f | %8d %8d" %
                  (name, os.path.getsize(path), b["ours"][0] * 1e3, b["other"][0] * 1e3, wall, b["ours"][1] * 1e3,
                   b["other"][1] * 1e3, call, size["ours"], size["other"]))
        print("ratio ours/other encode, worst file: whole process %.2f, encode call %.2f (target <= 1.0)" %
              (worst["wall"], worst["call"]))


if __name__ == "__main__":
    main()
