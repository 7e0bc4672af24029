# SPDX-License-Identifier: GPL-3.0-or-later
import re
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


if __name__ == "__main__":
    unittest.main()
