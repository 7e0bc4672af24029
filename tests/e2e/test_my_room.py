# SPDX-License-Identifier: GPL-3.0-or-later
"""The room switch and the seats of the user's room, used the way a keyboard-only user and a
screen reader use them: the switch reached with Tab and pressed with Enter, pressed over AT-SPI,
kept for the next start; a seat sat in by pressing it over AT-SPI or with "Sit here" and the
arrow keys, and left with Escape or "Leave seat"."""
import os
import tempfile
import unittest

from harness import AppSession
from test_keyboard_access import Access, tab_to
from test_main_window import INITIAL


class Room(Access):
    def checked(self, name):
        import pyatspi

        # None while the control is not in the tree (it may be rebuilt as the panel closes), so a
        # wait goes on looking.
        node = self.named(name)
        return None if node is None else node.getState().contains(pyatspi.STATE_CHECKED)

    def shown(self, name):
        import pyatspi

        node = self.named(name)
        return node is not None and node.getState().contains(pyatspi.STATE_VISIBLE)

    def wait_shown(self, name, shown=True, timeout=20):
        return self.wait_until(lambda: self.shown(name), shown, timeout) == shown

    def room(self):
        """Which room the switch says shows, as its two buttons' checked states."""
        return {"Showcase": self.checked("Showcase"), "My room": self.checked("My room")}

    def wait_room(self, expected, timeout=10):
        return self.wait_until(self.room, expected, timeout)


SHOWCASE = {"Showcase": True, "My room": False}
MY_ROOM = {"Showcase": False, "My room": True}


class RoomSwitchTest(unittest.TestCase):
    def test_switch_by_keyboard_and_screen_reader_is_kept(self):
        data = tempfile.mkdtemp(prefix="my-room-data-", dir=os.environ.get("CINEQUILL_E2E_HOME"))
        with AppSession(env={"XDG_DATA_HOME": data}) as app:
            room = Room(app)
            room.wait_for("banner", INITIAL["banner"])
            self.assertEqual(room.room(), SHOWCASE, "the showcase on a first start")

            # Tab to the switch, Enter on "My room".
            self.assertTrue(tab_to(app, room, "My room"), room.focused())
            app.key("Return")
            self.assertEqual(room.wait_room(MY_ROOM), MY_ROOM)
            # Pressing the room shown leaves it shown.
            app.key("Return")
            room.settle_keys(app)
            self.assertEqual(room.room(), MY_ROOM)

            # Over AT-SPI, back and forth.
            room.action("Showcase")
            self.assertEqual(room.wait_room(SHOWCASE), SHOWCASE)
            room.action("My room")
            self.assertEqual(room.wait_room(MY_ROOM), MY_ROOM)

        with AppSession(env={"XDG_DATA_HOME": data}) as app:
            room = Room(app)
            room.wait_for("banner", INITIAL["banner"])
            self.assertEqual(room.room(), MY_ROOM, "the next start shows the room chosen last")

    def test_sit_by_screen_reader_and_keyboard_and_leave(self):
        with AppSession() as app:
            room = Room(app)
            room.wait_for("banner", INITIAL["banner"])
            self.assertFalse(room.shown("Sit here"), "the showcase has no seats to sit in")
            room.action("My room")
            self.assertEqual(room.wait_room(MY_ROOM), MY_ROOM)

            # A screen reader presses the seat itself, as a click on it in the room does.
            self.assertTrue(room.wait_named("Sit in row 2, seat 1"))
            room.action("Sit in row 2, seat 1")
            seat = "Row 2, seat 1 · viewing angle 29.78° · reclined"
            self.assertEqual(room.wait_for("banner", seat)["banner"], seat)
            self.assertTrue(room.wait_shown("Leave seat"))

            # The recliners come up: the view is the upright one, and says so.
            room.action("Recline")
            upright = seat.replace("reclined", "upright")
            self.assertEqual(room.wait_for("banner", upright)["banner"], upright)

            # Escape goes back to the orbit; with the Plan panel open it closes the panel first.
            room.action("Plan")
            self.assertTrue(room.wait_until(lambda: room.checked("Plan"), True), "the panel opened")
            app.key("Escape")
            self.assertFalse(room.wait_until(lambda: room.checked("Plan"), False), "the panel closed")
            self.assertEqual(room.texts()["banner"], upright)
            app.key("Escape")
            self.assertTrue(room.wait_shown("Leave seat", False))
            self.assertEqual(room.wait_for("banner", "Recliners Upright")["banner"], "Recliners Upright")

            # The keyboard: Tab to "Sit here", Enter sits in the main listening seat (row 1 of
            # three, the middle one), the arrow keys go from seat to seat, Enter leaves.
            self.assertTrue(tab_to(app, room, "Sit here"))
            app.key("Return")
            main = "Row 1, seat 2 · viewing angle 44.45° · upright"
            self.assertEqual(room.wait_for("banner", main)["banner"], main)
            self.assertEqual(room.focused(), "Leave seat")
            for key, banner in [("Right", "Row 1, seat 3"), ("Right", "Row 1, seat 3"), ("Down", "Row 2, seat 3"),
                                ("Left", "Row 2, seat 2"), ("Up", "Row 1, seat 2")]:
                app.key(key)
                self.assertTrue(room.wait_until(lambda: room.texts()["banner"].startswith(banner + " ·"), True),
                                "%s: %s" % (key, room.texts()["banner"]))
            app.key("Return")
            self.assertTrue(room.wait_shown("Leave seat", False))
            self.assertEqual(room.room(), MY_ROOM, "leaving the seat stays in the user's room")

if __name__ == "__main__":
    unittest.main()
