# SPDX-License-Identifier: GPL-3.0-or-later
"""The program as a desktop installs it: the files `cmake --install` puts in place pass the
freedesktop.org and AppStream validators and man's checks, and both programs answer --help and
--version without a display. The installed korvana runs its commands from the installed tree,
no installed program carries a run path, and the package's copyright and changelog are in
Debian's formats."""
import gzip
import os
import re
import shutil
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

    def installed_files(self):
        for folder, _, names in os.walk(self.prefix):
            for name in names:
                yield os.path.join(folder, name)

    def test_korvana_runs_its_commands_from_the_installed_tree(self):
        korvana = self.path("bin/korvana")
        programs = sorted(os.listdir(self.path("libexec/korvana")))
        r = run(korvana, "--help", env=without_display())
        self.assertEqual(r.returncode, 0, r.stderr)
        listed = re.findall(r"^  (\S+)", r.stdout, re.M)
        # Every command the help lists has its program installed, and no program is unlisted.
        self.assertEqual(sorted("korvana-" + name for name in listed), programs)
        for name in ("share", "plan"):
            r = run(korvana, name, "--help", env=without_display())
            self.assertEqual(r.returncode, 0, (name, r.stderr))
            self.assertIn("usage: korvana " + name, r.stdout)
        r = run(korvana, "share", "example", env=without_display())
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn('"kind":"roomLayout"', r.stdout)

    def test_korvana_says_which_program_is_missing(self):
        with tempfile.TemporaryDirectory() as tmp:
            os.mkdir(os.path.join(tmp, "bin"))
            lonely = shutil.copy(self.path("bin/korvana"), os.path.join(tmp, "bin"))
            r = run(lonely, "share", "example")
            self.assertEqual(r.returncode, 1)
            self.assertIn("korvana: cannot run the 'share' command: ", r.stderr)
            self.assertIn("korvana-share: No such file or directory", r.stderr)
            self.assertEqual(run(lonely, "--help").returncode, 0)

    def test_no_program_has_a_run_path(self):
        programs = [f for f in self.installed_files() if open(f, "rb").read(4) == b"\x7fELF"]
        self.assertIn(self.path("bin/korvana"), programs)
        self.assertIn(self.path("libexec/korvana/korvana-plan"), programs)
        for program in programs:
            r = run("readelf", "-d", program)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertNotRegex(r.stdout, r"\((RPATH|RUNPATH)\)", program)

    def test_development_tools_are_not_installed(self):
        self.assertFalse(any(os.path.basename(f) == "korvana-sheets" for f in self.installed_files()))

    def test_copyright_and_changelog_in_debian_formats(self):
        doc = self.path("share/doc/cinequill3d/")
        with open(doc + "copyright") as f:
            copyright = f.read()
        self.assertTrue(copyright.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nFiles: *\n", copyright)
        self.assertIn("\nLicense: GPL-3+\n", copyright)
        r = run("dpkg-parsechangelog", "-l", doc + "changelog.gz", "-S", "Version")
        self.assertEqual((r.returncode, r.stdout.strip()), (0, VERSION), r.stderr)

    def test_compressed_files_are_reproducible(self):
        # gzip -n: no file name and no time in the header, so two builds give the same bytes.
        for relative in ("share/doc/cinequill3d/changelog.gz", "share/man/man1/korvana.1.gz",
                         "share/man/man1/cinequill3d.1.gz"):
            with open(self.path(relative), "rb") as f:
                header = f.read(10)
            self.assertEqual(header[:3], b"\x1f\x8b\x08", relative)
            self.assertEqual(header[3] & 0x08, 0, relative + " names its file")
            self.assertEqual(header[4:8], b"\0\0\0\0", relative + " carries a time")
            self.assertEqual(header[8], 2, relative + " is not compressed at level 9")
            with gzip.open(self.path(relative)) as f:
                self.assertTrue(f.read())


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
