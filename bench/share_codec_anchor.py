#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The anchor for share_codec_compare: encode + decode of the theater blueprint with Python's
json, hashlib, zlib and base64 doing the codec's steps (compact sorted JSON, SHA-256 prefix,
raw DEFLATE at level 9, URL-safe base64; then parse, unbase64, inflate, check the digest, read
the JSON). Prints the median microseconds of one round."""
import base64
import hashlib
import json
import statistics
import sys
import time
import zlib

DOC = {"schemaVersion": 1, "kind": "roomLayout", "title": "Cinequill 135\" \u00b7 7.1.4 Atmos",
       "presetID": "ambient", "parameters": {"screenIn": 135, "seatFt": 13.5, "throw": 1.38},
       "flags": {"atmos": True, "blackout": False, "recliners": True}, "nodes": []}


def encode(doc):
    js = json.dumps(doc, sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode()
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    payload = c.compress(js) + c.flush()
    prefix = hashlib.sha256(js).hexdigest()[:8].upper()
    return "KV3D-" + prefix + "-" + base64.urlsafe_b64encode(payload).decode().rstrip("=")


def decode(text):
    text = text.strip()
    if "code=" in text:
        text = text.split("code=", 1)[1].split("&", 1)[0]
    if not text.startswith("KV3D-"):
        return None
    prefix, payload = text[5:].split("-", 1)
    raw = base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4))
    js = zlib.decompressobj(-15).decompress(raw, 65536)
    if hashlib.sha256(js).hexdigest()[:8].upper() != prefix.upper():
        return None
    return json.loads(js)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        back = decode(encode(DOC))
        times.append((time.perf_counter() - start) * 1e6)
        assert back == DOC
    print("%.3f" % statistics.median(times))


main()
