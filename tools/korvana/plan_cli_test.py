#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The korvana plan command: the report as JSON and as text (the bass recomputed with numpy),
refusals and exit codes, the bass table and levels, and the mounting sheet read back with poppler
(pdftotext for its text, pdftoppm for page 1's drawing).

usage: plan_cli_test.py PATH-TO-KORVANA
"""
import html
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plan_report_check  # noqa: E402

KORVANA = None
TESTDATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "planner", "testdata")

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


def page_one_pixels(pdf):
    """Page 1 at 72 dpi: one pixel per point."""
    return read_ppm(subprocess.run(["pdftoppm", "-r", "72", "-f", "1", "-l", "1", pdf], capture_output=True,
                                   check=True).stdout)


def wall_lines(image, room, per_metre):
    """The plan view's screen and back walls and the section's ceiling and floor: rows of the
    page crossed by a long black run (below the header's rule), in groups of neighbouring rows,
    whose run is the room's width (plan) or length (section) plus the line's width. Each group
    is a list of (y, first x, last x), top to bottom."""
    width, height, rgb = image
    pixel = lambda x, y: rgb[3 * (y * width + x):3 * (y * width + x) + 3]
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
    longest = lambda group: max(g[2] - g[1] + 1 for g in group)
    spanning = lambda metres: [g for g in groups if abs(longest(g) - (metres * per_metre + 2.5)) <= 3]
    return spanning(room["widthM"]), spanning(room["lengthM"])


def words(pdf, page):
    """Every word of a page with its box in points: (x0, y0, x1, y1, text)."""
    out = subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-"], capture_output=True,
                         check=True).stdout.decode()
    found = re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', out)
    return [(float(a), float(b), float(c), float(d), html.unescape(t)) for a, b, c, d, t in found]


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
            ({"speakers": [{"role": "FWL", "xM": 0.1, "yM": 1, "zM": 1}]}, "speakers[0].role"),
            ({"speakerLayout": "5.1", "speakers": [{"role": "BL", "xM": 1, "yM": 7, "zM": 1}]}, "speakers[0].role"),
            ({"speakerLayout": "7.1.3"}, "speakerLayout"),
            ({"screen": {"acousticallyTransparent": "no"}}, "screen.acousticallyTransparent"),
            ({"projector": {"throwRatio": -1.38}}, "projector.throwRatio"),
            ({"screen": {"bottomM": -0.2}}, "screen.bottomM"),
            ({"seating": {"headAboveEyeM": 0}}, "seating.headAboveEyeM"),
            ({"room": {"lengthM": 1e308}}, "room.lengthM"),
        ]
        for doc, key in cases:
            for args in ([], ["--json"]):
                with self.subTest(key=key, args=args):
                    result = run("plan", "check", self.write_plan(doc), *args)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(": " + key + ": ", result.stderr.decode())
                    self.assertEqual(result.stdout, b"")

    def test_a_number_no_double_holds_is_refused_naming_its_key(self):
        path = os.path.join(self.dir.name, "huge.json")
        with open(path, "w") as f:
            f.write('{"room": {"lengthM": 7.4}, "seating": {"risersM": [0, 1e999]}}')
        result = run("plan", "check", path)
        self.assertEqual(result.returncode, 1)
        self.assertIn("seating.risersM[1]: must be a finite number, not 1e999", result.stderr.decode())

    def test_text_and_json_agree_on_the_exit_status(self):
        # Accepted by every rule, but its brightness overflows a double: refused either way.
        doc = {"projector": {"lumens": 1e308}, "screen": {"gain": 100}}
        plan = self.write_plan(doc)
        text, js = run("plan", "check", plan), run("plan", "check", plan, "--json")
        self.assertEqual(text.returncode, 1, text.stdout)
        self.assertEqual(js.returncode, 1, js.stdout)
        self.assertEqual(text.stderr, js.stderr)
        self.assertIn(b"too large", text.stderr)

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
        self.assertTrue(text.startswith("Verdict\n  ✗ Room — fails: lens shift"), text[:200])
        self.assertIn("a lens 0.442 to 2.459 m high brings it in range", text)
        self.assertIn("✗ riser 0.300 m, needs 0.386 m to see over row 1 (upright): raise row 2 to 0.386 m", text)
        self.assertIn("C blocked by row 1, seat 2's head", text)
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
            # Speakers by hand in the larger layouts, some behind the image, some heard through a head.
            "9.1.6 by hand": {"speakerLayout": "9.1.6", "speakers": [
                {"role": "C", "xM": 3.1, "yM": 0.02, "zM": 1.1}, {"role": "FWL", "xM": 0.1, "yM": 1.6, "zM": 1.0},
                {"role": "FWR", "xM": 6.1, "yM": 1.6, "zM": 1.2}, {"role": "TML", "xM": 2.6, "yM": 3.7, "zM": 3.0},
                {"role": "TMR", "xM": 3.6, "yM": 3.6, "zM": 3.0}, {"role": "BR", "xM": 3.98, "yM": 7.4, "zM": 1.67},
                {"role": "FL", "xM": 1.6, "yM": 0.0, "zM": 1.3}]},
            "9.1.6 by hand, transparent": {"speakerLayout": "9.1.6", "screen": {"acousticallyTransparent": True},
                                           "speakers": [{"role": "C", "xM": 3.1, "yM": 0.02, "zM": 1.1},
                                                        {"role": "FR", "xM": 4.0, "yM": 0.05, "zM": 2.34}]},
            "5.1.2 by hand, four rows": {"speakerLayout": "5.1.2", "seating": {
                "rows": 4, "seatsPerRow": 4, "seatWidthM": 0.7, "firstRowM": 2.2, "rowPitchM": 1.2,
                "risersM": [0, 0.15, 0.3, 0.45], "primaryRow": 2}, "speakers": [
                {"role": "SL", "xM": 0, "yM": 4.8, "zM": 1.3}, {"role": "TML", "xM": 2.5, "yM": 3.4, "zM": 3.0},
                {"role": "TMR", "xM": 3.7, "yM": 3.4, "zM": 2.95}, {"role": "C", "xM": 3.1, "yM": 0, "zM": 0.3}]},
        }
        for layout in ("5.1", "5.1.2", "5.1.4", "7.1", "7.1.2", "7.1.4", "9.1.6"):
            for transparent in (False, True):
                plans[f"{layout}, recommended, transparent={transparent}"] = dict(
                    CUSTOM, speakers=[], speakerLayout=layout,
                    screen=dict(CUSTOM["screen"], acousticallyTransparent=transparent))
            plans[f"{layout}, recommended, default room"] = {"speakerLayout": layout}
        # The bass hears only the room, the seats and the subwoofers: recomputed once for each.
        recomputed_bass = {}
        for name, doc in plans.items():
            with self.subTest(plan=name):
                result = run("plan", "check", self.write_plan(doc), "--json")
                self.assertEqual(result.returncode, 0, result.stderr)
                got = json.loads(result.stdout)
                plan = merged(defaults, doc)
                got_bass = got.pop("bass")
                self.assertEqual(plan_report_check.differences(got, plan_report_check.report(plan)), [])
                listeners = json.dumps([plan["room"], plan["seating"], plan.get("subwoofers")], sort_keys=True)
                if listeners not in recomputed_bass:
                    recomputed_bass[listeners] = plan_report_check.bass(plan)
                # The bass's modal sums run in another order here.
                self.assertEqual(plan_report_check.differences(got_bass, recomputed_bass[listeners], "bass", 1e-9), [])

    def test_bass_table_and_levels(self):
        doc = dict(CUSTOM, subwoofers=[{"xM": 0.25, "yM": 0.25, "zM": 0.25},
                                       {"xM": 4.25, "yM": 5.75, "zM": 0.3, "gainDb": -2, "delayMs": 3, "polarity": -1}])
        plan = self.write_plan(doc)
        report = json.loads(run("plan", "check", plan, "--json").stdout)["bass"]
        c = run("plan", "bass", plan, env=dict(os.environ, LC_ALL="C.UTF-8"))
        de = run("plan", "bass", plan, env=dict(os.environ, LC_ALL="de_DE.UTF-8"))
        self.assertEqual(c.returncode, 0, c.stderr)
        self.assertEqual(c.stdout, de.stdout)
        text = c.stdout.decode()
        self.assertIn(f"{'This plan (2 subwoofers)':<30}{report['spatialStdDb']:8.2f}{report['maxMinusMinDb']:11.2f}", text)
        for placement in report["configurations"]:
            self.assertIn(f"  {placement['name']:<28}{placement['spatialStdDb']:8.2f}", text)
        for suggestion in report["suggestions"]:
            self.assertIn(f"{suggestion['spatialStdDb']:8.2f}{suggestion['maxMinusMinDb']:11.2f}", text)
        self.assertIn("rigid walls", text)

        csv_rows = list(__import__("csv").reader(run("plan", "bass", plan, "--csv").stdout.decode().splitlines()))
        self.assertEqual(csv_rows[0], ["frequencyHz"] + [f"R{r} S{s}" for r in (1, 2, 3) for s in (1, 2, 3, 4)] + ["MLP"])
        self.assertEqual(len(csv_rows), 81)
        for k, row in enumerate(csv_rows[1:]):
            self.assertEqual(float(row[0]), report["frequenciesHz"][k])
            self.assertEqual([float(v) for v in row[1:-1]], [s["levelsDb"][k] for s in report["seats"]])
            self.assertEqual(float(row[-1]), report["mlpLevelsDb"][k])

        bad = self.write_plan({"subwoofers": [{"xM": 1, "yM": 1, "zM": 1, "polarity": 0}]}, "bad.json")
        refused = run("plan", "bass", bad)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("subwoofers[0].polarity", refused.stderr.decode())
        # A hall, with about 80,000 modes to sum, has its bass like any room.
        hall = self.write_plan({"room": {"lengthM": 30, "widthM": 20, "heightM": 10}}, "hall.json")
        self.assertEqual(run("plan", "bass", hall, "--csv").returncode, 0)
        self.assertEqual(run("plan", "bass").returncode, 2)
        self.assertEqual(run("plan", "bass", plan, plan).returncode, 2)

    def test_a_plan_from_before_layouts_reads_as_before(self):
        # Written before layouts were chosen (no speakerLayout, the eleven 7.1.4 speakers, the
        # centre at ear height on the wall behind an ordinary screen), with the report the
        # planner printed for it then. Only the new rules may change it: each seat's speakers
        # gain `clear`, and `ok` turns false only for a speaker behind the image or a head in
        # its way.
        plan = os.path.join(TESTDATA, "plan_corpus", "before_layouts.json")
        with open(os.path.join(TESTDATA, "before_layouts_report.json")) as f:
            before = json.load(f)
        result = run("plan", "check", plan, "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        now = json.loads(result.stdout)
        with open(plan) as f:
            speakers = {s["role"]: s for s in json.load(f)["speakers"]}
        changed = []
        for seat_now, seat_before in zip(now["seats"], before["seats"]):
            for heard_now, heard_before in zip(seat_now["speakers"], seat_before["speakers"]):
                clear = heard_now.pop("clear")
                s = speakers[heard_now["role"]]
                behind = s["yM"] <= 0.05 and abs(s["xM"] - 2.6) <= now["screen"]["widthM"] / 2 + 0.05 and \
                    now["screen"]["bottomM"] - 0.05 <= s["zM"] <= now["screen"]["topM"] + 0.05
                # Besides, a speaker a few ulps past its range's edge now counts as in range.
                at_edge = plan_report_check.angles_in_range(
                    heard_now["role"], "7.1.4", heard_now["azimuthDeg"], heard_now["elevationDeg"])
                self.assertEqual(heard_now["ok"], (heard_before["ok"] or at_edge) and clear and not behind, heard_now)
                if heard_now["ok"] != heard_before["ok"]:
                    changed.append((seat_now["row"], seat_now["seat"], heard_now["role"]))
                heard_now["ok"] = heard_before["ok"]
        # The bass came after that report; everything else reads as before.
        self.assertIsNotNone(now.pop("bass"))
        self.assertEqual(plan_report_check.differences(now, before), [])
        self.assertIn((1, 2, "C"), changed, "the centre behind the image is no longer ok")
        self.assertEqual(run("plan", "check", plan).returncode, 0)

    def test_every_layout_lists_its_roles_in_order(self):
        for layout, roles in plan_report_check.LAYOUTS.items():
            with self.subTest(layout=layout):
                plan = self.write_plan({"speakerLayout": layout})
                report = json.loads(run("plan", "check", plan, "--json").stdout)
                self.assertEqual([s["role"] for s in report["speakers"]], roles.split())
                self.assertEqual([s["role"] for s in report["seats"][0]["speakers"]], roles.split())
                csv_rows = run("plan", "sheet", plan, "--csv", "--units", "m").stdout.decode().splitlines()
                items = [r.split(",")[0] for r in csv_rows[6:]]
                self.assertEqual([i for i in items if i in plan_report_check.ROLES], roles.split())
                text = run("plan", "check", plan).stdout.decode()
                self.assertIn(f"{layout} speakers (amplifier power", text)
                # The sheet read back: its title block names the layout, its table lists the
                # layout's speakers in role order.
                pdf = os.path.join(self.dir.name, "sheet.pdf")
                self.assertEqual(run("plan", "sheet", plan, "-o", pdf, "--units", "m").returncode, 0)
                first = self.page_text(pdf, 1)
                self.assertIn(f"Plan view and section · {layout} speakers", first)
                table = self.page_text(pdf, 2).split()
                listed = [word for word in table if word in plan_report_check.ROLES]
                self.assertEqual(listed[:len(roles.split())], roles.split(), listed)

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
                self.assertEqual(all_text.count("\f"), 4, "four pages")
                table = self.page_text(pdf, 2)
                rows = [r for r in __import__("csv").reader(csv.splitlines())][1:]
                self.assertEqual([r[0] for r in rows][:6], ["Screen bottom edge", "Screen centre", "Projector lens",
                                                          "Row 1 front edge", "Row 2 front edge", "Row 3 front edge"])
                # Then the speakers, then where absorbers go: each front speaker's first reflections,
                # then the subwoofer (the default one).
                fronts = [sp["role"] for sp in CUSTOM["speakers"] if sp["role"] in ("FL", "C", "FR")]
                self.assertEqual(len(rows), 6 + len(CUSTOM["speakers"]) + 3 * len(fronts) + 1)
                self.assertEqual([r[0] for r in rows][-4:], ["FR reflection, left wall", "FR reflection, right wall",
                                                            "FR reflection, ceiling", "Subwoofer"])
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

    def test_sheet_page_four_is_the_bass(self):
        doc = dict(CUSTOM, subwoofers=[{"xM": 0.25, "yM": 0.25, "zM": 0.25}, {"xM": 4.25, "yM": 5.75, "zM": 0.3}])
        plan = self.write_plan(doc)
        pdf = os.path.join(self.dir.name, "bass.pdf")
        result = run("plan", "sheet", plan, "-o", pdf, "--units", "m", "--paper", "a4")
        self.assertEqual(result.returncode, 0, result.stderr)
        layout = subprocess.run(["pdftotext", "-layout", "-f", "4", "-l", "4", pdf, "-"], capture_output=True,
                                check=True).stdout.decode()
        page = " ".join(layout.split())
        bass = json.loads(run("plan", "check", plan, "--json").stdout)["bass"]
        self.assertIn("Bass at every seat", page)
        self.assertIn("rigid walls and one decay rate for every mode", page)
        self.assertIn(f"spread {bass['spatialStdDb']:.2f} dB", page)
        self.assertIn("Subwoofer 2: 5.750 m from the screen wall, 4.250 m from the left wall, 0.300 m up", page)
        for placement in bass["configurations"]:
            self.assertIn(f"{placement['name']} {placement['spatialStdDb']:.2f} dB {placement['maxMinusMinDb']:.2f} dB",
                          page)
        for suggestion in bass["suggestions"]:
            self.assertIn(f"{suggestion['spatialStdDb']:.2f} dB {suggestion['maxMinusMinDb']:.2f} dB", page)
            first = suggestion["subwoofers"][0]
            self.assertIn(f"at {first['yM']:.3f} m / {first['xM']:.3f} m / 0.250 m", page)
        # The seats' key names every seat and the main listening position.
        self.assertIn("R3 S4", page)
        self.assertIn("main listening position", page)

    def test_sheet_page_one_draws_walls_and_rows_to_scale(self):
        pdf, _ = self.sheet("m")
        scale = int(re.search(r"Scale 1:(\d+)", self.page_text(pdf, 1)).group(1))
        width, height, rgb = page_one_pixels(pdf)
        pixel = lambda x, y: rgb[3 * (y * width + x):3 * (y * width + x) + 3]
        per_metre = 72 / (0.0254 * scale)
        room, seating = CUSTOM["room"], CUSTOM["seating"]
        plan_walls, section_walls = wall_lines((width, height, rgb), room, per_metre)
        self.assertEqual(len(plan_walls), 2, "the plan view's screen wall and back wall, the room's width apart")
        self.assertEqual(len(section_walls), 2, "the section's ceiling and floor, the room's length apart")
        centre = lambda group: sum(g[0] for g in group) / len(group)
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

    def test_sheet_page_one_labels_stay_clear(self):
        """Rooms whose labels used to collide: no two words of page 1 overprint, the risers'
        heights stay above the section's floor, and a lens beyond the back wall is a note, not a
        dimension cut at the wall."""
        plans = {
            "default": ({}, "m"),
            "narrow": ({"room": {"lengthM": 6, "widthM": 3.2, "heightM": 2.5}, "screen": {"diagonalIn": 100, "bottomM": 0.5},
                        "projector": {"lensHeightM": 2.3},
                        "seating": {"seatWidthM": 0.7, "firstRowM": 2.8, "rowPitchM": 1.5}}, "m"),
            "deep, 4 rows of 6": ({"room": {"lengthM": 14, "widthM": 6, "heightM": 3.5},
                                   "seating": {"rows": 4, "seatsPerRow": 6, "seatWidthM": 0.8, "firstRowM": 4,
                                               "rowPitchM": 1.6, "risersM": [0, 0.25, 0.5, 0.75]}}, "m"),
            "4 rows of 6 under the beam": ({"room": {"lengthM": 8.5}, "projector": {"throwRatio": 2.0},
                                            "seating": {"rows": 4, "seatsPerRow": 6, "seatWidthM": 0.8, "firstRowM": 3.0,
                                                        "rowPitchM": 1.4, "risersM": [0, 0.3, 0.6, 0.9],
                                                        "primaryRow": 2}}, "ft"),
            "long throw": ({"projector": {"throwRatio": 2.5}}, "m"),
            "custom": (CUSTOM, "ft"),
        }
        defaults = json.loads(run("plan", "example").stdout)
        for name, (doc, units) in plans.items():
            with self.subTest(plan=name):
                pdf = os.path.join(self.dir.name, "labels.pdf")
                result = run("plan", "sheet", self.write_plan(doc), "-o", pdf, "--units", units, "--paper", "a4")
                self.assertEqual(result.returncode, 0, result.stderr)
                page = words(pdf, 1)
                for i, a in enumerate(page):
                    for b in page[i + 1:]:
                        # Boxes of neighbouring lines may share a hairline.
                        w = min(a[2], b[2]) - max(a[0], b[0]) - 0.6
                        h = min(a[3], b[3]) - max(a[1], b[1]) - 0.6
                        self.assertFalse(w > 0 and h > 0, f"{a[4]!r} overprints {b[4]!r}")

                plan = merged(defaults, doc)
                if units == "m":
                    scale = int(re.search(r"Scale 1:(\d+)", self.page_text(pdf, 1)).group(1))
                    _, section_walls = wall_lines(page_one_pixels(pdf), plan["room"], 72 / (0.0254 * scale))
                    self.assertEqual(len(section_walls), 2)
                    floor_top = section_walls[1][0][0]
                    risers = {f"{r:.3f}" for r in plan["seating"]["risersM"][:plan["seating"]["rows"]] if r > 0}
                    riser_words = [wd for wd in page if wd[4] in risers and wd[1] > section_walls[0][0][0]]
                    self.assertEqual(len(riser_words), len(risers), risers)
                    for wd in riser_words:
                        self.assertLessEqual(wd[3], floor_top + 0.5, f"riser {wd[4]} reaches under the floor line")

                text = self.page_text(pdf, 1)
                if name == "long throw":
                    self.assertIn("Projector lens 0.072 m beyond the back wall (throw 7.472 m)", text)
                    self.assertEqual(text.count("7.472"), 2, "only in the notes of the two views")
                else:
                    self.assertNotIn("beyond the back wall", text)

    def test_svg_drawings_are_to_scale_with_each_label_at_its_speaker(self):
        """The SVG is measured in millimetres; the room's outline measures the room at the
        sheet's scale; every speaker's mark sits at its position through that transform, and
        the label nearest each mark reads its role. Cairo writes text as glyph outlines, so a
        label is read by its glyphs: the speaker labels' glyph runs must spell the roles under
        one consistent glyph-per-letter assignment."""
        plan = self.write_plan(CUSTOM)
        report = json.loads(run("plan", "check", plan, "--json").stdout)
        scale = int(re.search(r"Scale 1:(\d+)", self.page_text(self.sheet("m")[0], 1)).group(1))
        mm_per_metre = 1000 / scale
        room = CUSTOM["room"]
        for view, across, down in (("plan", "widthM", "lengthM"), ("section", "lengthM", "heightM")):
            with self.subTest(view=view):
                svg = os.path.join(self.dir.name, f"{view}.svg")
                result = run("plan", "svg", plan, "-o", svg, "--view", view, "--units", "m", "--paper", "a4")
                self.assertEqual(result.returncode, 0, result.stderr)
                drawing = svg_drawing(svg)
                self.assertAlmostEqual(drawing["width"], drawing["viewBox"][2], places=3)
                self.assertAlmostEqual(drawing["height"], drawing["viewBox"][3], places=3)
                walls = [b for style, b in drawing["paths"] if "stroke-width:2.5;" in style and "stroke:rgb(0%,0%,0%)" in style]
                self.assertEqual(len(walls), 1, "one room outline")
                x0, y0, x1, y1 = walls[0]
                self.assertAlmostEqual(x1 - x0, room[across] * mm_per_metre, delta=0.02)
                self.assertAlmostEqual(y1 - y0, room[down] * mm_per_metre, delta=0.02)
                self.assertTrue(0 < x0 and x1 < drawing["width"] and 0 < y0 and y1 < drawing["height"])
                if view != "plan":
                    continue

                squares = [b for style, b in drawing["paths"] if "fill:rgb(72%,10%,12%)" in style]
                centres = [((a + c) / 2, (b + d) / 2) for a, b, c, d in squares]
                self.assertEqual(len(centres), len(report["speakers"]))
                for sp in report["speakers"]:
                    want = (x0 + sp["xM"] * mm_per_metre, y0 + sp["yM"] * mm_per_metre)
                    nearest = min(centres, key=lambda c: math.dist(c, want))
                    self.assertLess(math.dist(nearest, want), 0.02, sp["role"])

                runs = [r for colour, r in drawing["glyph_runs"] if colour == "rgb(72%,10%,12%)"]
                roles = [sp["role"] for sp in report["speakers"]]
                spelled = spell(runs, roles)
                self.assertIsNotNone(spelled, "the speaker labels do not spell the roles")
                # The role names read the same with L and R, or S and B, swapped throughout: the
                # glyphs' own shapes tell those apart. L, T and F are straight lines only, with
                # more corners in that order; C, S, R and B have curves, R and B more contours.
                shape = {}
                for glyphs, role in zip(runs, spelled):
                    for (glyph, _, _), letter in zip(glyphs, role):
                        outline = drawing["glyphs"][glyph.lstrip("#")]
                        shape[letter] = ("C " in outline, outline.count("M"), outline.count("L"))
                self.assertEqual([shape[c][0] for c in "LTFCSRB"], [False] * 3 + [True] * 4, shape)
                self.assertLess(shape["L"][2], shape["T"][2])
                self.assertLess(shape["T"][2], shape["F"][2])
                self.assertLess(shape["S"][1], shape["R"][1])
                self.assertLess(shape["R"][1], shape["B"][1])
                for glyphs, role in zip(runs, spelled):
                    middle = (sum(g[1] for g in glyphs) / len(glyphs) + 0.7, glyphs[0][2] - 0.8)
                    sp = next(s for s in report["speakers"] if s["role"] == role)
                    mark = (x0 + sp["xM"] * mm_per_metre, y0 + sp["yM"] * mm_per_metre)
                    nearest = min(report["speakers"],
                                  key=lambda s: math.dist(middle, (x0 + s["xM"] * mm_per_metre, y0 + s["yM"] * mm_per_metre)))
                    self.assertEqual(nearest["role"], role, f"the label nearest {nearest['role']} reads {role}")
                    self.assertLess(math.dist(middle, mark), 8, role)

    def test_a_refused_plan_or_a_target_that_is_not_a_file_writes_nothing(self):
        kept = os.path.join(self.dir.name, "kept")
        with open(kept, "w") as f:
            f.write("the builder's copy")
        fifo = os.path.join(self.dir.name, "fifo")
        os.mkfifo(fifo)
        missing = os.path.join(self.dir.name, "no", "plan")
        cases = [
            (self.write_plan({"seating": {"rows": 7}}, "refused.json"), kept, "seating.rows"),
            # A FIFO nobody reads would hang an export that opened it.
            (self.write_plan({}), fifo, f"korvana plan: {fifo}: is a FIFO, not a regular file"),
            (self.write_plan({}), self.dir.name, f"korvana plan: {self.dir.name}: is a folder, not a regular file"),
            (self.write_plan({}), missing, f"korvana plan: {missing}: No such file or directory"),
            (self.write_plan({}), os.path.join(kept, "plan"), f"korvana plan: {kept}/plan: Not a directory"),
        ]
        for command in ("sheet", "svg", "dxf", "gltf"):
            for plan, target, message in cases:
                with self.subTest(command=command, message=message):
                    result = run("plan", command, plan, "-o", target)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(message, result.stderr.decode())
        with open(kept) as f:
            self.assertEqual(f.read(), "the builder's copy")
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["fifo", "kept", "plan.json", "refused.json"])
        for args in (["plan", "svg", self.write_plan({})], ["plan", "svg", self.write_plan({}), "-o", kept, "--view", "top"],
                     ["plan", "dxf", self.write_plan({})], ["plan", "gltf", self.write_plan({}), "-o", kept, "--units", "m"]):
            self.assertEqual(run(*args).returncode, 2)


def svg_drawing(path):
    """An SVG written by Cairo: its size and viewBox, each path's style and its box in the
    document's units, each glyph run (one text) as its fill and [(glyph, x, y)], and each
    glyph's outline."""
    ns = {"svg": "http://www.w3.org/2000/svg", "xlink": "http://www.w3.org/1999/xlink"}
    root = ET.parse(path).getroot()
    out = {
        "width": float(root.get("width").removesuffix("mm")),
        "height": float(root.get("height").removesuffix("mm")),
        "viewBox": [float(v) for v in root.get("viewBox").split()],
        "paths": [],
        "glyph_runs": [],
        "glyphs": {symbol.get("id"): symbol.find("svg:path", ns).get("d")
                   for symbol in root.iter("{%s}symbol" % ns["svg"]) if symbol.find("svg:path", ns) is not None},
    }
    assert root.get("width").endswith("mm") and root.get("height").endswith("mm")
    surface = root.find("svg:g[@id='surface1']", ns)
    for path in surface.iter("{%s}path" % ns["svg"]):
        numbers = [float(v) for v in re.findall(r"-?[\d.]+", path.get("d"))]
        a, _, _, d, e, f = [float(v) for v in re.findall(r"-?[\d.]+", path.get("transform", "matrix(1,0,0,1,0,0)"))]
        xs = [a * x + e for x in numbers[0::2]]
        ys = [d * y + f for y in numbers[1::2]]
        out["paths"].append((path.get("style"), (min(xs), min(ys), max(xs), max(ys))))
    for group in surface.iter("{%s}g" % ns["svg"]):
        uses = group.findall("svg:use", ns)
        if uses:
            fill = re.search(r"fill:(rgb\([^)]*\))", group.get("style")).group(1)
            out["glyph_runs"].append((fill, [(u.get("{%s}href" % ns["xlink"]), float(u.get("x")), float(u.get("y")))
                                             for u in uses]))
    return out


def spell(runs, words, letters=None, index=0):
    """The words the glyph runs spell, one each, with every letter one glyph and every glyph one
    letter throughout; None when no such reading exists."""
    letters = {} if letters is None else letters
    if index == len(runs):
        return []
    glyphs = [g[0] for g in runs[index]]
    for word in words:
        if len(word) != len(glyphs):
            continue
        trial = dict(letters)
        if all(trial.setdefault(c, g) == g for c, g in zip(word, glyphs)) and \
                len(set(trial.values())) == len(trial):
            rest = spell(runs, [w for w in words if w != word], trial, index + 1)
            if rest is not None:
                return [word] + rest
    return None


if __name__ == "__main__":
    KORVANA = sys.argv.pop(1)
    unittest.main()
