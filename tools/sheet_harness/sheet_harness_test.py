#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""korvana-sheets as a developer runs it: --help and --version need no display, a wrong word is
a usage error, no display is a plain error rather than a crash, and --screenshot saves the
window with the sheet open and ends.

usage: sheet_harness_test.py PATH-TO-KORVANA-SHEETS VERSION
"""
import os
import subprocess
import sys
import tempfile
import unittest

SHEETS = None
VERSION = None


def run(*args, env):
    return subprocess.run([SHEETS, *args], capture_output=True, text=True, timeout=300, env=env)


class SheetHarness(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="korvana-sheets-test-")
        self.addCleanup(scratch.cleanup)
        self.tmp = scratch.name
        # No display of any kind, and data of its own (the studio pass records a visit).
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            self.env[name] = os.path.join(self.tmp, name.lower())
            os.makedirs(self.env[name], mode=0o700)

    def test_help_version_and_usage_errors_need_no_display(self):
        for flag in ("--help", "-h"):
            r = run(flag, env=self.env)
            self.assertEqual((r.returncode, r.stderr), (0, ""), flag)
            self.assertTrue(r.stdout.startswith("usage: korvana-sheets voice|studio-pass"), r.stdout)
        r = run("--version", env=self.env)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "korvana-sheets %s\n" % VERSION, ""))
        for args in ((), ("hub",), ("voice", "voice"), ("voice", "--screenshot"), ("voice", "--bogus")):
            r = run(*args, env=self.env)
            self.assertEqual(r.returncode, 2, args)
            self.assertIn("usage: korvana-sheets", r.stderr, args)

    def test_no_display_is_an_error_not_a_crash(self):
        r = run("voice", env=self.env)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("korvana-sheets: no display", r.stderr)

    def test_screenshot_shows_the_open_sheet(self):
        for sheet in ("voice", "studio-pass"):
            shot = os.path.join(self.tmp, sheet + ".png")
            r = run(sheet, "--screenshot", shot, env=self.env)
            self.assertEqual(r.returncode, 0, (sheet, r.stderr))
            identify = subprocess.run(["identify", "-format", "%m %w %h %k", shot],
                                      capture_output=True, text=True, timeout=60)
            self.assertEqual(identify.returncode, 0, identify.stderr)
            kind, width, height, colours = identify.stdout.split()
            self.assertEqual((kind, int(width), int(height)), ("PNG", 720, 820), sheet)
            # The window's plain background alone would be one colour; the open sheet's
            # text, buttons and shading make hundreds.
            self.assertGreater(int(colours), 50, sheet)
        r = run("voice", "--screenshot", os.path.join(self.tmp, "no", "such", "folder.png"), env=self.env)
        self.assertEqual(r.returncode, 1)
        self.assertIn("could not write", r.stderr)


if __name__ == "__main__":
    SHEETS = sys.argv.pop(1)
    VERSION = sys.argv.pop(1)
    unittest.main()
