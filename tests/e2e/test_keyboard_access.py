# SPDX-License-Identifier: GPL-3.0-or-later
"""The window operated the way a screen reader, switch access or a keyboard-only user does: every
control through its accessible actions and values over AT-SPI, or with Tab, Enter, Space, Escape
and the slider keys. No pointer event is sent."""
import subprocess
import unittest

from harness import AppSession
from test_main_window import INITIAL, count
from test_toolbar import SHEET_TEXT, TOOLBAR, Toolbar, demo_deep_link

# The window's controls in keyboard order: the top bar, the suite toolbar, the dock.
TAB_ORDER = ["THX 40°", *TOOLBAR, "Showcase", "My room", "Blackout", "Recline", "7.1.4 Atmos", "Plan", "screen slider",
             "seat slider"]

# (the button pressed over AT-SPI, the banner it leads to, the dock's check states then)
ROOM_ACTIONS = [
    ("Blackout", "Room Lights On · Wall Glare Active (68:1)",
     {"Blackout": False, "Recline": True, "7.1.4 Atmos": True}),
    ("Recline", "Recliners Upright", {"Blackout": False, "Recline": False, "7.1.4 Atmos": True}),
    ("7.1.4 Atmos", "Atmos Acoustic Rays Hidden", {"Blackout": False, "Recline": False, "7.1.4 Atmos": False}),
    ("THX 40°", "THX 40° Calibrated · Sit 13.5 ft · Throw 13.5 ft",
     {"Blackout": False, "Recline": False, "7.1.4 Atmos": False}),
    ("Blackout", "Cinema Blackout On · 420:1 ANSI Contrast",
     {"Blackout": True, "Recline": False, "7.1.4 Atmos": False}),
]


def white(p):  # the focus ring
    return min(p) > 235


class Access(Toolbar):
    def action(self, name, action="Press"):
        node = self.named(name)
        assert node is not None, "no control named %r" % name
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        self.assertion(action in names, "%r offers %s (it offers %s)" % (name, action, names))
        return actions.doAction(names.index(action))

    @staticmethod
    def assertion(condition, message):
        if not condition:
            raise AssertionError(message)

    def slider(self, index):
        import pyatspi

        return [n for n in self.nodes() if n.getRole() == pyatspi.ROLE_SLIDER][index]

    def focused(self):
        """The name of the control with the keyboard focus (sliders by place), or None."""
        import pyatspi

        for node in self.nodes():
            if node.getState().contains(pyatspi.STATE_FOCUSED) and node.getRole() != pyatspi.ROLE_DIALOG:
                if node.getRole() == pyatspi.ROLE_SLIDER:
                    return ("screen slider", "seat slider")[self.nodes_of_role(pyatspi.ROLE_SLIDER).index(node)]
                return node.name
        return None

    def nodes_of_role(self, role):
        return [n for n in self.nodes() if n.getRole() == role]


def tab(app, bar):
    """Presses Tab and returns the control that then has the focus, once the focus has moved."""
    before = bar.focused()
    app.key("Tab")
    return bar.wait_until(lambda: bar.focused() != before, True) and bar.focused()


def tab_to(app, bar, name):
    """Moves the keyboard focus with Tab to the named control (at most once round the window)."""
    for _ in range(len(TAB_ORDER) + 1):
        if bar.focused() == name:
            return True
        tab(app, bar)
    return bar.focused() == name


class AccessibleActionsTest(unittest.TestCase):
    def test_room_buttons_and_sliders(self):
        with AppSession() as app:
            bar = Access(app)
            bar.wait_for("banner", INITIAL["banner"])
            for name, banner, states in ROOM_ACTIONS:
                bar.action(name)
                self.assertEqual(bar.wait_for("banner", banner)["banner"], banner, "after pressing %r" % name)
                self.assertEqual({k: v for k, v in bar.buttons().items() if k != "THX 40°"}, states, name)
            self.assertEqual(bar.texts()["seat"], "Sit 13.5'")

            # Each slider tells its range and step, and a value set over AT-SPI reaches the room.
            for index, (low, high, step, value, label_key, label) in enumerate([
                    (100, 165, 5, 150, "screen", '150" Screen'),
                    (8, 18, 0.5, 10, "seat", "Sit 10.0'")]):
                slider = bar.slider(index).queryValue()
                self.assertEqual((slider.minimumValue, slider.maximumValue, slider.minimumIncrement),
                                 (low, high, step))
                slider.currentValue = value
                self.assertEqual(bar.wait_for(label_key, label)[label_key], label)
            self.assertEqual(bar.texts()["fov"], "57.2°", "the angle follows the written store")
            self.assertEqual([v for _, v in bar.sliders()], [150.0, 10.0])

            # The slider's own actions go the same way; a value past the end stops there.
            actions = bar.slider(0).queryAction()
            actions.doAction([actions.getName(i) for i in range(actions.nActions)].index("Increase"))
            self.assertEqual(bar.wait_for("screen", '155" Screen')["screen"], '155" Screen')
            bar.slider(1).queryValue().currentValue = 30
            self.assertEqual(bar.wait_for("seat", "Sit 18.0'")["seat"], "Sit 18.0'")

            # The sliders still follow the room when another control changes it.
            app.key("r")
            texts = bar.wait_for("banner", "THX 40° Calibrated · Sit 15.5 ft · Throw 15.5 ft")
            self.assertEqual((texts["banner"], texts["seat"]),
                             ("THX 40° Calibrated · Sit 15.5 ft · Throw 15.5 ft", "Sit 15.5'"))
            self.assertAlmostEqual(bar.sliders()[1][1], 15.47, places=2)

    def test_sheets_and_their_buttons(self):
        link = demo_deep_link()
        with AppSession() as app:
            bar = Access(app)
            bar.wait_for("banner", INITIAL["banner"])
            for name in TOOLBAR:
                bar.action(name)
                self.assertTrue(bar.wait_named(SHEET_TEXT[name]), "%r opened its sheet" % name)
                bar.action("Done")
                self.assertTrue(bar.wait_named(SHEET_TEXT[name], present=False), "Done closed %r" % name)

            bar.action("Hands-Free Offline Voice")
            self.assertTrue(bar.wait_named("Tap to Speak Hands-Free"))
            bar.action("Tap to Speak Hands-Free")
            self.assertTrue(bar.wait_named("Tap any quick command below to execute hands-free."),
                            "the speak button answers")
            bar.action("Recline seats")
            self.assertEqual(bar.wait_for("banner", "Recliners Upright")["banner"], "Recliners Upright")
            self.assertTrue(bar.wait_named("Quick Offline Voice Commands", present=False))

            bar.action("Share 3D Blueprint or Live Room")
            self.assertTrue(bar.wait_named("Load 3D Scene"))
            for button in ("Share Code", "Invite"):
                bar.action(button)
                self.assertTrue(bar.wait_named("Copy"), "%r opened its share menu" % button)
                app.key("Escape")
                self.assertTrue(bar.wait_named("Copy", present=False), "Escape closed the menu")
            self.assertIsNotNone(bar.named("3D Blueprint Share"), "and left the sheet open")
            bar.action("Paste KV3D-... share code", "SetFocus")
            subprocess.run(["xdotool", "windowfocus", app.window], check=False, timeout=30)
            subprocess.run(["xdotool", "type", "--delay", "1", link], check=True, timeout=60)
            bar.action("Load 3D Scene")
            self.assertTrue(bar.wait_named("3D Blueprint Share", present=False), "the import closed the sheet")
            self.assertEqual(bar.wait_for("screen", '100" Screen')["seat"], "Sit 9.0'")


class KeyboardTest(unittest.TestCase):
    def test_tab_order_enter_space_and_slider_keys(self):
        with AppSession() as app:
            bar = Access(app)
            bar.wait_for("banner", INITIAL["banner"])
            order = [tab(app, bar) for _ in range(len(TAB_ORDER) + 1)]
            self.assertEqual(order, TAB_ORDER + TAB_ORDER[:1], "Tab goes round the window in reading order")
            app.key("shift+Tab")
            self.assertEqual(bar.wait_until(bar.focused, "seat slider"), "seat slider", "Shift+Tab goes back")

            # Enter presses the focused button; Space stays the blackout key and presses nothing.
            self.assertTrue(tab_to(app, bar, "Recline"))
            app.key("Return")
            self.assertEqual(bar.wait_for("banner", "Recliners Upright")["banner"], "Recliners Upright")
            app.key("space")
            self.assertEqual(bar.wait_for("banner", "Room Lights On · Wall Glare Active (68:1)")["banner"],
                             "Room Lights On · Wall Glare Active (68:1)")
            # Had Space pressed Recline, it would have by the time the Tab after it moves the focus.
            self.assertEqual(tab(app, bar), "7.1.4 Atmos")
            self.assertEqual(bar.buttons(), {"THX 40°": False, "Blackout": False, "Recline": False,
                                             "7.1.4 Atmos": True}, "Space did not press Recline")

            # The focused slider walks its steps and writes the room at each key.
            self.assertTrue(tab_to(app, bar, "screen slider"))
            steps = [("Right", '140" Screen'), ("Page_Up", '155" Screen'), ("Up", '160" Screen'),
                     ("End", '165" Screen'), ("Right", '165" Screen'), ("Home", '100" Screen'),
                     ("Page_Down", '100" Screen'), ("Page_Up", '115" Screen'), ("Left", '110" Screen')]
            for key, label in steps:
                app.key(key)
                self.assertEqual(bar.wait_for("screen", label)["screen"], label, "after %s" % key)
            app.key("Tab")
            for key, label in [("Left", "Sit 11.5'"), ("Page_Down", "Sit 9.5'"), ("End", "Sit 18.0'")]:
                app.key(key)
                self.assertEqual(bar.wait_for("seat", label)["seat"], label, "after %s" % key)
            self.assertEqual([v for _, v in bar.sliders()], [110.0, 18.0])

    def test_focus_ring_follows_the_keyboard(self):
        import pyatspi

        with AppSession() as app:
            bar = Access(app)
            bar.wait_for("banner", INITIAL["banner"])
            slider = bar.slider(0)
            box = slider.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            # The ring runs along the slider's top and bottom edges, just outside them.
            edges = [(box.x, box.y - 4, box.x + box.width, box.y), (box.x, box.y + box.height,
                                                                    box.x + box.width, box.y + box.height + 4)]

            def ring_pixels():
                shot = app.screenshot_pixels()
                return sum(count(shot, white, edge) for edge in edges)

            before = ring_pixels()
            self.assertTrue(tab_to(app, bar, "screen slider"))
            self.assertTrue(bar.wait_until(lambda: ring_pixels() > before + box.width, True),
                            "a ring around the focused slider")
            self.assertEqual(tab(app, bar), "seat slider")
            self.assertTrue(bar.wait_until(lambda: ring_pixels() < before + box.width // 4, True),
                            "the ring moved on")

    def test_each_sheet_by_keyboard(self):
        with AppSession() as app:
            bar = Access(app)
            bar.wait_for("banner", INITIAL["banner"])
            for name in TOOLBAR:
                self.assertTrue(tab_to(app, bar, name), name)
                app.key("Return")
                self.assertTrue(bar.wait_named(SHEET_TEXT[name]), "Enter opened the sheet of %r" % name)
                app.key("Tab")
                self.assertEqual(bar.wait_until(bar.focused, "Done"), "Done", "the sheet has the focus")
                app.key("Escape")
                self.assertTrue(bar.wait_named(SHEET_TEXT[name], present=False), "Escape closed it")
                self.assertEqual(bar.wait_until(bar.focused, name), name, "the focus came back")

            # In a sheet Space presses the focused button and is no room shortcut.
            app.key("Return")
            self.assertTrue(bar.wait_named(SHEET_TEXT["Korvana Studio Pass"]))
            app.key("Tab", "space")
            self.assertTrue(bar.wait_named(SHEET_TEXT["Korvana Studio Pass"], present=False), "Space pressed Done")
            self.assertEqual(bar.texts()["banner"], INITIAL["banner"])

            # A quick command from the keyboard reaches the room.
            self.assertTrue(tab_to(app, bar, "Hands-Free Offline Voice"))
            app.key("Return")
            self.assertTrue(bar.wait_named("Blackout room lights"))
            for _ in range(8):
                if bar.focused() == "Blackout room lights":
                    break
                tab(app, bar)
            app.key("Return")
            self.assertEqual(bar.wait_for("banner", "Room Lights On · Wall Glare Active (68:1)")["banner"],
                             "Room Lights On · Wall Glare Active (68:1)")
            self.assertEqual(bar.wait_until(bar.focused, "Hands-Free Offline Voice"), "Hands-Free Offline Voice")


if __name__ == "__main__":
    unittest.main()
