#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""korvana plan dxf and plan gltf from the command line: the DXF drawing read back with ezdxf
(audited, its layers, walls, speaker points, reflection points and dimensions measured against
the plan's report), the same bytes under a German locale, and a replaced file keeping its mode.

usage: plan_cad_cli_test.py PATH-TO-KORVANA
"""
import json
import math
import os
import stat
import subprocess
import sys
import tempfile
import unittest

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from plan_cli_test import CUSTOM  # noqa: E402

KORVANA = None
LAYERS = {"WALLS", "SCREEN", "RISERS", "SEATS", "SPEAKERS", "SUBWOOFERS", "PROJECTOR", "BEAM", "SIGHTLINES",
          "REFLECTIONS", "DIMENSIONS", "TEXT"}
# Closer than a tenth of a millimetre: a position read back.
TOLERANCE = 0.1

PLANS = {
    "default": {},
    "custom": CUSTOM,
    # Four rows on risers, six seats each, and a long throw that puts the projector behind the
    # back wall.
    "four rows": {"seating": {"rows": 4, "seatsPerRow": 6, "seatWidthM": 0.8, "firstRowM": 2.0, "rowPitchM": 1.3,
                              "risersM": [0, 0.3, 0.6, 0.9]},
                  "projector": {"throwRatio": 2.6},
                  # Two subwoofers, one of them in the front left corner.
                  "subwoofers": [{"xM": 0.1, "yM": 0.1, "zM": 0.1}, {"xM": 3.1, "yM": 7.2, "zM": 0.3}]},
    # Every role there is, the centre behind a screen that lets it be heard.
    "9.1.6": {"speakerLayout": "9.1.6", "screen": {"acousticallyTransparent": True}},
}


def run(*args, stdin=b"", env=None):
    return subprocess.run([KORVANA, *args], input=stdin, capture_output=True, timeout=120, env=env)


def near(a, b):
    return math.dist(a, b) <= TOLERANCE


class PlanCadTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def export(self, command, doc, name):
        plan = os.path.join(self.dir.name, name + ".json")
        with open(plan, "w") as f:
            json.dump(doc, f)
        out = os.path.join(self.dir.name, name + "." + command)
        result = run("plan", command, plan, "-o", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        report = json.loads(run("plan", "check", plan, "--json").stdout)
        return out, report

    def test_dxf_reads_back_at_the_plan_positions(self):
        for name, doc in PLANS.items():
            with self.subTest(plan=name):
                path, report = self.export("dxf", doc, name.replace(" ", "_"))
                dxf = ezdxf.readfile(path)
                self.assertEqual(dxf.dxfversion, "AC1015")
                self.assertEqual(dxf.header["$INSUNITS"], 4)
                self.assertLessEqual(LAYERS, {layer.dxf.name for layer in dxf.layers})
                dimensions_before = len(dxf.modelspace().query("DIMENSION"))
                auditor = dxf.audit()
                self.assertFalse(auditor.has_errors, [e.message for e in auditor.errors])
                # Nothing the audit had to mend either: every object has its owner.
                self.assertEqual([f.message for f in auditor.fixes], [])
                msp = dxf.modelspace()
                # The audit kept every dimension: each has the block it is drawn from.
                self.assertEqual(len(msp.query("DIMENSION")), dimensions_before)
                self.check_drawing(msp, doc, report)

    def check_drawing(self, msp, doc, report):
        room = {"lengthM": 7.4, "widthM": 6.2, "heightM": 3.0, **doc.get("room", {})}
        W, L, H = (room[k] * 1000 for k in ("widthM", "lengthM", "heightM"))
        on = lambda layer, kind: [e for e in msp.query(kind) if e.dxf.layer == layer]

        # The walls: the plan view from above (screen wall along y = 0, the room below it), and
        # the section beside it on the right, its floor on y = 0.
        walls = on("WALLS", "LWPOLYLINE")
        self.assertEqual(len(walls), 2)
        self.assertTrue(all(w.closed for w in walls))
        corners = [sorted((round(x, 6), round(y, 6)) for x, y in w.get_points("xy")) for w in walls]
        top = next(c for c in corners if near(c[0], (0, -L)))
        self.assertTrue(all(near(a, b) for a, b in zip(top, sorted([(0, -L), (0, 0), (W, -L), (W, 0)]))), top)
        side = next(c for c in corners if c is not top)
        x0 = side[0][0]
        self.assertGreater(x0, W)
        self.assertTrue(all(near(a, b) for a, b in zip(side, sorted([(x0, 0), (x0, H), (x0 + L, 0), (x0 + L, H)]))), side)

        points = [(e.dxf.location.x, e.dxf.location.y) for e in on("SPEAKERS", "POINT")]
        labels = [(e.dxf.insert.x, e.dxf.insert.y, e.dxf.text) for e in on("SPEAKERS", "TEXT")]
        dimensions = [((d.dxf.defpoint2.x, d.dxf.defpoint2.y), (d.dxf.defpoint3.x, d.dxf.defpoint3.y), d.get_measurement())
                      for d in on("DIMENSIONS", "DIMENSION")]

        def measured(a, b, length):
            """A dimension from a to b that measures length."""
            return any((near(p, a) and near(q, b) or near(p, b) and near(q, a)) and
                       abs(m - length) <= TOLERANCE for p, q, m in dimensions)

        self.assertTrue(measured((0, 0), (W, 0), W))
        self.assertTrue(measured((0, 0), (0, -L), L))
        self.assertTrue(measured((x0 + L, 0), (x0 + L, H), H))
        for seat in report["seats"]:
            if seat["seat"] == 1:
                self.assertTrue(any(abs(m - seat["yM"] * 1000) <= TOLERANCE for _, _, m in dimensions), seat)

        self.assertEqual(len(points), 2 * len(report["speakers"]))
        for sp in report["speakers"]:
            x, y, z = sp["xM"] * 1000, sp["yM"] * 1000, sp["zM"] * 1000
            plan_at, side_at = (x, -y), (x0 + y, z)
            self.assertTrue(any(near(p, plan_at) for p in points), sp)
            self.assertTrue(any(near(p, side_at) for p in points), sp)
            # Its label beside it, in both views (those of speakers on one spot share a label).
            for at in (plan_at, side_at):
                self.assertTrue(any(sp["role"] in text.split(", ") and math.dist((lx, ly), at) < 300
                                    for lx, ly, text in labels), (sp["role"], at))
            # Its distances from the left wall and the screen wall, from the wall to the speaker.
            if round(x) != 0:
                self.assertTrue(measured((0, -y), plan_at, x), sp)
            if round(y) != 0:
                self.assertTrue(measured((x, 0), plan_at, y), sp)

        # Every subwoofer (none listed: the one at the front wall's middle) in both views, named.
        subwoofers = doc.get("subwoofers") or [{"xM": room["widthM"] / 2, "yM": 0.25, "zM": 0.25}]
        sub_points = [(e.dxf.location.x, e.dxf.location.y) for e in on("SUBWOOFERS", "POINT")]
        sub_labels = {e.dxf.text for e in on("SUBWOOFERS", "TEXT")}
        self.assertEqual(len(sub_points), 2 * len(subwoofers))
        for number, sub in enumerate(subwoofers, 1):
            x, y, z = sub["xM"] * 1000, sub["yM"] * 1000, sub["zM"] * 1000
            self.assertTrue(any(near(p, (x, -y)) for p in sub_points), sub)
            self.assertTrue(any(near(p, (x0 + y, z)) for p in sub_points), sub)
            self.assertIn("Subwoofer %d" % number, sub_labels)

        reflections = [(e.dxf.location.x, e.dxf.location.y) for e in on("REFLECTIONS", "POINT")]
        for r in report["reflections"]:
            x, y, z = (r[k] * 1000 for k in ("xM", "yM", "zM"))
            self.assertTrue(any(near(p, (x, -y)) for p in reflections), r)
            if r["surface"] == "ceiling":
                self.assertTrue(any(near(p, (x0 + y, z)) for p in reflections), r)
        for layer in ("SCREEN", "SEATS", "PROJECTOR"):
            self.assertTrue(on(layer, "LWPOLYLINE"), layer)
        for layer in ("BEAM", "SIGHTLINES"):
            self.assertTrue(on(layer, "LINE"), layer)

    def test_same_bytes_under_a_german_locale(self):
        path, _ = self.export("dxf", CUSTOM, "custom")
        with open(path, "rb") as f:
            c_locale = f.read()
        german = os.path.join(self.dir.name, "german.dxf")
        result = run("plan", "dxf", "-", "-o", german, stdin=json.dumps(CUSTOM).encode(),
                     env={**os.environ, "LC_ALL": "de_DE.UTF-8"})
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(german, "rb") as f:
            self.assertEqual(f.read(), c_locale)

    def test_a_replaced_file_keeps_its_mode(self):
        for command in ("dxf", "gltf"):
            with self.subTest(command=command):
                target = os.path.join(self.dir.name, "room." + command)
                with open(target, "w") as f:
                    f.write("an older export")
                os.chmod(target, 0o640)
                result = run("plan", command, "-", "-o", target, stdin=b"{}")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o640)
                with open(target, "rb") as f:
                    head = f.read(4)
                self.assertEqual(head, b"glTF" if command == "gltf" else b"999\n")
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["room.dxf", "room.gltf"])


if __name__ == "__main__":
    KORVANA = sys.argv.pop(1)
    unittest.main()
