# SPDX-License-Identifier: GPL-3.0-or-later
import os
import re
import subprocess
import tempfile
import unittest

from harness import AppSession


class WindowTest(unittest.TestCase):
    def test_opens_one_window_with_minimum_size(self):
        with AppSession() as app:
            width, height = app.geometry()
            self.assertGreaterEqual(width, 960)
            self.assertGreaterEqual(height, 680)
            hints = app.normal_hints()
            match = re.search(r"minimum size: (\d+) by (\d+)", hints)
            self.assertIsNotNone(match, hints)
            self.assertEqual((int(match.group(1)), int(match.group(2))), (960, 680))
            self.assertIsNone(app.process.poll(), "the app is still running")


    def test_opens_inside_a_small_screen(self):
        # A 960 by 680 screen of its own: the whole window, its dock included, is on it.
        with tempfile.TemporaryFile() as log:
            read, write = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "960x680x24", "-nolisten", "tcp",
                                     "+extension", "GLX"], pass_fds=(write,), stdout=log, stderr=log)
            os.close(write)
            try:
                with os.fdopen(read) as displays:
                    display = ":" + displays.readline().strip()
                with AppSession(env={"DISPLAY": display}) as app:
                    self.assertEqual(app.geometry(), (960, 680))
            finally:
                xvfb.terminate()
                xvfb.wait(timeout=30)


if __name__ == "__main__":
    unittest.main()
