# SPDX-License-Identifier: GPL-3.0-or-later
"""The room switch and the seats of the user's room, used the way a keyboard-only user and a
screen reader use them: the switch reached with Tab and pressed with Enter, pressed over AT-SPI,
kept for the next start; a seat sat in from the Plan panel's checks and left with Escape or
"Leave seat"."""
import os
import tempfile
import time
import unittest

from harness import AppSession
from test_keyboard_access import Access
from test_main_window import INITIAL


class Room(Access):
    def checked(self, name):
        import pyatspi

        node = self.named(name)
        assert node is not None, "no control named %r" % name
        return node.getState().contains(pyatspi.STATE_CHECKED)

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
            for _ in range(40):
                if room.focused() == "My room":
                    break
                app.key("Tab")
                time.sleep(0.15)
            self.assertEqual(room.focused(), "My room")
            app.key("Return")
            self.assertEqual(room.wait_room(MY_ROOM), MY_ROOM)
            # Pressing the room shown leaves it shown.
            app.key("Return")
            time.sleep(0.3)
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

    def test_sit_from_the_checks_and_leave(self):
        with AppSession() as app:
            room = Room(app)
            room.wait_for("banner", INITIAL["banner"])
            self.assertFalse(room.shown("Leave seat"), "no seat is sat in")
            room.action("Plan")
            self.assertTrue(room.wait_named("Sit in row 2, seat 1"))
            room.action("Sit in row 2, seat 1")
            seat = "Row 2, seat 1 · viewing angle 29.78° · reclined"
            self.assertEqual(room.wait_for("banner", seat)["banner"], seat)
            self.assertEqual(room.room(), MY_ROOM, "sitting shows the user's room")
            self.assertTrue(room.wait_shown("Leave seat"))

            # The recliners come up: the view is the upright one, and says so.
            room.action("Recline")
            upright = seat.replace("reclined", "upright")
            self.assertEqual(room.wait_for("banner", upright)["banner"], upright)

            # Escape closes the panel first, then leaves the seat.
            app.key("Escape")
            self.assertTrue(room.wait_named("Sit in row 2, seat 1", present=False), "the panel closed")
            self.assertEqual(room.texts()["banner"], upright)
            app.key("Escape")
            self.assertTrue(room.wait_shown("Leave seat", False))
            self.assertEqual(room.wait_for("banner", "Recliners Upright")["banner"], "Recliners Upright")

            # "Leave seat" over AT-SPI does the same.
            room.action("Plan")
            self.assertTrue(room.wait_named("Sit in row 1, seat 3"))
            room.action("Sit in row 1, seat 3")
            self.assertTrue(room.wait_shown("Leave seat"))
            room.action("Leave seat")
            self.assertTrue(room.wait_shown("Leave seat", False))
            self.assertEqual(room.room(), MY_ROOM, "leaving the seat stays in the user's room")


if __name__ == "__main__":
    unittest.main()
