# SPDX-License-Identifier: GPL-3.0-or-later
"""The suite toolbar in the real main window: its buttons read over AT-SPI, each sheet opened
by a real click, a voice quick command and a pasted share code reaching the room."""
import os
import subprocess
import time
import unittest

from harness import AppSession
from test_main_window import INITIAL, Window

TOOLBAR = [
    "Hands-Free Offline Voice",
    "Export 9:16 Viral Reel",
    "Share 3D Blueprint or Live Room",
    "Living Ecosystem Portals & Daily Contracts",
    "Korvana Studio Pass",
]
# A text each sheet shows once it is open.
SHEET_TEXT = {
    "Hands-Free Offline Voice": "Quick Offline Voice Commands",
    "Export 9:16 Viral Reel": "Export 9:16 Vertical Reel",
    "Share 3D Blueprint or Live Room": "3D Blueprint Share",
    "Living Ecosystem Portals & Daily Contracts": "Korvana Ecosystem",
    "Korvana Studio Pass": "Studio Pass",
}
KORVANA = os.path.join(os.path.dirname(os.environ["CINEQUILL_BIN"]), "..", "tools", "korvana", "korvana")
DEMO = ('{"schemaVersion":1,"kind":"roomLayout","title":"Demo <b>Room</b>","presetID":"ambient",'
        '"parameters":{"screenIn":100,"seatFt":9},"flags":{"blackout":false},"nodes":[]}')


def demo_deep_link():
    out = subprocess.run([KORVANA, "share", "encode", "-"], input=DEMO, capture_output=True, text=True,
                         check=True, timeout=30).stdout
    return next(line.split(" ", 1)[1] for line in out.splitlines() if line.startswith("deepLinkURL: "))


class Toolbar(Window):
    def named(self, name):
        for node in self.nodes():
            if node.name == name:
                return node
        return None

    def names(self):
        return {node.name for node in self.nodes()}

    def wait_named(self, name, present=True, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if (self.named(name) is not None) == present:
                return True
            time.sleep(0.2)
        return False

    def click(self, app, name):
        """A real mouse click in the middle of the named control."""
        import pyatspi

        node = self.named(name)
        assert node is not None, "no control named %r" % name
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "1"], check=True, timeout=30)

    def toast(self):
        import pyatspi

        for node in self.nodes():
            if node.getRole() == pyatspi.ROLE_LABEL and node.name.startswith(("Loaded 3D Blueprint: ", "Switching")):
                return node.name
        return None


class ToolbarTest(unittest.TestCase):
    def test_each_button_opens_its_sheet(self):
        with AppSession() as app:
            bar = Toolbar(app)
            bar.wait_for("banner", INITIAL["banner"])
            for name in TOOLBAR:
                self.assertIsNotNone(bar.named(name), "toolbar button %r over AT-SPI" % name)
            for name in TOOLBAR:
                self.assertIsNone(bar.named(SHEET_TEXT[name]), "%r is not open yet" % name)
                bar.click(app, name)
                self.assertTrue(bar.wait_named(SHEET_TEXT[name]), "the sheet of %r opened" % name)
                app.key("Escape")
                self.assertTrue(bar.wait_named(SHEET_TEXT[name], present=False), "closed again")

    def test_voice_command_reaches_the_room_and_the_toast_fades(self):
        with AppSession() as app:
            bar = Toolbar(app)
            bar.wait_for("banner", INITIAL["banner"])
            bar.click(app, "Hands-Free Offline Voice")
            self.assertTrue(bar.wait_named("Blackout room lights"))
            bar.click(app, "Blackout room lights")
            texts = bar.wait_for("banner", "Room Lights On · Wall Glare Active (68:1)")
            self.assertEqual(texts["banner"], "Room Lights On · Wall Glare Active (68:1)")
            self.assertTrue(bar.wait_named("Quick Offline Voice Commands", present=False), "the sheet closed")
            # The reply is shown and then goes away by itself; how long it stays is the toast's
            # own tests' business (they run its clock), so here the limits only end a failing run.
            self.assertTrue(bar.wait_until(lambda: bar.toast() is not None, True, timeout=120), "the reply is shown")
            self.assertTrue(bar.wait_until(lambda: bar.toast() is None, True, timeout=120), "the toast went away")

    def test_pasted_deep_link_imports_and_tampered_code_is_refused(self):
        link = demo_deep_link()
        code = link.split("code=", 1)[1]
        middle = len(code) - 12
        tampered = code[:middle] + ("A" if code[middle] != "A" else "B") + code[middle + 1:]
        with AppSession() as app:
            bar = Toolbar(app)
            bar.wait_for("banner", INITIAL["banner"])
            bar.click(app, "Share 3D Blueprint or Live Room")
            self.assertTrue(bar.wait_named("Load 3D Scene"))

            bar.click(app, "Paste KV3D-... share code")
            subprocess.run(["xdotool", "type", "--delay", "1", tampered], check=True, timeout=60)
            bar.click(app, "Load 3D Scene")
            self.assertTrue(bar.wait_named("Invalid or incomplete KV3D share code."))
            self.assertIsNotNone(bar.named("3D Blueprint Share"), "the sheet stays open")

            bar.click(app, "Paste KV3D-... share code")
            app.key("ctrl+a", "BackSpace")
            subprocess.run(["xdotool", "type", "--delay", "1", link], check=True, timeout=60)
            bar.click(app, "Load 3D Scene")
            self.assertTrue(bar.wait_named("3D Blueprint Share", present=False), "the sheet closed")
            texts = bar.wait_for("screen", '100" Screen')
            self.assertEqual((texts["screen"], texts["seat"], texts["contrast"]),
                             ('100" Screen', "Sit 9.0'", "68:1 Glare Wash"))
            self.assertEqual(bar.toast(), "Loaded 3D Blueprint: Demo <b>Room</b>")


if __name__ == "__main__":
    unittest.main()
