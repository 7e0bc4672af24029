# SPDX-License-Identifier: GPL-3.0-or-later
"""The Plan panel in every hand: driven with the keyboard alone, with AT-SPI alone and looked at in
screenshots, on the software renderer Xvfb gives. Each test walks one way a person uses the
panel; the room's geometry, the saved plan files and the window's own sliders are the checks."""
import json
import math
import os
import shutil
import sqlite3
import subprocess
import tempfile
import time
import unittest

from harness import AppSession, new_home

PANEL_BACKDROP = (0x14, 0x17, 0x1F)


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


class Panel:
    """The window read and driven over AT-SPI, as a screen reader does."""

    def __init__(self, app):
        import pyatspi

        self.pyatspi = pyatspi
        self.app = app
        self.root = app.accessible()

    def nodes(self):
        from gi.repository import GLib

        try:
            return list(walk(self.root))
        except GLib.GError:  # the tree changed under the walk: look again
            return list(walk(self.root))

    def named(self, name, role=None):
        for node in self.nodes():
            if node.name == name and (role is None or node.getRole() == role):
                return node
        return None

    def spin(self, name):
        return self.named(name, self.pyatspi.ROLE_SPIN_BUTTON)

    def wait(self, condition, timeout=30):
        from gi.repository import GLib

        deadline = time.monotonic() + timeout
        while True:
            try:
                result = condition()
            except (GLib.GError, AttributeError):
                result = None
            if result or time.monotonic() > deadline:
                return result
            time.sleep(0.15)

    def action(self, name, action="Press", role=None):
        node = self.wait(lambda: self.named(name, role))
        assert node is not None, "no control named %r" % name
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        assert action in names, "%r offers %s" % (name, names)
        actions.doAction(names.index(action))

    def checked(self, name):
        return self.named(name).getState().contains(self.pyatspi.STATE_CHECKED)

    def focused(self):
        for node in self.nodes():
            state = node.getState()
            if state.contains(self.pyatspi.STATE_FOCUSED) and node.getRole() != self.pyatspi.ROLE_DIALOG:
                return node
        return None

    def focused_name(self):
        node = self.focused()
        return node.name if node is not None else None

    def extents(self, node):
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def text(self, node):
        return node.queryText().getText(0, -1)

    def seat_rows(self):
        return [n.name for n in self.nodes()
                if n.getRole() == self.pyatspi.ROLE_LIST_ITEM and n.name.startswith("Row ") and ", seat " in n.name]

    def notification(self):
        """The panel's message while it shows."""
        for node in self.nodes():
            if (node.getRole() == self.pyatspi.ROLE_NOTIFICATION and node.name
                    and node.getState().contains(self.pyatspi.STATE_SHOWING)):
                return node.name
        return None

    def open(self):
        self.action("Plan")
        return self.wait(lambda: self.named("Room Plan panel"))


def key(app, *keys):
    app.key(*keys, delay_ms=40)


def plan_rows(panel):
    return panel.spin("Rows").queryValue().currentValue


class EventLog:
    """AT-SPI events of a kind, as a screen reader hears them: (role, name, detail1) each."""

    def __init__(self, kind):
        import pyatspi

        self.pyatspi = pyatspi
        self.kind = kind
        self.heard = []
        pyatspi.Registry.registerEventListener(self.on_event, kind)

    def on_event(self, event):
        try:
            self.heard.append((event.source.getRole(), event.source.name, event.detail1))
        except Exception:  # the source went away before it was read
            pass

    def pump(self):
        from gi.repository import GLib

        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def wait_for(self, predicate, timeout=20):
        """The first heard (role, name, detail1) satisfying predicate, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.pump()
            found = [event for event in self.heard if predicate(*event)]
            if found:
                return found[0]
            time.sleep(0.1)
        return None

    def close(self):
        self.pyatspi.Registry.deregisterEventListener(self.on_event, self.kind)


class PlanPanelTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="plan-home-")
        self.documents = os.path.join(self.home, "Documents")
        os.makedirs(self.documents)
        self.env = {"HOME": self.home}

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def save_plan(self, panel):
        """Save Plan… over AT-SPI, to the suggested file; returns the plan it wrote."""
        path = os.path.join(self.documents, "room.cinequill-plan.json")
        if os.path.exists(path):
            os.remove(path)
        panel.action("Save Plan…")
        field = panel.wait(lambda: next((n for n in panel.nodes() if n.getRole() == panel.pyatspi.ROLE_TEXT
                                         and n.name == "File" and n.getState().contains(panel.pyatspi.STATE_SHOWING)),
                                        None))
        self.assertEqual(panel.text(field), path)
        panel.action("Save", role=panel.pyatspi.ROLE_PUSH_BUTTON)
        self.assertTrue(panel.wait(lambda: os.path.exists(path)), panel.notification())
        with open(path) as f:
            return json.load(f)

    def test_panel_is_opaque_over_the_room_with_custom_speakers(self):
        # The software renderer draws the room straight into the window; the panel's pixels must
        # stay the panel's, whatever it holds and wherever it is scrolled.
        with AppSession(env=self.env) as app:
            panel = Panel(app)
            backdrop = panel.open()
            panel.action("Custom")
            self.assertTrue(panel.wait(lambda: panel.spin("TRR above floor")), "custom positions show")
            x, y, width, height = panel.extents(backdrop)
            window = app.window_origin()

            def strips(shot):
                """The panel's margins left and right of its controls, top to bottom."""
                rows = range(y - window[1] + 24, y - window[1] + height - 24)
                columns = (x - window[0] + 5, x - window[0] + width - 7)
                return [shot[2][row][column] for row in rows for column in columns]

            def off_backdrop(shot):
                return [p for p in strips(shot) if max(abs(a - b) for a, b in zip(p, PANEL_BACKDROP)) > 3]

            shot = app.screenshot_pixels()
            self.assertEqual(off_backdrop(shot), [], "the room shows through the panel")
            # Scrolled to its end, by focusing its last control.
            last = [n for n in panel.nodes() if n.getRole() == panel.pyatspi.ROLE_LIST_ITEM][-1]
            last.queryComponent().grabFocus()
            self.assertTrue(panel.wait(lambda: panel.focused_name() == last.name))
            shot = app.screenshot_pixels()
            self.assertEqual(off_backdrop(shot), [], "the room shows through the scrolled panel")
            # And the room is really drawn beside it: the amber light of the height cones.
            cones = sum(1 for row in shot[2][y - window[1]:y - window[1] + height]
                        for p in row[:x - window[0]] if p[0] > 110 and p[0] - p[2] > 45)
            self.assertGreater(cones, 2000)

    def test_keyboard_alone_keeps_the_focus_through_rebuilds(self):
        with AppSession(env=self.env) as app:
            panel = Panel(app)
            for _ in range(20):
                if panel.focused_name() == "Plan":
                    break
                key(app, "Tab")
            self.assertEqual(panel.focused_name(), "Plan")
            key(app, "Return")
            self.assertEqual(panel.wait(lambda: panel.focused_name() == "Metres" and "Metres"), "Metres",
                             "the panel takes the focus when opened from the keyboard")
            # With the focus ring around it: white pixels just outside the switch.
            x, y, width, height = panel.extents(panel.named("Metres"))
            ox, oy = app.window_origin()
            shot = app.screenshot_pixels()
            ring = sum(1 for column in range(x - ox, x - ox + width) for row in (y - oy - 2, y - oy + height + 1)
                       if min(shot[2][row][column]) > 235)
            self.assertGreater(ring, width, "a focus ring around Metres")
            # Space is the panel's: it flips the focused switch, not the room's blackout.
            key(app, "space")
            self.assertTrue(panel.wait(lambda: panel.checked("Metres")))
            key(app, "space")
            self.assertTrue(panel.wait(lambda: not panel.checked("Metres")))
            self.assertTrue(panel.checked("Blackout"))
            # A drawing's seats and speakers, walked with the arrow keys and read out.
            for _ in range(10):
                if (panel.focused_name() or "").startswith("Plan view"):
                    break
                key(app, "Tab")
            self.assertTrue(panel.focused_name().startswith("Plan view: Row 1, seat 1: viewing angle"), panel.focused_name())
            key(app, "Right")
            self.assertTrue(panel.wait(lambda: panel.focused_name().startswith("Plan view: Row 1, seat 2: ")))
            for _ in range(40):
                if panel.focused_name() == "Rows":
                    break
                key(app, "Tab")
            self.assertEqual(panel.focused_name(), "Rows")

            # Up adds a row: the seating fields are rebuilt, the focus stays on Rows.
            key(app, "Up")
            self.assertTrue(panel.wait(lambda: len(panel.seat_rows()) == 9))
            self.assertEqual(panel.focused_name(), "Rows")
            # A digit typed now is the field's: one row, and the recliners stay extended.
            self.assertTrue(panel.checked("Recline"))
            key(app, "BackSpace", "1")
            self.assertTrue(panel.wait(lambda: len(panel.seat_rows()) == 3), panel.seat_rows())
            self.assertEqual(panel.focused_name(), "Rows")
            self.assertTrue(panel.checked("Recline"), "1 reached the room")
            key(app, "Down")
            self.assertEqual(plan_rows(panel), 1, "no fewer than one row")
            key(app, "Up", "Up")
            self.assertTrue(panel.wait(lambda: len(panel.seat_rows()) == 9))
            self.assertEqual(panel.focused_name(), "Rows")

            # Left and Right choose between the speaker layouts, as in any radio group.
            for _ in range(30):
                if panel.focused_name() == "Recommended":
                    break
                key(app, "Tab")
            self.assertEqual(panel.focused_name(), "Recommended")
            key(app, "Right")
            self.assertTrue(panel.wait(lambda: panel.spin("FL above floor")), "Custom chosen")
            self.assertEqual((panel.focused_name(), panel.checked("Custom"), panel.checked("Recommended")),
                             ("Custom", True, False))
            key(app, "Left")
            self.assertTrue(panel.wait(lambda: panel.spin("FL above floor") is None))
            self.assertEqual(panel.focused_name(), "Recommended")

            # Space presses "Use" and is not the room's blackout key; the button goes, and the
            # focus goes to the row it was for, which now says it is high enough.
            for _ in range(60):
                if (panel.focused_name() or "").endswith("for row 3"):
                    break
                key(app, "Tab")
            self.assertTrue(panel.focused_name().startswith("Use "), panel.focused_name())
            self.assertTrue(panel.checked("Blackout"))
            key(app, "space")
            self.assertTrue(panel.wait(lambda: (panel.focused_name() or "").startswith("Row 3 riser")))
            self.assertTrue(panel.focused_name().endswith("high enough."), panel.focused_name())
            self.assertTrue(panel.checked("Blackout"), "Space reached the room")

            # Escape closes the panel and gives the focus back to Plan.
            key(app, "Escape")
            self.assertTrue(panel.wait(lambda: panel.named("Room Plan panel") is None))
            self.assertEqual(panel.wait(lambda: panel.focused_name() == "Plan" and "Plan"), "Plan")

    def test_tab_walks_the_panel_in_sight(self):
        focus = EventLog("focus:")
        self.addCleanup(focus.close)
        with AppSession(env=self.env) as app:
            panel = Panel(app)
            backdrop = panel.open()
            panel.action("Custom")
            self.assertTrue(panel.wait(lambda: panel.spin("TRR above floor")))
            panel.named("Metres").queryComponent().grabFocus()
            self.assertTrue(panel.wait(lambda: panel.focused_name() == "Metres"))
            px, py, pw, ph = panel.extents(backdrop)
            # The file buttons stand above the scrolling part, on one line or more.
            files = ("Save Plan…", "Open Plan…", "Export Mounting Sheet…", "Export DXF…", "Export SVG…",
                     "Export 3D model…")
            top = max(y + h for _, y, _, h in (panel.extents(panel.named(name)) for name in files))
            bottom = py + ph
            walked = []
            for _ in range(150):
                key(app, "Tab")
                node = panel.focused()
                self.assertIsNotNone(node, "the focus is on a control after %s" % walked[-1:])
                x, y, width, height = panel.extents(node)
                if not (px <= x and x + width <= px + pw and py <= y and y + height <= bottom):
                    break  # out of the panel: on to the dock
                walked.append(node.name)
                if node.name != "Close Plan" and node.name not in files:
                    self.assertTrue(top <= y and y + height <= bottom,
                                    "%r at %d..%d, the panel shows %d..%d" % (node.name, y, y + height, top, bottom))
            self.assertIn("TRR above floor", walked)
            self.assertIn("Speaker sensitivity (1 W, 1 m)", walked)
            self.assertGreater(len(walked), 80)
            # A screen reader heard each control get the focus by its name: a spin box, not
            # the nameless text field inside it.
            self.assertIsNotNone(focus.wait_for(lambda role, name, _: role == panel.pyatspi.ROLE_SPIN_BUTTON
                                                and name == "TRR above floor"))
            self.assertEqual([event for event in focus.heard if not event[1]], [])

    def test_atspi_actions_do_what_a_click_does(self):
        with AppSession(env=self.env) as app:
            panel = Panel(app)
            panel.open()
            radios = ("Recommended", "Custom")
            steps = [
                # (control, action, Metres checked, the checked radio)
                ("Metres", "Toggle", True, "Recommended"),
                ("Custom", "Press", True, "Custom"),
                ("Custom", "Toggle", True, "Custom"),  # a checked radio stays checked
                ("Metres", "Press", False, "Custom"),
                ("Recommended", "Toggle", False, "Recommended"),
                ("Custom", "Toggle", False, "Custom"),
            ]
            for control, action, metric, radio in steps:
                panel.action(control, action)
                self.assertTrue(panel.wait(lambda: panel.checked("Metres") == metric), (control, action))
                self.assertTrue(panel.wait(lambda: [panel.checked(r) for r in radios] == [r == radio for r in radios]),
                                (control, action, [panel.checked(r) for r in radios]))
                # The plan is what the controls say.
                saved = self.save_plan(panel)
                self.assertEqual(bool(saved.get("speakers")), radio == "Custom", (control, action, saved.get("speakers")))
                self.assertTrue(panel.wait(lambda: bool(panel.spin("FL above floor")) == (radio == "Custom")))
                length = panel.text(panel.spin("Length (screen wall to back wall)"))
                self.assertEqual(length, "7.40 m" if metric else "24' 3.5\"")
                seat_label = [n.name for n in panel.nodes() if n.getRole() == panel.pyatspi.ROLE_SLIDER][1]
                self.assertEqual(seat_label, "Sit 3.66 m" if metric else "Sit 12.0'", "the dock shows the same unit")

    def test_layout_picker_and_transparent_screen_through_atspi(self):
        with AppSession(env=self.env) as app:
            panel = Panel(app)
            panel.open()
            layouts = ["Layout " + name for name in ("5.1", "5.1.2", "5.1.4", "7.1", "7.1.2", "7.1.4", "9.1.6")]
            self.assertTrue(panel.wait(lambda: [panel.checked(n) for n in layouts] == [n == "Layout 7.1.4" for n in layouts]))
            # The checks name the head in the way: row 1, seat 2 hides the centre under the image.
            self.assertTrue(panel.wait(lambda: any(r.startswith("Row 2, seat 2:") and "C blocked by row 1, seat 2's head" in r
                                                   for r in panel.seat_rows())), panel.seat_rows())
            panel.action("Custom")
            self.assertTrue(panel.wait(lambda: panel.spin("TRR above floor")))
            panel.action("Layout 5.1.2", "Press")
            self.assertTrue(panel.wait(lambda: [panel.checked(n) for n in layouts] == [n == "Layout 5.1.2" for n in layouts]),
                            [panel.checked(n) for n in layouts])
            # The speakers of one's own follow the layout: its roles, in its order.
            self.assertTrue(panel.wait(lambda: panel.spin("TMR above floor") and not panel.spin("TRR above floor")))
            self.assertIsNone(panel.spin("BL above floor"))
            self.assertTrue(all("speakers in range " in r and " of 7" in r for r in panel.seat_rows()), panel.seat_rows())
            panel.action("Acoustically transparent", "Toggle")
            self.assertTrue(panel.wait(lambda: panel.checked("Acoustically transparent")))
            saved = self.save_plan(panel)
            self.assertEqual(saved["speakerLayout"], "5.1.2")
            self.assertEqual([sp["role"] for sp in saved["speakers"]], "FL C FR SL SR TML TMR".split())
            self.assertIs(saved["screen"]["acousticallyTransparent"], True)
            # A checked answer stays checked; the other answer's action chooses it.
            panel.action("Layout 5.1.2", "Toggle")
            panel.action("Layout 9.1.6", "Toggle")
            self.assertTrue(panel.wait(lambda: [panel.checked(n) for n in layouts] == [n == "Layout 9.1.6" for n in layouts]))
            self.assertTrue(panel.wait(lambda: panel.spin("FWL above floor")))

    def test_spin_box_reads_and_takes_values_in_the_shown_unit(self):
        with AppSession(env=self.env) as app:
            panel = Panel(app)
            panel.open()
            length = panel.spin("Length (screen wall to back wall)")
            cases = [
                # (metres shown, value, minimum, maximum, step, text, words)
                (False, 291.5 / 12, 39.5 / 12, 1575 / 12, 1 / 24, "24' 3.5\"", "24 feet 3.5 inches"),
                (True, 7.40, 1.0, 40.0, 0.01, "7.40 m", "7.40 metres"),
            ]
            for metric, value, low, high, step, text, words in cases:
                if panel.checked("Metres") != metric:
                    panel.action("Metres", "Toggle")
                self.assertTrue(panel.wait(lambda: panel.text(length) == text), panel.text(length))
                v = length.queryValue()
                self.assertAlmostEqual(v.currentValue, value, places=6)
                self.assertAlmostEqual(v.minimumValue, low, places=6)
                self.assertAlmostEqual(v.maximumValue, high, places=6)
                self.assertAlmostEqual(v.minimumIncrement, step, places=6)
                self.assertEqual(length.description, words)
            # A value set in metres, read back in feet and inches.
            length.queryValue().currentValue = 8.25
            self.assertTrue(panel.wait(lambda: panel.text(length) == "8.25 m"), panel.text(length))
            panel.action("Metres", "Toggle")
            self.assertTrue(panel.wait(lambda: panel.text(length) == "27' 1\""), panel.text(length))
            self.assertAlmostEqual(length.queryValue().currentValue, 325 / 12, places=6)
            # A value the room cannot take is refused; the box keeps the plan's value and the
            # message names the field in feet and inches.
            rows = panel.spin("Rows")
            rows.queryValue().currentValue = 4
            message = panel.wait(panel.notification)
            self.assertEqual(rows.queryValue().currentValue, 2)
            self.assertRegex(message, r"^Rows: row 4's eyes \(30' 0\" from the screen\) are not inside the room "
                                      r"\(27' 1\" long\)")

    def test_messages_are_announced(self):
        import pyatspi

        heard = EventLog("object:state-changed:showing")

        def shown(prefix):
            return lambda role, name, appears: (role == pyatspi.ROLE_NOTIFICATION and appears == 1
                                                and name.startswith(prefix))
        try:
            with AppSession(env=self.env) as app:
                panel = Panel(app)
                panel.open()
                panel.spin("Rows").queryValue().currentValue = 4
                message = heard.wait_for(shown("Rows: "))
                self.assertIsNotNone(message, heard.heard)
                self.assertIn("are not inside the room", message[1])
                # Each new message is heard anew.
                panel.spin("Width").queryValue().currentValue = 5
                self.assertIsNotNone(heard.wait_for(shown("Width: ")), heard.heard)
        finally:
            heard.close()

    def test_save_as_a_new_name_through_the_fallback_file_dialog(self):
        # No desktop portal on the test's bus and no desktop theme: Qt's own dialog answers.
        with AppSession(env=self.env) as app:
            panel = Panel(app)
            panel.open()
            panel.spin("Rows").queryValue().currentValue = 3
            self.assertTrue(panel.wait(lambda: len(panel.seat_rows()) == 9))
            panel.action("Save Plan…")
            panel.action("Browse…")
            dialog = app.wait_for_window("Save Plan")
            # Readable: a light dialog with dark text, not one colour all over.
            width, height, rows = app.screenshot_pixels(dialog)
            pixels = [p for row in rows for p in row]
            light = sum(1 for p in pixels if min(p) > 200)
            dark = sum(1 for p in pixels if max(p) < 90)
            self.assertGreater(light, len(pixels) // 3)
            self.assertGreater(dark, len(pixels) // 400, "no dark text on the dialog")
            # The name field has the focus, with the suggested name: a new name is typed over it.
            subprocess.run(["xdotool", "windowfocus", dialog], check=False, timeout=30)
            subprocess.run(["xdotool", "key", "ctrl+a"], check=True, timeout=30)
            subprocess.run(["xdotool", "type", "--delay", "20", "den"], check=True, timeout=60)
            subprocess.run(["xdotool", "key", "Return"], check=True, timeout=30)
            saved = os.path.join(self.documents, "den.cinequill-plan.json")
            self.assertTrue(panel.wait(lambda: os.path.exists(saved)), panel.notification())
            self.assertEqual(panel.wait(lambda: panel.notification() == "Saved den.cinequill-plan.json"
                                        and panel.notification()), "Saved den.cinequill-plan.json")
            with open(saved) as f:
                self.assertEqual(json.load(f)["seating"]["rows"], 3)

    def test_dock_and_plan_stay_in_step_across_a_restart(self):
        home = new_home()
        try:
            with AppSession(env=self.env, home=home) as app:
                panel = Panel(app)
                panel.open()
                panel.spin("Rows").queryValue().currentValue = 3
                self.assertTrue(panel.wait(lambda: len(panel.seat_rows()) == 9))
                seat = [n for n in panel.nodes() if n.getRole() == panel.pyatspi.ROLE_SLIDER][1]
                # The seat slider offers what fits three rows: up to 12'.
                self.assertEqual((seat.queryValue().minimumValue, seat.queryValue().maximumValue), (8, 12))
                seat.queryValue().currentValue = 14
                self.assertTrue(panel.wait(lambda: seat.queryValue().currentValue == 12))
                # The THX calibration asks for 13.5': the room cannot take it; both places say 12'
                # again, and the reason is under the slider.
                panel.named("Plan").queryComponent().grabFocus()
                self.assertTrue(panel.wait(lambda: panel.focused_name() == "Plan"))
                key(app, "r")
                note = panel.wait(lambda: next((n.name for n in panel.nodes()
                                                if n.getRole() == panel.pyatspi.ROLE_NOTIFICATION
                                                and n.name.startswith("Sit 13.5'")), None))
                self.assertIsNotNone(note)
                self.assertIn("(Sit is back at 12.0')", note)
                self.assertTrue(panel.wait(lambda: seat.name == "Sit 12.0'"), seat.name)
                self.assertEqual(panel.text(panel.spin("First row, eyes to screen")), "12' 0\"")
                # Later changes that fit are taken.
                seat.queryValue().currentValue = 10
                self.assertTrue(panel.wait(lambda: panel.text(panel.spin("First row, eyes to screen")) == "10' 0\""))
                self.assertTrue(wait_for_stored_plan(home, lambda plan: plan["seating"]["firstRowM"] == 10 * 0.3048))
            with AppSession(env=self.env, home=home) as app:
                panel = Panel(app)
                seat = panel.wait(lambda: [n for n in panel.nodes() if n.getRole() == panel.pyatspi.ROLE_SLIDER][1])
                self.assertEqual((seat.name, seat.queryValue().currentValue, seat.queryValue().maximumValue),
                                 ("Sit 10.0'", 10, 12), "the dock comes back as it was left")
        finally:
            shutil.rmtree(home, ignore_errors=True)

    def test_opens_the_plan_given_on_the_command_line(self):
        plan = os.path.join(self.documents, "den.cinequill-plan.json")
        with open(plan, "w") as f:
            json.dump({"room": {"lengthM": 8.0, "widthM": 5.0}, "seating": {"rows": 3}}, f)
        with AppSession(args=[plan], env=self.env) as app:
            panel = Panel(app)
            self.assertTrue(panel.wait(lambda: panel.named("Room Plan panel")), "the panel opens")
            self.assertEqual(panel.wait(panel.notification), "Opened den.cinequill-plan.json")
            self.assertEqual(len(panel.seat_rows()), 9)
            self.assertEqual(panel.text(panel.spin("Width")), "16' 5\"")

    def test_checks_read_the_geometry_in_any_locale(self):
        # Under a German locale the panel shows metres, and every number still uses ".".
        env = dict(self.env, LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8")
        with AppSession(env=env) as app:
            panel = Panel(app)
            self.assertEqual(panel.seat_rows(), [], "a closed panel shows nothing")
            panel.open()
            self.assertEqual(len(panel.wait(panel.seat_rows)), 6)
            panel.spin("Rows").queryValue().currentValue = 3
            rows = panel.wait(lambda: len(panel.seat_rows()) == 9 and panel.seat_rows())
            self.assertTrue(rows)
            first_row = 12 * 0.3048
            by_seat = {r.split(":")[0]: r for r in rows}
            for (row, seat), dx in (((1, 2), 0.0), ((3, 1), -0.88), ((3, 3), 0.88)):
                expected = "viewing angle %.2f°" % viewing_angle(135, first_row + (row - 1) * 1.83, dx)
                self.assertIn(expected, by_seat["Row %d, seat %d" % (row, seat)])
            self.assertNotRegex(" ".join(rows), r"\d,\d")
            self.assertIn("sightline upright blocked by 5.7 cm", by_seat["Row 2, seat 2"])

            # A riser through AT-SPI, in metres; "Use" gives row 3 the riser it needs.
            panel.spin("Row 2 riser").queryValue().currentValue = 0.45

            def riser_row(row):
                return next((n.name for n in panel.nodes() if n.getRole() == panel.pyatspi.ROLE_LIST_ITEM
                             and n.name.startswith("Row %d riser" % row)), None)

            self.assertEqual(panel.wait(lambda: riser_row(2) == "Row 2 riser 45.0 cm, needs 38.5 cm, high enough."
                                        and riser_row(2)), "Row 2 riser 45.0 cm, needs 38.5 cm, high enough.")
            self.assertIn("too low", riser_row(3))
            use = panel.wait(lambda: next((n for n in panel.nodes() if n.getRole() == panel.pyatspi.ROLE_PUSH_BUTTON
                                           and n.name.startswith("Use ") and n.name.endswith("for row 3")), None))
            use.queryAction().doAction(0)
            self.assertTrue(panel.wait(lambda: riser_row(3).endswith("high enough.")), riser_row(3))

            # The mounting sheet: typed over the suggested path, Return exports it, written whole.
            panel.action("Export Mounting Sheet…")
            field = panel.wait(lambda: next((n for n in panel.nodes() if n.getRole() == panel.pyatspi.ROLE_TEXT
                                             and n.name == "File"
                                             and n.getState().contains(panel.pyatspi.STATE_SHOWING)), None))
            self.assertEqual(panel.text(field), os.path.join(self.documents, "mounting-sheet.pdf"))
            key(app, *"sheet", "period", *"pdf", "Return")
            sheet = os.path.join(self.documents, "sheet.pdf")
            self.assertEqual(panel.wait(lambda: panel.notification() == "Exported sheet.pdf" and "done"), "done",
                             panel.notification())
            with open(sheet, "rb") as f:
                self.assertEqual(f.read(5), b"%PDF-")
            self.assertEqual(sorted(os.listdir(self.documents)), ["sheet.pdf"], "no part file left")


def wait_for_stored_plan(home, predicate, timeout=20):
    """The plan the app keeps in its defaults store, once it satisfies predicate."""
    path = os.path.join(home, "data", "korvana", "defaults.sqlite3")
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with sqlite3.connect("file:%s?mode=ro" % path, uri=True) as db:
                row = db.execute("SELECT value FROM korvana_defaults WHERE key = ?",
                                 ("com.korvana.cinequill.room_plan",)).fetchone()
            if row and predicate(json.loads(bytes(row[0]).decode())):
                return True
        except (sqlite3.Error, ValueError, KeyError):
            pass
        time.sleep(0.2)
    return False


if __name__ == "__main__":
    unittest.main()
