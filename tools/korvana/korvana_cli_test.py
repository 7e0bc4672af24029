#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The korvana tool's share and seed commands, checked against Python's own zlib, hashlib and
base64 (codes made by the tool decode here, codes made here decode in the tool), and how every
command treats inputs and outputs it cannot use.

usage: korvana_cli_test.py PATH-TO-KORVANA
"""
import base64
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import unittest
import zlib

KORVANA = None

THEATER = ('{"flags":{"atmos":true,"blackout":false,"recliners":true},"kind":"roomLayout","nodes":[],'
           '"parameters":{"screenIn":135,"seatFt":13.5,"throw":1.38},"presetID":"ambient",'
           '"schemaVersion":1,"title":"Cinequill 135\\" \u00b7 7.1.4 Atmos"}').encode()
ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"


def run(*args, stdin=b""):
    if isinstance(stdin, int):  # a file descriptor
        return subprocess.run([KORVANA, *args], stdin=stdin, capture_output=True, timeout=120)
    return subprocess.run([KORVANA, *args], input=stdin, capture_output=True, timeout=120)


def fields(stdout):
    out = {}
    for line in stdout.decode().splitlines():
        key, _, value = line.partition(": ")
        out.setdefault(key, []).append(value)
    return out


def fnv1a64(data):
    h = 0xcbf29ce484222325
    for b in data:
        h = ((h ^ b) * 0x100000001b3) % 2**64
    return h


def python_decode(code):
    assert code.startswith("KV3D-")
    prefix, payload = code[5:].split("-", 1)
    raw = base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4))
    js = zlib.decompress(raw, -15)
    assert hashlib.sha256(js).hexdigest()[:8].upper() == prefix
    return raw, js


def python_code(js, level=6):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    payload = c.compress(js) + c.flush()
    return ("KV3D-" + hashlib.sha256(js).hexdigest()[:8].upper() + "-" +
            base64.urlsafe_b64encode(payload).decode().rstrip("="))


class Share(unittest.TestCase):
    def test_encode_gives_a_code_python_decodes(self):
        with tempfile.NamedTemporaryFile(suffix=".json") as f:
            f.write(THEATER)
            f.flush()
            for args, stdin in (((f.name,), b""), (("-",), THEATER), ((), THEATER)):
                r = run("share", "encode", *args, stdin=stdin)
                self.assertEqual(r.returncode, 0, r.stderr)
                out = fields(r.stdout)
                code = out["shareCode"][0]
                raw, js = python_decode(code)
                self.assertEqual(js, THEATER)
                self.assertEqual(out["deepLinkURL"], ["korvana-3d://blueprint?code=" + code])
                self.assertEqual(out["compressedBytes"], [str(len(raw))])
                self.assertEqual(out["rawJSONBytes"], [str(len(THEATER))])
                self.assertEqual(out["sha256Prefix"], [hashlib.sha256(THEATER).hexdigest()[:8].upper()])
                self.assertEqual(out["isValid"], ["true"])
                self.assertEqual(out["note"], ["Verified %d B compressed (%d B JSON) \u00b7 SHA-256 %s"
                                               % (len(raw), len(THEATER), out["sha256Prefix"][0])])

    def test_encode_reports_limits(self):
        doc = json.loads(THEATER)
        doc["title"] = "  "
        doc["nodes"] = [{"kind": "far", "x": 10000.5, "y": 0, "z": 0, "yawDeg": 0, "scale": 1}]
        r = run("share", "encode", "-", stdin=json.dumps(doc).encode())
        self.assertEqual(r.returncode, 0, r.stderr)
        out = fields(r.stdout)
        self.assertEqual(out["isValid"], ["false"])
        self.assertEqual(out["note"][:2], ["Blueprint title cannot be empty.",
                                           "Node 'far' coordinates out of playable bounds."])
        self.assertTrue(out["note"][2].startswith("Verified "))

    def test_encode_refuses_other_json(self):
        for data in (b"", b"{}", b"[1]", THEATER.replace(b"roomLayout", b"RoomLayout")):
            r = run("share", "encode", "-", stdin=data)
            self.assertEqual(r.returncode, 1)
            self.assertEqual(r.stdout, b"")
        self.assertEqual(run("share", "encode", "/nonexistent/x.json").returncode, 1)

    def test_example_is_a_document_encode_takes(self):
        r = run("share", "example")
        self.assertEqual(r.returncode, 0, r.stderr)
        example = r.stdout
        doc = json.loads(example)
        self.assertEqual(set(doc), {"schemaVersion", "kind", "title", "presetID", "parameters", "flags", "nodes"})
        self.assertEqual(doc["kind"], "roomLayout")
        r = run("share", "encode", "-", stdin=example)
        self.assertEqual(r.returncode, 0, r.stderr)
        out = fields(r.stdout)
        self.assertEqual(out["isValid"], ["true"])
        # The example is already canonical: the code holds its bytes, and decoding gives them back.
        _, js = python_decode(out["shareCode"][0])
        self.assertEqual(js + b"\n", example)
        self.assertEqual(run("share", "decode", out["shareCode"][0]).stdout, example)
        # The help shows the same document, and a refused document points to both.
        self.assertIn(b"\n  " + example, run("share", "--help").stdout)
        r = run("share", "encode", "-", stdin=b"{}")
        self.assertIn(b"korvana share example", r.stderr)
        self.assertEqual(run("share", "example", "more").returncode, 2)

    def test_floats_at_the_ends_of_their_range_come_back(self):
        doc = json.loads(THEATER)
        doc["nodes"] = [{"kind": "edge", "x": -3.4028235e38, "y": 1e-45, "z": 1e16, "yawDeg": 0.0001,
                         "scale": 3.4028235e38}]
        r = run("share", "encode", "-", stdin=json.dumps(doc).encode())
        self.assertEqual(r.returncode, 0, r.stderr)
        code = fields(r.stdout)["shareCode"][0]
        _, js = python_decode(code)
        self.assertIn(b'"scale":3.4028235e+38', js)
        r = run("share", "decode", code)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, js + b"\n")
        self.assertEqual(json.loads(r.stdout)["nodes"], doc["nodes"])

    def test_decode_reads_python_codes(self):
        doc = {"schemaVersion": 2, "kind": "golfHole", "title": "Par 3 / \u00e9", "presetID": "links",
               "parameters": {"wind": 0.1, "par": 3.0}, "flags": {}, "extra": True,
               "nodes": [{"kind": "pin", "x": 0.1, "y": 0, "z": -12.5, "yawDeg": 0, "scale": 1}]}
        js = json.dumps(doc, ensure_ascii=True).encode()
        expected = ('{"flags":{},"kind":"golfHole","nodes":[{"kind":"pin","scale":1,"x":0.1,"y":0,"yawDeg":0,'
                    '"z":-12.5}],"parameters":{"par":3,"wind":0.1},"presetID":"links","schemaVersion":2,'
                    '"title":"Par 3 \\/ \u00e9"}\n').encode()
        for level in (1, 9):
            code = python_code(js, level)
            for text in (code, " \n" + code + "\n", "look: korvana-3d://blueprint?code=" + code + "&a=b"):
                r = run("share", "decode", text)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, expected)
            r = run("share", "decode", "-", stdin=code.encode())
            self.assertEqual(r.stdout, expected)
        # Words of an unquoted sentence are put back together.
        r = run("share", "decode", "open", "korvana-3d://blueprint?code=" + python_code(js))
        self.assertEqual(r.stdout, expected)

    def test_decode_failure_message(self):
        code = python_code(THEATER)
        broken = code[:20] + ("A" if code[20] != "A" else "B") + code[21:]
        for text in ("nonsense", "KV3D-", code.lower(), broken, code.replace("-", "", 2)):
            r = run("share", "decode", text)
            self.assertEqual(r.returncode, 1, text)
            self.assertEqual(r.stdout, b"")
            self.assertEqual(r.stderr, b"Invalid or incomplete KV3D share code.\n")

    def test_room(self):
        code = python_code(THEATER)
        h = fnv1a64((hashlib.sha256(THEATER).hexdigest()[:8].upper() + "|" +
                     json.loads(THEATER)["title"]).encode())
        suffix = ALPHABET[h % 32] + ALPHABET[(h // 32) % 32] + ALPHABET[(h // 1024) % 32]
        r = run("share", "room", code)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(fields(r.stdout), {
            "roomCode": ["SON-" + suffix],
            "previewURL": ["https://room.korvana.studio/room/SON-" + suffix],
            "relayWebSocketURL": ["wss://relay.korvana.studio/room/SON-" + suffix]})
        r = run("share", "room", "--app", "com.korvana.auroraforge", "--preview-host=p.example",
                "--relay-host", "r.example:8443", code)
        self.assertEqual(fields(r.stdout)["previewURL"], ["https://p.example/room/AUR-" + suffix])
        self.assertEqual(fields(r.stdout)["relayWebSocketURL"], ["wss://r.example:8443/room/AUR-" + suffix])
        self.assertEqual(run("share", "room", "--preview-host", "x/y", code).returncode, 2)
        self.assertEqual(run("share", "room", "--app", "com.korvana.nope", code).returncode, 2)
        self.assertEqual(run("share", "room", "junk").returncode, 1)


class Seed(unittest.TestCase):
    def test_day_and_hash(self):
        cases = [
            ("2025-03-07T23:59:59Z", "2025-03-07"),
            ("2025-03-08T00:00:00Z", "2025-03-08"),
            ("2025-03-07", "2025-03-07"),
            ("2025-03-07T23:30:00-01:00", "2025-03-08"),
            ("2025-03-08T00:30:00.75+0100", "2025-03-07"),
            ("1969-12-31T23:59:59Z", "1969-12-31"),
            # Past the year 2262, where nanoseconds since 1970 leave 64 bits.
            ("2262-04-12", "2262-04-12"),
            ("9999-12-31", "9999-12-31"),
            ("9999-12-31T23:59:59.999999999Z", "9999-12-31"),
            ("9999-12-31T23:30:00-01:00", "10000-01-01"),
            ("0001-01-01T00:30:00+01:00", "0000-12-31"),
        ]
        for date, day in cases:
            r = run("seed", "--date", date, "--salt", "com.korvana.sonvarapro")
            self.assertEqual(r.returncode, 0, r.stderr)
            h = fnv1a64((day + "|com.korvana.sonvarapro").encode())
            self.assertEqual(fields(r.stdout), {"seedID": [day], "hash": [str(h)], "hashHex": ["%016x" % h]}, date)
        r = run("seed")
        self.assertEqual(r.returncode, 0)
        self.assertRegex(r.stdout.decode(), r"^seedID: \d{4}-\d{2}-\d{2}\n$")
        for bad in ("2025-02-30", "2025-3-7", "2025-03-07T25:00Z", "yesterday", "2025-03-07T10:00+2:00"):
            self.assertEqual(run("seed", "--date", bad).returncode, 2, bad)


class UnusableInputsAndOutputs(unittest.TestCase):
    """Every command that reads or writes a file says what went wrong, naming it, and exits 1."""

    def assertFails(self, r, *needles):
        self.assertEqual(r.returncode, 1, r.stderr)
        for needle in needles:
            self.assertIn(needle.encode(), r.stderr)

    def test_a_directory_as_input(self):
        with tempfile.TemporaryDirectory() as tmp:
            for args in (("share", "encode", tmp), ("replay", "encode", tmp), ("replay", "decode", tmp)):
                self.assertFails(run(*args), "'%s' is a directory" % tmp)
            fd = os.open(tmp, os.O_RDONLY)
            try:
                for args in (("share", "encode"), ("share", "decode", "-"), ("share", "room", "-"),
                             ("replay", "decode")):
                    self.assertFails(run(*args, stdin=fd), "stdin is a directory")
            finally:
                os.close(fd)

    def test_endless_input_stops_at_the_cap(self):
        cases = [
            (("share", "encode", "/dev/zero"), "1048576 bytes, the most a blueprint document can be"),
            (("replay", "encode", "/dev/zero"), "4194304 bytes, the most a replay package's JSON can be"),
            (("replay", "decode", "/dev/zero"), "50000 bytes, the most a replay package can be"),
        ]
        for args, why in cases:
            self.assertFails(run(*args), "'/dev/zero' holds more than " + why)
        with open("/dev/zero", "rb") as zero:
            self.assertFails(run("share", "decode", "-", stdin=zero.fileno()),
                             "stdin holds more than 65536 bytes, the most a share code can be")

    def test_outputs_that_cannot_be_written(self):
        package = json.dumps({"appID": "com.korvana.sonvarapro", "dailySeedID": "2025-03-07",
                              "createdEpochSec": 1, "keyframes": []}).encode()
        with tempfile.TemporaryDirectory() as tmp:
            a_file = os.path.join(tmp, "file")
            open(a_file, "w").close()
            for out, why in ((os.path.join(tmp, "missing", "p.lzfse"), "No such file or directory"),
                             (os.path.join(a_file, "p.lzfse"), "Not a directory"),
                             (tmp, "Is a directory"),
                             ("/dev/full", "No space left on device")):
                self.assertFails(run("replay", "encode", "-o", out, stdin=package),
                                 "replay encode: cannot write '%s': %s" % (out, why))
            packed = run("replay", "encode", stdin=package).stdout
            self.assertFails(run("replay", "decode", "-o", "/dev/full", stdin=packed), "'/dev/full'")
            with open("/dev/full", "wb") as full:
                r = subprocess.run([KORVANA, "replay", "encode"], input=package, stdout=full,
                                   stderr=subprocess.PIPE, timeout=60)
            self.assertFails(r, "cannot write stdout")

    def test_bake_creates_its_output_folder(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "maps", "new")
            r = run("bake", "brushedTitanium", "--dimension", "4", "--out", out)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(sorted(os.listdir(out)),
                             ["brushedTitanium_albedo.png", "brushedTitanium_normal.png", "brushedTitanium_roughness.png"])
            a_file = os.path.join(tmp, "file")
            open(a_file, "w").close()
            self.assertFails(run("bake", "brushedTitanium", "--dimension", "4", "--out", os.path.join(a_file, "x")),
                             "cannot create the folder")


class Help(unittest.TestCase):
    def test_help(self):
        for args in (("--help",), ("share", "--help"), ("share", "decode", "--help"), ("seed", "--help")):
            r = run(*args)
            self.assertEqual(r.returncode, 0, args)
            self.assertIn(b"usage: korvana", r.stdout)


if __name__ == "__main__":
    KORVANA = os.path.abspath(sys.argv.pop(1))
    unittest.main()
