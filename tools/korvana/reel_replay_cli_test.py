# SPDX-License-Identifier: GPL-3.0-or-later
"""`korvana reel export` and `korvana replay encode|decode`, run as a user would."""
import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import unittest

KORVANA = sys.argv.pop(1) if len(sys.argv) > 1 else os.environ.get("KORVANA_BIN", "korvana")


def korvana(*args, data=None):
    return subprocess.run([KORVANA, *args], input=data, capture_output=True, timeout=600)


class ReelExport(unittest.TestCase):
    def test_prints_the_summary_line_and_the_path(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "clip.mp4")
            run = korvana("reel", "export", "-o", out, "--size", "360x640", "--fps", "30", "--frames", "4")
            self.assertEqual(run.returncode, 0, run.stderr)
            lines = run.stdout.decode().splitlines()
            self.assertRegex(lines[0], r"^360x640 · 30 fps HEVC · \d+ KB \(\d+\.\d\ds\)$")
            self.assertEqual(lines[1], out)
            probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                    "stream=codec_name,nb_read_frames", "-of", "csv=p=0", out],
                                   capture_output=True, text=True)
            self.assertEqual(probe.stdout.strip(), "hevc,4")

    def test_bad_arguments(self):
        self.assertEqual(korvana("reel", "export", "--size", "wide").returncode, 2)
        run = korvana("reel", "export", "-o", "/nonexistent-folder/clip.mp4", "--size", "360x640", "--frames", "1")
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"Could not initialize hardware video writer.", run.stderr)

    def test_a_refused_export_leaves_the_target_alone(self):
        with tempfile.TemporaryDirectory() as tmp:
            precious = os.path.join(tmp, "precious.txt")
            fifo = os.path.join(tmp, "fifo")
            os.mkfifo(fifo)
            for target, args in ((precious, ("--fps", "0")), (precious, ("--size", "361x640")),
                                 (fifo, ("--size", "360x640", "--frames", "1"))):
                with open(precious, "w") as f:
                    f.write("data\n")
                run = korvana("reel", "export", "-o", target, *args)
                self.assertEqual(run.returncode, 1, (target, args))
                with open(precious) as f:
                    self.assertEqual(f.read(), "data\n")
                self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
                self.assertEqual(sorted(os.listdir(tmp)), ["fifo", "precious.txt"])


class Replay(unittest.TestCase):
    package = {"appID": "com.korvana.sonvarapro", "dailySeedID": "2025-03-07", "createdEpochSec": 1741305600,
               "keyframes": [{"tSec": 0.5, "actionTag": "toggle_blackout", "valueA": 1, "valueB": 0}] * 200}

    def test_encode_then_decode_gives_the_package_back(self):
        packed = korvana("replay", "encode", data=json.dumps(self.package).encode())
        self.assertEqual(packed.returncode, 0, packed.stderr)
        self.assertTrue(packed.stdout.startswith(b"bvx"))
        self.assertLess(len(packed.stdout), 50000)
        unpacked = korvana("replay", "decode", data=packed.stdout)
        self.assertEqual(unpacked.returncode, 0, unpacked.stderr)
        self.assertEqual(json.loads(unpacked.stdout), self.package)

    def test_rejects_what_is_not_a_package(self):
        self.assertEqual(korvana("replay", "encode", data=b'{"appID":"x"}').returncode, 1)
        self.assertEqual(korvana("replay", "decode", data=b"plain bytes").returncode, 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
