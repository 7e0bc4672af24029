# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real Cinequill 3D binary on the current X display and drives it like a person.

    with AppSession() as app:
        app.key("space")
        app.screenshot("/tmp/shot.png")
"""
import os
import shutil
import subprocess
import tempfile
import time


def _run(*args, check=True, timeout=30):
    return subprocess.run(args, check=check, capture_output=True, text=True, timeout=timeout)


class AppSession:
    def __init__(self, args=(), env=None, title="Cinequill 3D"):
        self.binary = os.environ["CINEQUILL_BIN"]
        self.title = title
        self.args = list(args)
        base = os.environ.get("CINEQUILL_E2E_HOME") or tempfile.gettempdir()
        os.makedirs(base, exist_ok=True)
        self.home = tempfile.mkdtemp(prefix="session-", dir=base)
        self.env = dict(os.environ)
        for name in ("DATA", "CONFIG", "CACHE"):
            path = os.path.join(self.home, name.lower())
            os.makedirs(path)
            self.env["XDG_%s_HOME" % name] = path
        self.env.setdefault("QT_QPA_PLATFORM", "xcb")
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        if env:
            self.env.update(env)
        self.process = None
        self.window = None

    def __enter__(self):
        self.process = subprocess.Popen([self.binary, *self.args], env=self.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.window = self.wait_for_window(self.title)
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    def output(self):
        """What the process printed (only after it has ended)."""
        return self.process.stdout.read() if self.process and self.process.stdout else ""

    def wait_for_window(self, title, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("the app exited with %s:\n%s" % (self.process.returncode, self.output()))
            found = _run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title, check=False)
            ids = found.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise TimeoutError("no window titled %r within %ss" % (title, timeout))

    def geometry(self):
        out = _run("xdotool", "getwindowgeometry", "--shell", self.window).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def normal_hints(self):
        return _run("xprop", "-id", self.window, "WM_NORMAL_HINTS").stdout

    def key(self, *keys):
        _run("xdotool", "key", "--window", self.window, *keys)

    def screenshot(self, path):
        _run("import", "-window", self.window, path, timeout=60)
        return path
