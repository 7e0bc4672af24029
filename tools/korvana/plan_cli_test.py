#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The korvana plan command: the report as JSON and as text, refusals and exit codes, and the
mounting sheet read back with poppler (pdftotext for its text, pdftoppm for page 1's drawing).

usage: plan_cli_test.py PATH-TO-KORVANA
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plan_report_check  # noqa: E402

KORVANA = None

# A room unlike the default one: three rows on risers, a scope screen, its own speakers.
CUSTOM = {
    "room": {"lengthM": 6.0, "widthM": 4.5, "heightM": 2.7, "rt60S": 0.35},
    "screen": {"diagonalIn": 110, "aspect": 2.39, "bottomM": 0.7, "gain": 1.3},
    "projector": {"throwRatio": 1.6, "lumens": 1800, "lensHeightM": 2.4, "lensShiftMaxPct": 90, "bodyDepthM": 0.5},
    "seating": {"firstRowM": 2.8, "rows": 3, "seatsPerRow": 4, "seatWidthM": 0.8, "rowPitchM": 1.2,
                "risersM": [0, 0.25, 0.5], "primaryRow": 2, "eyeReclinedM": 0.9, "standingHeadM": 1.8},
    "standards": {"maxTopElevationDeg": 30, "minBrightnessFL": 14, "sensitivityDb": 90},
    "speakers": [
        {"role": "SR", "xM": 4.45, "yM": 4.2, "zM": 1.5}, {"role": "FL", "xM": 0.5, "yM": 0.1, "zM": 1.1},
        {"role": "C", "xM": 2.25, "yM": 0, "zM": 0.5}, {"role": "FR", "xM": 4.0, "yM": 0.1, "zM": 1.1},
        {"role": "SL", "xM": 0.05, "yM": 4.2, "zM": 1.5}, {"role": "TFL", "xM": 1.2, "yM": 2.5, "zM": 2.7},
        {"role": "TRR", "xM": 3.3, "yM": 5.5, "zM": 2.7}, {"role": "BL", "xM": 0.6, "yM": 6.0, "zM": 1.6},
    ],
}


def merged(defaults, overrides):
    out = json.loads(json.dumps(defaults))
    for key, value in overrides.items():
        if isinstance(value, dict):
            out[key].update(value)
        else:
            out[key] = value
    return out


def read_ppm(data):
    """Width, height and RGB bytes of a binary PPM."""
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    return int(fields[1]), int(fields[2]), data[i + 1:]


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


    def test_report_matches_the_formulas_recomputed(self):
        defaults = json.loads(run("plan", "example").stdout)
        plans = {
            "default": {},
            "custom": CUSTOM,
            "custom, recommended layout": dict(CUSTOM, speakers=[]),
            "one seat": {"seating": {"rows": 1, "seatsPerRow": 1, "firstRowM": 2.5}, "projector": {"throwRatio": 2.2}},
        }
        for name, doc in plans.items():
            with self.subTest(plan=name):
                result = run("plan", "check", self.write_plan(doc), "--json")
                self.assertEqual(result.returncode, 0, result.stderr)
                got = json.loads(result.stdout)
                want = plan_report_check.report(merged(defaults, doc))
                self.assertEqual(plan_report_check.differences(got, want), [])

    def sheet(self, units):
        plan = self.write_plan(CUSTOM)
        pdf = os.path.join(self.dir.name, f"sheet-{units}.pdf")
        result = run("plan", "sheet", plan, "-o", pdf, "--units", units, "--paper", "a4", "--csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        return pdf, result.stdout.decode()

    def page_text(self, pdf, page):
        return subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), pdf, "-"], capture_output=True,
                              check=True).stdout.decode()

    def test_sheet_text_holds_every_position_of_the_table(self):
        for units in ("m", "ft"):
            with self.subTest(units=units):
                pdf, csv = self.sheet(units)
                all_text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, check=True).stdout.decode()
                self.assertEqual(all_text.count("\f"), 3, "three pages")
                table = self.page_text(pdf, 2)
                rows = [r for r in __import__("csv").reader(csv.splitlines())][1:]
                self.assertEqual([r[0] for r in rows][:6], ["Screen bottom edge", "Screen centre", "Projector lens",
                                                          "Row 1 front edge", "Row 2 front edge", "Row 3 front edge"])
                # Then the speakers, then where absorbers go: each front speaker's first reflections.
                fronts = [sp["role"] for sp in CUSTOM["speakers"] if sp["role"] in ("FL", "C", "FR")]
                self.assertEqual(len(rows), 6 + len(CUSTOM["speakers"]) + 3 * len(fronts))
                self.assertEqual([r[0] for r in rows][-3:], ["FR reflection, left wall", "FR reflection, right wall",
                                                            "FR reflection, ceiling"])
                for row in rows:
                    for cell in row:
                        self.assertIn(cell, table, f"{row[0]}: {cell}")
                if units == "m":
                    self.assertIn("2.800 m", self.page_text(pdf, 1))  # the first row's dimension
                    self.assertIn(",1.100 m,", csv.replace("FL,0.100 m,0.500 m,", ","))
                else:
                    self.assertIn("9' 2 1/4\"", self.page_text(pdf, 1))
                checks = self.page_text(pdf, 3)
                report = json.loads(run("plan", "check", self.write_plan(CUSTOM), "--json").stdout)
                # Page 3 in the sheet's units too: no length in metres on the sheet in feet.
                if units == "m":
                    self.assertIn("throw 4.124 m + body 0.500 m in a 6.000 m room", checks)
                    self.assertIn("Clearances in metres", checks)
                else:
                    self.assertIn("throw 13' 6 3/8\" + body 1' 7 5/8\" in a 19' 8 1/4\" room", checks)
                    self.assertIn("Clearances in inches", checks)
                    self.assertIsNone(re.search(r"\d\.\d{3}( m)?\b", checks), checks)
                self.assertIn(f"Schroeder {report['schroederHz']:.1f} Hz", checks)
                self.assertIn("R3 S4", checks)

    def test_sheet_page_one_draws_walls_and_rows_to_scale(self):
        pdf, _ = self.sheet("m")
        scale = int(re.search(r"Scale 1:(\d+)", self.page_text(pdf, 1)).group(1))
        ppm = subprocess.run(["pdftoppm", "-r", "72", "-f", "1", "-l", "1", pdf], capture_output=True,
                             check=True).stdout
        width, height, rgb = read_ppm(ppm)
        pixel = lambda x, y: rgb[3 * (y * width + x):3 * (y * width + x) + 3]
        per_metre = 72 / (0.0254 * scale)
        room, seating = CUSTOM["room"], CUSTOM["seating"]

        # Wall lines: rows of the page crossed by a long black run (below the header's rule), in
        # groups of neighbouring rows; a wall's run is the room's size plus the line's width.
        groups = []
        for y in range(60, height):
            run_start, best = None, (0, 0, 0)
            for x in range(width):
                if max(pixel(x, y)) < 80:
                    run_start = x if run_start is None else run_start
                    if x - run_start + 1 > best[0]:
                        best = (x - run_start + 1, run_start, x)
                else:
                    run_start = None
            if best[0] > 100:
                if not groups or y > groups[-1][-1][0] + 1:
                    groups.append([])
                groups[-1].append((y, best[1], best[2]))
        centre = lambda group: sum(g[0] for g in group) / len(group)
        longest = lambda group: max(g[2] - g[1] + 1 for g in group)
        spanning = lambda metres: [g for g in groups if abs(longest(g) - (metres * per_metre + 2.5)) <= 3]
        plan_walls = spanning(room["widthM"])
        section_walls = spanning(room["lengthM"])
        self.assertEqual(len(plan_walls), 2, "the plan view's screen wall and back wall, the room's width apart")
        self.assertEqual(len(section_walls), 2, "the section's ceiling and floor, the room's length apart")
        top, bottom = centre(plan_walls[0]), centre(plan_walls[1])
        self.assertAlmostEqual(bottom - top, room["lengthM"] * per_metre, delta=2)
        self.assertAlmostEqual(centre(section_walls[1]) - centre(section_walls[0]), room["heightM"] * per_metre,
                               delta=2)
        self.assertLess(bottom, centre(section_walls[0]), "the plan view above the section")
        _, left, right = max(plan_walls[0], key=lambda g: g[2] - g[1])
        origin_x = (left + right) / 2 - room["widthM"] * per_metre / 2

        # Seats: the seat colour inside the plan view, in one band per row at that row's eyes.
        seat_rows = {}
        seat_xs = []
        for y in range(int(top) + 3, int(bottom) - 2):
            for x in range(left + 3, right - 2):
                r, g, b = pixel(x, y)
                if abs(r - 46) < 12 and abs(g - 107) < 12 and abs(b - 209) < 12:
                    seat_rows[y] = seat_rows.get(y, 0) + 1
                    seat_xs.append(x)
        bands = []
        for y in sorted(seat_rows):
            if not bands or y > bands[-1][-1] + 1:
                bands.append([])
            bands[-1].append(y)
        self.assertEqual(len(bands), seating["rows"])
        for r, band in enumerate(bands):
            eye = seating["firstRowM"] + r * seating["rowPitchM"]
            self.assertAlmostEqual((band[0] + band[-1] + 1) / 2, top + eye * per_metre, delta=2, msg=f"row {r + 1}")
        row_width = seating["seatsPerRow"] * seating["seatWidthM"]
        self.assertAlmostEqual(min(seat_xs) - origin_x, (room["widthM"] - row_width) / 2 * per_metre, delta=3)
        self.assertAlmostEqual(max(seat_xs) - origin_x, (room["widthM"] + row_width) / 2 * per_metre, delta=3)


if __name__ == "__main__":
    KORVANA = sys.argv.pop(1)
    unittest.main()
