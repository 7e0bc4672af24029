# SPDX-License-Identifier: GPL-3.0-or-later
"""The program as a desktop installs it: the files `cmake --install` puts in place pass the
freedesktop.org and AppStream validators and man's checks, and both programs answer --help and
--version without a display."""
import os
import subprocess
import tempfile
import unittest

BUILD = os.environ["KORVANA_BUILD_DIR"]
CINEQUILL = os.environ["CINEQUILL_BIN"]
KORVANA = os.environ["KORVANA_BIN"]
VERSION = os.environ["KORVANA_VERSION"]


def run(*args, env=None, timeout=120):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=env)


def without_display():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QT_QPA_PLATFORM"] = "xcb"  # would abort the program if it opened a connection
    return env


class InstalledFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="korvana-install-")
        cls.prefix = os.path.join(cls.scratch.name, "usr")
        r = run("cmake", "--install", BUILD, "--prefix", cls.prefix, timeout=300)
        if r.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + r.stdout + r.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def test_puts_every_desktop_file_in_place(self):
        for relative in ("bin/cinequill3d", "bin/korvana",
                         "share/applications/cinequill3d.desktop",
                         "share/metainfo/com.korvana.cinequill3d.metainfo.xml",
                         "share/icons/hicolor/scalable/apps/cinequill3d.svg",
                         "share/man/man1/cinequill3d.1.gz", "share/man/man1/korvana.1.gz"):
            self.assertTrue(os.path.isfile(self.path(relative)), relative)
        for program in ("bin/cinequill3d", "bin/korvana"):
            self.assertTrue(os.access(self.path(program), os.X_OK), program)

    def test_desktop_entry_is_valid(self):
        r = run("desktop-file-validate", self.path("share/applications/cinequill3d.desktop"))
        # Hints are advice; warnings and errors make a launcher misbehave somewhere.
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))

    def test_metainfo_is_valid_alone_and_with_its_desktop_entry(self):
        r = run("appstreamcli", "validate", "--no-net", "--pedantic",
                self.path("share/metainfo/com.korvana.cinequill3d.metainfo.xml"))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        # The tree check also finds the launchable's desktop entry and the icon beside it.
        r = run("appstreamcli", "validate-tree", "--no-net", self.prefix)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_man_pages_render_without_warnings(self):
        for page, name in (("cinequill3d.1.gz", "CINEQUILL3D"), ("korvana.1.gz", "KORVANA")):
            env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
            r = run("man", "--warnings", "-E", "UTF-8", "-l", self.path("share/man/man1/" + page), env=env)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stderr, "", page)
            self.assertTrue(r.stdout.startswith(name + "(1)"), r.stdout[:200])
            self.assertIn("--version", r.stdout)


class CommandLine(unittest.TestCase):
    def test_help_and_version_need_no_display(self):
        for program, name in ((CINEQUILL, "cinequill3d"), (KORVANA, "korvana")):
            for flag in ("--version", "-v"):
                r = run(program, flag, env=without_display())
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "%s %s\n" % (name, VERSION), ""))
            r = run(program, "--help", env=without_display())
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("--version", r.stdout)
        r = run(CINEQUILL, "-h", env=without_display())
        self.assertRegex(r.stdout, r"^Usage: \S*cinequill3d \[options\] \[plan\]\nPlan a home cinema in a live 3D room")
        # The help tells of the Plan panel, its plan file and the keys.
        for text in ("The Plan button", "[plan]", ".cinequill-plan.json", "Space blackout", "Esc closes"):
            self.assertIn(text, r.stdout)
        r = run(KORVANA, "--help", env=without_display())
        self.assertRegex(r.stdout, r"^usage: korvana <command> \[arguments\]\n")

    def test_unknown_arguments_are_refused(self):
        # Read before any display is needed: refused the same way with or without one.
        for env in (dict(os.environ, QT_QPA_PLATFORM="offscreen"), without_display()):
            for args, message in ((["--bogus"], "Unknown option 'bogus'."),
                                  (["-platform"], "Missing value after '-platform'."),
                                  (["missing.cinequill-plan.json"], "No plan file 'missing.cinequill-plan.json'."),
                                  ([BUILD, BUILD], "Unexpected argument '%s' (one plan at a time)." % BUILD)):
                r = run(CINEQUILL, *args, env=env)
                self.assertEqual(r.returncode, 1, args)
                self.assertIn("cinequill3d: " + message, r.stderr)
                self.assertIn("--help", r.stderr)
        r = run(KORVANA, "--bogus", env=without_display())
        self.assertEqual(r.returncode, 2)
        self.assertIn("unknown command '--bogus'", r.stderr)

    def test_without_a_display_it_says_so_and_ends(self):
        unset = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        cases = [
            (unset, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"),
            # A display that is not there: Qt's own failure, told in one line, status 1, no abort.
            (dict(unset, DISPLAY=":9876"), "cannot open its window: "),
        ]
        for env, message in cases:
            r = run(CINEQUILL, env=env)
            self.assertEqual(r.returncode, 1, r.stderr)
            self.assertIn("cinequill3d: ", r.stderr)
            self.assertIn(message, r.stderr)
            self.assertIn("graphical session", r.stderr)


if __name__ == "__main__":
    unittest.main()
