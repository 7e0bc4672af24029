#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A loopback HTTP server for the live-ops catalog tests.

GET /catalog?kind=K&status=N&delay=S&title=T answers with status N after S seconds, the body of
kind K; with drip=D it sends the headers at once and then the body one byte every D seconds. Prints the port on its first line, then serves until stdin closes.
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


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        query = parse_qs(urlparse(self.path).query)
        get = lambda k, d: query.get(k, [d])[0]
        status = int(get("status", "200"))
        delay = float(get("delay", "0"))
        payload = body(get("kind", "valid"), get("title", "Spring Season")).encode()
        drip = float(get("drip", "0"))
        if drip > 0:
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            try:
                for i in range(len(payload)):
                    self.wfile.write(payload[i:i + 1])
                    self.wfile.flush()
                    time.sleep(drip)
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
            return
        if get("trickle", "0") == "1":
            # Headers at once, then the body only after the delay.
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.flush()
            time.sleep(delay)
        else:
            time.sleep(delay)
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
        try:
            self.wfile.write(payload)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
