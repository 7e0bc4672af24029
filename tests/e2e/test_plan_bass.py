# SPDX-License-Identifier: GPL-3.0-or-later
"""The Plan panel's bass the way a screen-reader user reaches it: the plot's description and its
readings with the arrow keys, the figures read as sentences, and a suggestion's "Use" pressed
through AT-SPI, after which the plan has that many subwoofers and the figures are the
suggestion's. Runs under a German locale: every number must still use "."."""
import os
import re
import shutil
import tempfile
import time
import unittest

from harness import AppSession


def walk(node):
    for child in node:
        if child is not None:
            yield child
            yield from walk(child)


class PlanBassTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="plan-bass-home-")

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def wait_until(self, condition, timeout=30):
        from gi.repository import GLib

        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                result = condition()
            except GLib.GError:
                # The tree changed under the walk: look again.
                result = None
            if result:
                return result
            time.sleep(0.2)
        return condition()

    def test_bass_through_atspi(self):
        import pyatspi

        env = {"HOME": self.home, "LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8"}
        with AppSession(env=env) as app:
            root = app.accessible()

            def find(test):
                for node in walk(root):
                    if test(node):
                        return node
                return None

            def list_item(prefix):
                node = find(lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM and n.name.startswith(prefix))
                return node.name if node else None

            def click(node):
                import subprocess
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                                "click", "1"], check=True, timeout=30)

            click(self.wait_until(lambda: find(lambda n: n.name == "Plan")))
            plot = self.wait_until(lambda: find(lambda n: n.getRole() == pyatspi.ROLE_IMAGE
                                                and n.name.startswith("Bass levels")))
            self.assertIsNotNone(plot, "the bass plot is in the panel")
            self.assertEqual(plot.name, "Bass levels at every seat")
            spread = list_item("Spread between seats over 20–80 Hz: ")
            self.assertRegex(spread, r"^Spread between seats over 20–80 Hz: \d+\.\d\d dB$")
            value = spread.split(": ")[1]
            self.assertTrue(plot.description.startswith(
                "Bass level at 6 seats and the main listening position (bold) from 20 to 200 Hz, one line each. "
                "Over 20 to 80 Hz (shaded) the seats spread " + value), plot.description)
            self.assertIn("Axial modes at 23.2, 27.7", plot.description)
            self.assertIn("rigid walls", find(lambda n: n.name.startswith("Model: ")).name)

            # The keyboard walks the plot; each reading is its name.
            plot.queryComponent().grabFocus()
            self.assertTrue(self.wait_until(lambda: plot.name.startswith("Bass levels: Main listening position at 40.0 Hz: ")),
                            plot.name)
            app.key("Right", "Down")
            self.assertTrue(self.wait_until(lambda: plot.name.startswith("Bass levels: Row 1, seat 1 at 41.2 Hz: ")),
                            plot.name)
            self.assertNotRegex(plot.name, r"\d,\d")

            # The search ends with four suggestions; "Use" on the one for two subwoofers.
            use = self.wait_until(lambda: find(lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                               and n.name == "Use the suggested 2 subwoofers"), timeout=60)
            self.assertIsNotNone(use, "the suggestions arrive")
            suggestion = list_item("Suggestion, 2 subwoofers: ")
            suggested = re.search(r"spread between seats (\d+\.\d\d) dB", suggestion).group(1)
            use.queryAction().doAction(0)
            self.assertTrue(self.wait_until(
                lambda: list_item("Spread between seats over 20–80 Hz: ") == "Spread between seats over 20–80 Hz: %s dB" % suggested),
                list_item("Spread between seats over 20–80 Hz: "))
            self.assertIsNotNone(self.wait_until(lambda: find(lambda n: n.getRole() == pyatspi.ROLE_HEADING
                                                             and n.name == "Subwoofer 2")))
            self.assertIsNone(find(lambda n: n.getRole() == pyatspi.ROLE_HEADING and n.name == "Subwoofer 3"))

            # The new subwoofer's values are the panel's value boxes, its polarity the panel's switch:
            # both answer AT-SPI, and what they show is the plan's.
            gain = find(lambda n: n.getRole() == pyatspi.ROLE_SPIN_BUTTON and n.name == "Subwoofer 2 gain")
            self.assertIsNotNone(gain, "a value box for the second subwoofer's gain")
            self.assertEqual((gain.queryValue().minimumValue, gain.queryValue().maximumValue), (-30, 12))
            gain.queryValue().currentValue = -4.5
            self.assertTrue(self.wait_until(lambda: gain.queryValue().currentValue == -4.5), gain.queryValue().currentValue)
            gain.queryValue().currentValue = 40
            self.assertTrue(self.wait_until(lambda: gain.queryValue().currentValue == 12), gain.queryValue().currentValue)
            polarity = find(lambda n: n.name == "Subwoofer 2 polarity inverted")
            self.assertIsNotNone(polarity, "a switch for the second subwoofer's polarity")
            self.assertFalse(polarity.getState().contains(pyatspi.STATE_CHECKED))
            actions = polarity.queryAction()
            names = [actions.getName(i) for i in range(actions.nActions)]
            self.assertIn("Toggle", names)
            actions.doAction(names.index("Toggle"))
            self.assertTrue(self.wait_until(lambda: polarity.getState().contains(pyatspi.STATE_CHECKED)))
            # The standard placements, each one sentence.
            placements = [n.name for n in walk(root) if n.getRole() == pyatspi.ROLE_LIST_ITEM
                          and re.match(r"^\d (front|opposite|side|corners|wall|quarter)", n.name)]
            self.assertEqual(len(placements), 9, placements)
            spreads = [float(re.search(r"spread between seats (-?\d+\.\d\d) dB", p).group(1)) for p in placements]
            self.assertEqual(spreads, sorted(spreads), "the most even first")


if __name__ == "__main__":
    unittest.main()
