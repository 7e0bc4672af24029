# SPDX-License-Identifier: GPL-3.0-or-later
"""The window as a desktop's task bar and window switcher see it: the application's icon and the
window class its launcher entry names."""
import subprocess
import unittest

from harness import AppSession


def icons(window):
    """The images of _NET_WM_ICON as [(width, height, [ARGB pixel, ...]), ...]."""
    out = subprocess.run(["xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "=$0+", "_NET_WM_ICON"],
                         capture_output=True, text=True, check=True, timeout=30).stdout
    if "=" not in out:
        return []
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    images = []
    while len(values) >= 2:
        width, height = values[0], values[1]
        images.append((width, height, values[2:2 + width * height]))
        values = values[2 + width * height:]
    return images


def channels(argb):
    return (argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255


class DesktopWindowTest(unittest.TestCase):
    def test_window_shows_the_application_icon(self):
        with AppSession() as app:
            images = icons(app.window)
            self.assertTrue(images, "_NET_WM_ICON is missing")
            width, height, pixels = max(images, key=lambda image: image[0])
            self.assertGreaterEqual(width, 32)
            self.assertEqual(len(pixels), width * height)
            # The icon's picture, not a blank square: its blue screen and amber light cone.
            opaque = [channels(p) for p in pixels if channels(p)[0] > 200]
            self.assertGreater(len(opaque), width * height // 3)
            self.assertTrue(any(b > r + 60 for _, r, _, b in opaque), "the screen's blue")
            self.assertTrue(any(r > 200 and g > 120 and b < 120 for _, r, g, b in opaque), "the cone's amber")

            wm_class = subprocess.run(["xprop", "-id", app.window, "WM_CLASS"], capture_output=True, text=True,
                                      check=True, timeout=30).stdout
            self.assertIn('"cinequill3d"', wm_class)  # the launcher entry's StartupWMClass


if __name__ == "__main__":
    unittest.main()
