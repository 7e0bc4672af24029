# SPDX-License-Identifier: GPL-3.0-or-later
"""The Plan panel's drawing and model exports as a keyboard and screen-reader user makes them:
"Export DXF…", "Export SVG…" and "Export 3D model…" each open the panel's file dialog with a
name in the user's documents, a typed name replaces it, Return writes the file, and the panel
says so."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import AppSession


def walk(node):
    for child in node:
        if child is not None:
            yield child
            yield from walk(child)


class PlanExportsTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="plan-exports-home-")
        os.makedirs(os.path.join(self.home, "Documents"))

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def wait_until(self, condition, timeout=60):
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

    def test_drawings_and_model_export_through_the_file_dialog(self):
        import pyatspi

        with AppSession(env={"HOME": self.home}) as app:
            root = app.accessible()

            def named(name, role=None):
                for node in walk(root):
                    if node.name == name and (role is None or node.getRole() == role) and \
                            node.getState().contains(pyatspi.STATE_SHOWING):
                        return node
                return None

            def path_field():
                return next((n for n in walk(root) if n.getRole() == pyatspi.ROLE_TEXT and n.name == "File"
                             and n.getState().contains(pyatspi.STATE_SHOWING)), None)

            def click(node):
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                                "click", "1"], check=True, timeout=30)

            click(self.wait_until(lambda: named("Plan")))
            documents = os.path.join(self.home, "Documents")
            cases = [
                # the button, the name it offers, the name typed over it, how the file starts,
                # and whether the keyboard presses the button (else its AT-SPI action)
                ("Export DXF…", "room-plan.dxf", "builder.dxf", b"999\ndxflib", False),
                ("Export SVG…", "room-plan.svg", "planview.svg", b"<?xml", True),
                ("Export 3D model…", "room.glb", "cinema.glb", b"glTF", False),
            ]
            for button_name, offered, typed, head, by_keyboard in cases:
                with self.subTest(button=button_name):
                    # The file actions wait while the last export is still being written.
                    button = self.wait_until(lambda: (b := named(button_name, pyatspi.ROLE_PUSH_BUTTON)) is not None
                                             and b.getState().contains(pyatspi.STATE_ENABLED) and b)
                    self.assertTrue(button, button_name)
                    if by_keyboard:
                        button.queryComponent().grabFocus()
                        self.assertTrue(self.wait_until(lambda: button.getState().contains(pyatspi.STATE_FOCUSED)))
                        app.key("Return")
                    else:
                        button.queryAction().doAction(0)
                    field = self.wait_until(path_field)
                    self.assertIsNotNone(field, "the export dialog shows a path")
                    # The dialog fills in and focuses the path once it has opened, which may be a
                    # while after the field first shows.
                    offered_path = os.path.join(documents, offered)
                    self.assertTrue(self.wait_until(lambda: field.queryText().getText(0, -1) == offered_path
                                                    and field.getState().contains(pyatspi.STATE_FOCUSED)),
                                    field.queryText().getText(0, -1))
                    # The offered name is selected: typing replaces it and keeps the folder.
                    stem, extension = typed.split(".")
                    app.key(*stem, "period", *extension, "Return")
                    path = os.path.join(documents, typed)
                    self.assertTrue(self.wait_until(lambda: os.path.exists(path) and os.path.getsize(path) > 100), path)
                    self.assertTrue(self.wait_until(lambda: named("Exported " + typed) is not None))
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(len(head)), head)
                    self.assertTrue(self.wait_until(lambda: path_field() is None), "the dialog closes")


if __name__ == "__main__":
    unittest.main()
