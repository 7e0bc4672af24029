# SPDX-License-Identifier: GPL-3.0-or-later
"""`korvana sync` end to end on loopback: two processes exchange rooms through the avahi-daemon
that scripts/test runs on lo. Share codes are made and read here with Python's own zlib,
hashlib and base64, independently of the kit's codec."""

import base64
import hashlib
import json
import os
import queue
import socket
import subprocess
import threading
import time
import unittest
import zlib

KORVANA = os.environ.get("KORVANA_BIN", "korvana")
TYPE = "_korvana-sync._tcp"
# Every wait below is for a line, a peer or a process to end; this limit only ends a test that
# would otherwise hang, so it is far beyond what a loaded machine needs.
WAIT = 180.0


def room_json(title, screen):
    doc = {
        "schemaVersion": 1, "kind": "roomLayout", "title": title, "presetID": "ambient",
        "parameters": {"screenIn": screen}, "flags": {"atmos": True},
        "nodes": [{"kind": "recliner", "x": 0, "y": 0, "z": 3.5, "yawDeg": 0, "scale": 1}],
    }
    return json.dumps(doc, sort_keys=True, separators=(",", ":")).encode()


def share_code(raw):
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
    payload = deflate.compress(raw) + deflate.flush()
    prefix = hashlib.sha256(raw).hexdigest()[:8].upper()
    return "KV3D-" + prefix + "-" + base64.urlsafe_b64encode(payload).decode().rstrip("=")


def read_code(code):
    prefix, payload = code[5:].split("-", 1)
    raw = zlib.decompress(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)), -15)
    assert hashlib.sha256(raw).hexdigest()[:8].upper() == prefix
    return json.loads(raw)


class Process:
    """A running korvana command whose output lines can be awaited."""

    def __init__(self, *args):
        self.proc = subprocess.Popen([KORVANA, *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.lines = queue.Queue()
        self.seen = []
        self.pump = threading.Thread(target=self._pump, daemon=True)
        self.pump.start()

    def _pump(self):
        for line in self.proc.stdout:
            self.lines.put(line.decode("utf-8", "replace").rstrip("\n"))
        self.lines.put(None)  # the output ended

    def wait_line(self, predicate):
        """The first further line that satisfies predicate; fails once the output has ended
        without one."""
        deadline = time.monotonic() + WAIT
        while True:
            try:
                line = self.lines.get(timeout=max(deadline - time.monotonic(), 0))
            except queue.Empty:
                raise AssertionError("no such line within the limit; saw %r" % self.seen)
            if line is None:
                self.lines.put(None)
                raise AssertionError("the output ended without such a line; saw %r" % self.seen)
            self.seen.append(line)
            if predicate(line):
                return line

    def stop(self):
        self.proc.terminate()
        code = self.proc.wait(timeout=WAIT)
        self.pump.join(timeout=WAIT)
        self.proc.stdout.close()
        return code


def resolved(name):
    out = subprocess.run(["avahi-browse", "-rpt", TYPE], capture_output=True, text=True, timeout=WAIT).stdout
    for line in out.splitlines():
        f = line.split(";")
        if len(f) >= 9 and f[0] == "=" and f[3] == name.replace(" ", "\\032"):
            return f
    return None


@unittest.skipUnless(os.environ.get("DBUS_SYSTEM_BUS_ADDRESS"), "needs the avahi-daemon of scripts/test")
class SyncCommandTest(unittest.TestCase):
    def test_two_processes_exchange_rooms_and_survive_hostile_peers(self):
        label = "Korvana CLI %d" % os.getpid()
        room_a, room_b = room_json("Room A", 135), room_json("Room B", 150)
        host = Process("sync", "host", "--label", label, "--blueprint", share_code(room_a))
        try:
            port = int(host.wait_line(lambda l: l.startswith("listening on TCP port")).split()[-1])
            host.wait_line(lambda l: l == "Hosting Live Sync (%s)" % label)

            # An independent DNS-SD client sees the host under its label and port.
            deadline = time.monotonic() + WAIT
            while (found := resolved(label)) is None and time.monotonic() < deadline:
                time.sleep(0.2)
            self.assertIsNotNone(found)
            self.assertEqual((found[7], found[8]), ("127.0.0.1", str(port)))

            # Hostile peers: a megabyte of junk, invalid UTF-8, two codes in one write.
            for junk in (os.urandom(1 << 20), b"\xff\xfe" + share_code(room_b).encode() + b"\n",
                         (share_code(room_b) + "\n").encode() * 2):
                with socket.create_connection(("127.0.0.1", port)) as s:
                    s.sendall(junk)

            # The second process sends room B and gets room A back.
            sent = subprocess.run([KORVANA, "sync", "send", "127.0.0.1", str(port), share_code(room_b), "--receive"],
                                  capture_output=True, text=True, timeout=WAIT)
            self.assertEqual(sent.returncode, 0, sent.stderr)
            lines = sent.stdout.splitlines()
            self.assertEqual(lines[0], "received: Room A")
            self.assertEqual(read_code(lines[1]), json.loads(room_a))

            host.wait_line(lambda l: l == "received: Room B")
            applied = [l for l in host.seen if l.startswith("Synced live: ")]
            self.assertEqual(applied, ["Synced live: Room B"])
            self.assertIsNone(host.proc.poll(), "the host must still run")
        finally:
            self.assertEqual(host.stop(), 0)

    def test_browse_prints_peer_names_without_letting_them_drive_the_terminal(self):
        name = "Evil \x1b[2J Den %d" % os.getpid()
        browse = Process("sync", "browse")
        publish = subprocess.Popen(["avahi-publish", "-s", name, TYPE, "4242"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            browse.wait_line(lambda l: l == "  Evil \\x1B[2J Den %d" % os.getpid())
        finally:
            publish.terminate()
            publish.wait(timeout=WAIT)
        browse.wait_line(lambda l: l == "Scanning Wi-Fi for Korvana Mac/iPad...")
        self.assertEqual(browse.stop(), 0)


if __name__ == "__main__":
    unittest.main()
