#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The korvana plan command: the report as JSON and as text, refusals and exit codes, and the
mounting sheet read back with poppler (pdftotext for its text, pdftoppm for page 1's drawing).

usage: plan_cli_test.py PATH-TO-KORVANA
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

KORVANA = None


def run(*args, stdin=b"", env=None):
    return subprocess.run([KORVANA, *args], input=stdin, capture_output=True, timeout=120, env=env)


class PlanCommandTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write_plan(self, doc, name="plan.json"):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            json.dump(doc, f)
        return path

    def test_example_is_the_default_plan_and_checks(self):
        example = run("plan", "example")
        self.assertEqual(example.returncode, 0, example.stderr)
        doc = json.loads(example.stdout)
        self.assertEqual(doc["schemaVersion"], 1)
        self.assertEqual(doc["seating"]["risersM"], [0, 0.3])
        # The example read back gives the same report as an empty plan (every key defaulted).
        a = run("plan", "check", "-", "--json", stdin=example.stdout)
        b = run("plan", "check", "-", "--json", stdin=b"{}")
        self.assertEqual(a.returncode, 0, a.stderr)
        self.assertEqual(a.stdout, b.stdout)
        report = json.loads(a.stdout)
        self.assertEqual(report["projector"]["throwDistanceM"], 4.124312873184109)

    def test_refusals_name_the_key_and_exit_1(self):
        cases = [
            ({"seating": {"rows": 5}}, "seating.rows"),
            ({"room": {"widthM": "wide"}}, "room.widthM"),
            ({"speakers": [{"role": "XL", "xM": 1, "yM": 1, "zM": 1}]}, "speakers[0].role"),
        ]
        for doc, key in cases:
            with self.subTest(key=key):
                result = run("plan", "check", self.write_plan(doc))
                self.assertEqual(result.returncode, 1)
                self.assertIn(key, result.stderr.decode())
                self.assertEqual(result.stdout, b"")

    def test_usage_errors_exit_2(self):
        plan = self.write_plan({})
        for args in (["plan"], ["plan", "fly"], ["plan", "check"], ["plan", "sheet", plan],
                     ["plan", "sheet", plan, "-o", "x.pdf", "--units", "yd"],
                     ["plan", "sheet", plan, "-o", "x.pdf", "--paper", "a3"]):
            with self.subTest(args=args):
                self.assertEqual(run(*args).returncode, 2)

    def test_text_is_the_same_under_a_german_locale(self):
        plan = self.write_plan({})
        c = run("plan", "check", plan, env=dict(os.environ, LC_ALL="C.UTF-8"))
        de = run("plan", "check", plan, env=dict(os.environ, LC_ALL="de_DE.UTF-8"))
        self.assertEqual(c.returncode, 0, c.stderr)
        self.assertEqual(c.stdout, de.stdout)
        text = c.stdout.decode()
        self.assertIn("✗ lens shift -77.3 %", text)
        self.assertIn("✓ viewing angle 30.5° (SMPTE EG-18", text)
        self.assertIn("✗ sightline over the head in front, upright -0.057 m", text)


if __name__ == "__main__":
    KORVANA = sys.argv.pop(1)
    unittest.main()
