# SPDX-License-Identifier: GPL-3.0-or-later
"""The main window read the way a screen reader reads it (AT-SPI), driven with real key presses,
and looked at in screenshots."""
import os
import time
import unittest

from harness import AppSession

# Under a locale that measures in metres the dock's seating distance is in metres, as the Plan
# panel's lengths are; elsewhere in feet.
METRIC = (os.environ.get("LC_ALL") or os.environ.get("LANG") or "").startswith("de_DE")


def seat_label(feet):
    return "Sit %.2f m" % (feet * 0.3048) if METRIC else "Sit %.1f'" % feet


INITIAL = {
    "banner": "7.1.4 Dolby Atmos · 40° THX Reference FOV",
    "fov": "44.4°",
    "contrast": "420:1 Reference",
    "screen": '135" Screen',
    "seat": seat_label(12.0),
}


ROOM_BUTTONS = {"THX 40°", "Blackout", "Recline", "7.1.4 Atmos"}


class Window:
    """The window's controls and state texts, read from the accessibility tree."""

    def __init__(self, app):
        self.root = app.accessible()

    def nodes(self):
        found = []

        def walk(node):
            for child in node:
                if child is not None:
                    found.append(child)
                    walk(child)

        walk(self.root)
        return found

    def texts(self):
        import pyatspi

        labels = [n for n in self.nodes() if n.getRole() == pyatspi.ROLE_LABEL]
        by_description = {n.description: n.name for n in labels if n.description}
        plain = [n.name for n in labels if not n.description]
        return {
            "banner": plain[0] if plain else None,
            "fov": by_description.get("VIEW FOV"),
            "contrast": by_description.get("CONTRAST"),
            "screen": plain[1] if len(plain) > 1 else None,
            "seat": plain[2] if len(plain) > 2 else None,
        }

    def buttons(self):
        """The top bar's and the dock's buttons (the suite toolbar has its own test)."""
        import pyatspi

        return {n.name: n.getState().contains(pyatspi.STATE_CHECKED)
                for n in self.nodes()
                if n.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX)
                and n.name in ROOM_BUTTONS}

    def sliders(self):
        import pyatspi

        return [(n.name, n.queryValue().currentValue) for n in self.nodes() if n.getRole() == pyatspi.ROLE_SLIDER]

    # The limits of the waits only end a failing run: a loaded machine may take long to answer.
    def wait_for(self, key, expected, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            current = self.texts()
            if current[key] == expected or time.monotonic() > deadline:
                return current
            time.sleep(0.1)

    def focus_name(self):
        """The name of the node with the keyboard focus, or None."""
        import pyatspi

        for node in self.nodes():
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node.name
        return None

    def settle_keys(self, app):
        """Returns once the app has handled every key sent before: it sends Tab after them and
        waits for the focus to move, which it does only after the keys before it."""
        before = self.focus_name()
        app.key("Tab")
        return self.wait_until(lambda: self.focus_name() != before, True)

    def wait_until(self, read, expected, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            value = read()
            if value == expected or time.monotonic() > deadline:
                return value
            time.sleep(0.1)


def count(pixels, predicate, region=None):
    width, height, rows = pixels
    x0, y0, x1, y1 = region or (0, 0, width, height)
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if predicate(rows[y][x]))


def screen_glow(p):  # the lit projection screen: bright cyan-white
    return p[0] > 90 and p[1] > 200 and p[2] > 200


def amber_gold(p):  # the dock's active buttons and the calibration capsule
    return abs(p[0] - 250) < 12 and abs(p[1] - 189) < 14 and abs(p[2] - 61) < 16


def cone_glow(p):  # light added by the amber height-speaker cones
    return p[0] > 110 and p[0] - p[2] > 45 and p[1] > 70


class MainWindowTest(unittest.TestCase):
    def test_reads_the_initial_room(self):
        with AppSession() as app:
            window = Window(app)
            self.assertEqual(window.wait_for("banner", INITIAL["banner"]), INITIAL)
            buttons = window.buttons()
            self.assertEqual(buttons, {"THX 40°": False, "Blackout": True, "Recline": True, "7.1.4 Atmos": True})
            self.assertEqual(window.sliders(), [('135" Screen', 135.0), (seat_label(12.0), 12.0)])

    def test_keys_change_the_room_once_per_press(self):
        with AppSession() as app:
            window = Window(app)
            window.wait_for("banner", INITIAL["banner"])
            # Start once the room is on screen: the first frames, which build the shaders, keep
            # the app busy enough to hold key presses back and spread them apart.
            app.wait_for_pixels(screen_glow, 20000)
            steps = [
                # (keys typed ~12 ms apart, what the window then says)
                (["space", "space"], {"banner": "Room Lights On · Wall Glare Active (68:1)",
                                      "contrast": "68:1 Glare Wash"}),
                (["r", "r"], {"banner": "THX 40° Calibrated · Sit 13.5 ft · Throw 13.5 ft",
                              "seat": seat_label(13.4723), "fov": "40.0°"}),
                (["1", "1"], {"banner": "Recliners Upright"}),
                (["2", "2"], {"banner": "Atmos Acoustic Rays Hidden"}),
                (["x"], {"banner": "Atmos Acoustic Rays Hidden"}),
            ]
            for keys, expected in steps:
                app.key(*keys)
                window.wait_for("banner", expected["banner"])
                # Had the second, bounced press acted, it would have by the time a later key has.
                self.assertTrue(window.settle_keys(app), "Tab moves the focus")
                texts = window.texts()
                for key, value in expected.items():
                    self.assertEqual(texts[key], value, "after %s" % keys)
            self.assertEqual(window.buttons(),
                             {"THX 40°": False, "Blackout": False, "Recline": False, "7.1.4 Atmos": False})

    def test_screenshot_shows_the_room_and_its_cones(self):
        with AppSession() as app:
            window = Window(app)
            window.wait_for("banner", INITIAL["banner"])
            before = app.wait_for_pixels(screen_glow, 20000)
            width, height, _ = before
            self.assertGreater(count(before, screen_glow), 20000, "the lit screen")
            self.assertGreater(count(before, amber_gold), 8000, "the amber panels and buttons")
            # The room between the top bar and the dock: background and floor are dark blue.
            middle = (0, height // 5, width, height * 4 // 5)
            cones_before = count(before, cone_glow, middle)
            self.assertGreater(cones_before, 15000, "the height cones glow")

            app.key("2")
            window.wait_for("banner", "Atmos Acoustic Rays Hidden")
            shots = []

            def cones_gone():
                shots.append(app.screenshot_pixels())
                return count(shots[-1], cone_glow, middle) < cones_before // 5

            self.assertTrue(window.wait_until(cones_gone, True, timeout=180), "the cones are gone")
            after = shots[-1]
            self.assertGreater(count(after, screen_glow), 20000, "the screen still glows")


if __name__ == "__main__":
    unittest.main()
