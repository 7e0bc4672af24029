# SPDX-License-Identifier: GPL-3.0-or-later
"""The Plan panel driven the way a screen-reader user drives it: opened from the dock, its row
count changed with the keyboard and a riser set through AT-SPI, its checks list read row by row
(numbers checked against the room's geometry worked out here), and the mounting sheet exported
through the file dialog. Runs under a German locale: every number must still use "."."""
import math
import os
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


def viewing_angle(diagonal_in, eye_distance_m, dx_m):
    """The angle the screen fills from a seat dx_m beside the screen's centre line."""
    aspect = 16 / 9
    width = diagonal_in * 0.0254 * aspect / math.sqrt(aspect * aspect + 1)
    return math.degrees(math.atan((dx_m + width / 2) / eye_distance_m) - math.atan((dx_m - width / 2) / eye_distance_m))


class PlanPanelTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="plan-home-")
        os.makedirs(os.path.join(self.home, "Documents"))

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def wait_until(self, condition, timeout=20):
        from gi.repository import GLib

        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                result = condition()
            except GLib.GError:
                # The tree changed under the walk (the panel's rows going away): look again.
                result = None
            if result:
                return result
            time.sleep(0.2)
        return condition()

    def test_plan_panel_through_keyboard_and_atspi(self):
        import pyatspi

        env = {"HOME": self.home, "LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8"}
        with AppSession(env=env) as app:
            root = app.accessible()

            def named(name, role=None):
                for node in walk(root):
                    if node.name == name and (role is None or node.getRole() == role):
                        return node
                return None

            def seat_rows():
                return [n.name for n in walk(root)
                        if n.getRole() == pyatspi.ROLE_LIST_ITEM and n.name.startswith("Row ") and ", seat " in n.name]

            def riser_row(row):
                for n in walk(root):
                    if n.getRole() == pyatspi.ROLE_LIST_ITEM and n.name.startswith("Row %d riser" % row):
                        return n.name
                return None

            def click(node):
                import subprocess
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                                "click", "1"], check=True, timeout=30)

            self.assertEqual(seat_rows(), [], "a closed panel shows nothing")
            click(self.wait_until(lambda: named("Plan")))
            rows = self.wait_until(lambda: seat_rows())
            self.assertEqual(len(rows), 6, rows)

            # The row count, with the keyboard: focus the spin box, press Up.
            spin = named("Rows", pyatspi.ROLE_SPIN_BUTTON)
            self.assertIsNotNone(spin)
            spin.queryComponent().grabFocus()
            app.key("Up")
            rows = self.wait_until(lambda: len(seat_rows()) == 9 and seat_rows())
            self.assertTrue(rows, seat_rows())

            # Numbers read "." under a German locale, and agree with the geometry.
            first_row = 12 * 0.3048
            by_seat = {r.split(":")[0]: r for r in rows}
            for (row, seat), dx in (((1, 2), 0.0), ((3, 1), -0.88), ((3, 3), 0.88)):
                expected = "viewing angle %.2f°" % viewing_angle(135, first_row + (row - 1) * 1.83, dx)
                self.assertIn(expected, by_seat["Row %d, seat %d" % (row, seat)])
            self.assertNotRegex(" ".join(rows), r"\d,\d")
            self.assertIn("sightline upright blocked by 5.7 cm", by_seat["Row 2, seat 2"])

            # A riser through AT-SPI: the spin box counts centimetres in a metric locale.
            riser = named("Row 2 riser", pyatspi.ROLE_SPIN_BUTTON)
            riser.queryValue().currentValue = 45
            self.assertTrue(self.wait_until(lambda: riser_row(2) == "Row 2 riser 45.0 cm, needs 38.5 cm, high enough."),
                            riser_row(2))
            # Row 3 stands on the floor; "Use" gives it the riser it needs.
            self.assertIn("too low", riser_row(3))
            use = self.wait_until(lambda: next((n for n in walk(root) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                                and n.name.startswith("Use ") and n.name.endswith("for row 3")), None))
            use.queryAction().doAction(0)
            self.assertTrue(self.wait_until(lambda: riser_row(3) and riser_row(3).endswith("high enough.")), riser_row(3))
            upright = [r for r in seat_rows() if r.startswith("Row 3")]
            self.assertTrue(all("sightline upright clear" in r for r in upright), upright)

            # The mounting sheet: the export dialog offers a path in the user's documents; a
            # name is typed over it and Return exports.
            named("Export Mounting Sheet…", pyatspi.ROLE_PUSH_BUTTON).queryAction().doAction(0)
            field = self.wait_until(lambda: next((n for n in walk(root) if n.getRole() == pyatspi.ROLE_TEXT
                                                  and n.name == "File"
                                                  and n.getState().contains(pyatspi.STATE_SHOWING)), None))
            self.assertIsNotNone(field, "the export dialog shows a path")
            documents = os.path.join(self.home, "Documents")
            self.assertEqual(field.queryText().getText(0, -1), os.path.join(documents, "mounting-sheet.pdf"))
            app.key(*"sheet", "period", *"pdf", "Return")
            sheet = os.path.join(documents, "sheet.pdf")
            self.assertTrue(self.wait_until(lambda: os.path.exists(sheet) and os.path.getsize(sheet) > 1000),
                            [n.name for n in walk(root) if n.getRole() == pyatspi.ROLE_LABEL][-3:])
            self.assertTrue(self.wait_until(lambda: named("Exported sheet.pdf") is not None))
            with open(sheet, "rb") as f:
                self.assertEqual(f.read(5), b"%PDF-")

            # Escape closes the panel.
            app.key("Escape")
            self.assertTrue(self.wait_until(lambda: seat_rows() == []))


if __name__ == "__main__":
    unittest.main()
