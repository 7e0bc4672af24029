#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A loopback HTTP server for the live-ops catalog tests.

GET /catalog?kind=K&status=N&title=T answers with status N and the body of kind K. With
hold=NAME it answers only once the line "release NAME" has come on stdin (with trickle=1 it sends
the headers at once and holds back the body). With drip=D it sends the headers at once and then
the body one byte every D seconds; with endless=1 as well, the bytes never end. Prints the port
on its first line, then serves until stdin closes.
"""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse


def drop(i, **extra):
    d = {"id": "drop_%d" % i, "title": "Drop %d" % i, "subtitle": "Sub %d" % i, "badge": "NEW",
         "presetKey": "preset_%d" % i, "priceLabel": "Free"}
    d.update(extra)
    return d


def body(kind, title):
    if kind == "valid":
        return json.dumps({"schemaVersion": 2, "seasonTitle": title, "drops": [drop(1), drop(2)]})
    if kind == "one":
        return json.dumps({"schemaVersion": 2, "seasonTitle": title, "drops": [drop(1)]})
    if kind == "empty":
        return json.dumps({"schemaVersion": 2, "seasonTitle": title, "drops": []})
    if kind == "extra":
        return json.dumps({"schemaVersion": 2, "seasonTitle": title, "promo": {"x": 1},
                           "drops": [drop(1, tracking="abc")]})
    if kind == "noprice":
        d = drop(1)
        del d["priceLabel"]
        return json.dumps({"schemaVersion": 2, "seasonTitle": title, "drops": [drop(2), d]})
    if kind == "malformed":
        return '{"schemaVersion": 2, "seasonTitle": "%s", "drops": [' % title
    if kind == "html":
        return json.dumps({"schemaVersion": 2, "seasonTitle": '<b>%s</b><img src="http://127.0.0.1:9/x.png">' % title,
                           "drops": [drop(1, title='<a href="http://127.0.0.1:9/">click</a>',
                                          subtitle="<script>alert(1)</script>")]})
    return ""


gates = {}
gates_lock = threading.Lock()


def gate(name):
    with gates_lock:
        return gates.setdefault(name, threading.Event())


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        query = parse_qs(urlparse(self.path).query)
        get = lambda k, d: query.get(k, [d])[0]
        status = int(get("status", "200"))
        hold = get("hold", "")
        payload = body(get("kind", "valid"), get("title", "Spring Season")).encode()
        drip = float(get("drip", "0"))
        endless = get("endless", "0") == "1"
        try:
            if drip > 0:
                self.send_head(status, len(payload) if not endless else 1 << 30)
                i = 0
                while endless or i < len(payload):
                    self.wfile.write(payload[i:i + 1] if i < len(payload) else b" ")
                    self.wfile.flush()
                    i += 1
                    time.sleep(drip)
                self.close_connection = True
                return
            if get("trickle", "0") == "1":
                self.send_head(status, len(payload))
                self.wfile.flush()
                if hold:
                    gate(hold).wait()
            else:
                if hold:
                    gate(hold).wait()
                self.send_head(status, len(payload))
            self.wfile.write(payload)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def send_head(self, status, length):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(length))
        self.end_headers()

    def log_message(self, *args):
        pass


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2 and words[0] == "release":
            gate(words[1]).set()
    server.shutdown()


if __name__ == "__main__":
    main()
