#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks `korvana foley render --dry` against the cue formulas, recomputed here in single
precision (every operation rounded to float32, sin and exp taken in double and rounded), and
that a render through an acoustic space has the take's length plus its tail."""
import math
import struct
import subprocess
import sys
import tempfile
import os

KORVANA = sys.argv[1]
CUES = ["softCloseLatch", "hydraulicDoor", "timberStep", "rainRoof", "steelHawserCreak",
        "watchEscapement", "subBassThump", "uiGlassConfirm"]
LONG = {"hydraulicDoor", "subBassThump", "rainRoof"}


def f(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def fsin(x):
    return f(math.sin(x))


def fexp(x):
    return f(math.exp(x))


TWO_PI, PI = f(6.283185), f(3.1415925)


def mul(*xs):
    r = xs[0]
    for x in xs[1:]:
        r = f(r * x)
    return r


def take_samples(c, k):
    d = f(0.36) if CUES[c] in LONG else f(0.22)
    n_frames = int((0.36 if CUES[c] in LONG else 0.22) * 44100)
    m = f(1.0 + f(f(0.045) * f(k - 1)))
    x = (0x9E3779B9 + 7919 * c + 104729 * k) & 0xFFFFFFFF
    left, right = [], []
    for j in range(n_frames):
        t = f(f(j) / f(44100.0))
        u = f(t / d)
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        n = f(f((x & 0xFFFF) / 32768.0) - 1.0)
        env = fexp(mul(-6.5, u))
        gate = lambda a: 1.0 if u > f(a) else 0.0
        after = lambda a: max(f(u - f(a)), 0.0)
        name = CUES[c]
        if name == "softCloseLatch":
            s = mul(0.85, f(f(mul(0.65, fexp(mul(-14.0, u)), fsin(mul(TWO_PI, 115.0, m, t)))
                              + mul(0.35, gate(0.18), fexp(mul(-32.0, after(0.18))), fsin(mul(TWO_PI, 1450.0, m, t))))
                            + mul(0.12, n, fexp(mul(-18.0, u)))))
        elif name == "hydraulicDoor":
            s = mul(0.85, f(mul(0.24, n, fsin(mul(PI, u)))
                            + mul(0.38, env, fsin(mul(TWO_PI, m, f(180.0 + mul(95.0, u)), t)))))
        elif name == "timberStep":
            s = mul(0.85, f(mul(0.58, fexp(mul(-16.0, u)), fsin(mul(TWO_PI, 165.0, m, t)))
                            + mul(0.22, n, fexp(mul(-22.0, u)))))
        elif name == "rainRoof":
            s = mul(0.8, f(mul(0.45, n, f(0.35 + mul(0.45, fsin(mul(90.0, m, t)))), fexp(mul(-3.5, u)))
                           + mul(0.18, fexp(mul(-12.0, u)), fsin(mul(TWO_PI, 820.0, m, t)))))
        elif name == "steelHawserCreak":
            s = mul(0.85, f(mul(0.14, n, env)
                            + mul(0.48, env, fsin(mul(TWO_PI, f(mul(240.0, m) + mul(35.0, fsin(mul(42.0, t)))), t)))))
        elif name == "watchEscapement":
            s = f(mul(0.55, fexp(mul(-48.0, u)), fsin(mul(TWO_PI, 3200.0, m, t)))
                  + mul(0.42, gate(0.32), fexp(mul(-44.0, after(0.32))), fsin(mul(TWO_PI, 2400.0, m, t))))
        elif name == "subBassThump":
            s = mul(0.82, fexp(mul(-5.2, u)), fsin(mul(TWO_PI, m, f(92.0 - mul(48.0, u)), t)))
        else:
            s = f(mul(0.36, fexp(mul(-9.0, u)), fsin(mul(TWO_PI, 880.0, m, t)))
                  + mul(0.32, gate(0.12), fexp(mul(-10.0, after(0.12))), fsin(mul(TWO_PI, 1320.0, m, t))))
        s = 0.95 if math.isnan(s) else min(max(s, -0.95), 0.95)
        left.append(s)
        right.append(mul(s, f(0.94 + mul(0.06, fsin(f(mul(28.0, t) + f(k)))))))
    return left, right


def read_wav(path):
    data = open(path, "rb").read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAVE file"
    pos, fmt, samples = 12, None, None
    while pos < len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            samples = struct.unpack("<%df" % (size // 4), body)
        pos += 8 + size + (size & 1)
    assert fmt == (3, 2, 44100, 44100 * 8, 8, 32), fmt
    return samples[0::2], samples[1::2]


def main():
    worst = 0.0
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "take.wav")
        for c, name in enumerate(CUES):
            for k in ((c % 4), 3 - (c % 4)):
                subprocess.run([KORVANA, "foley", "render", name, "--take", str(k), "--dry", "-o", out],
                               check=True, stdout=subprocess.DEVNULL)
                got_l, got_r = read_wav(out)
                want_l, want_r = take_samples(c, k)
                assert len(got_l) == len(want_l), (name, k, len(got_l))
                for a, b in zip(got_l + got_r, want_l + want_r):
                    worst = max(worst, abs(a - b))
        subprocess.run([KORVANA, "foley", "render", "hydraulicDoor", "--space", "concertArena", "--tail", "0.5",
                        "-o", out], check=True, stdout=subprocess.DEVNULL)
        wet_l, _ = read_wav(out)
        assert len(wet_l) == 15876 + 22050, len(wet_l)
        assert max(abs(v) for v in wet_l[15876:]) > 0.001, "no reverb tail"
        bad = subprocess.run([KORVANA, "foley", "render", "thunderClap", "-o", out], capture_output=True)
        assert bad.returncode == 2 and b"unknown cue" in bad.stderr
    print("largest difference from the formulas: %.3g" % worst)
    if worst > 2e-6:
        print("FAIL: the dry takes differ from the formulas by more than float rounding")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
