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


def _run(*args, check=True, timeout=30, env=None):
    return subprocess.run(args, check=check, capture_output=True, text=True, timeout=timeout, env=env)


def new_home():
    """A folder for one or more sessions' data (AppSession(home=...) keeps it between them)."""
    base = os.environ.get("CINEQUILL_E2E_HOME") or tempfile.gettempdir()
    os.makedirs(base, exist_ok=True)
    return tempfile.mkdtemp(prefix="session-", dir=base)


class AppSession:
    def __init__(self, args=(), env=None, title="Cinequill 3D", home=None):
        self.binary = os.environ["CINEQUILL_BIN"]
        self.title = title
        self.args = list(args)
        # A home of the caller's outlives the session (a second run reads what the first kept).
        self.own_home = home is None
        self.home = home or new_home()
        self.env = dict(os.environ)
        for name in ("DATA", "CONFIG", "CACHE"):
            path = os.path.join(self.home, name.lower())
            os.makedirs(path, exist_ok=True)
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
        if self.own_home:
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
            found = _run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title, check=False, env=self.env)
            ids = found.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise TimeoutError("no window titled %r within %ss" % (title, timeout))

    def geometry(self):
        out = _run("xdotool", "getwindowgeometry", "--shell", self.window, env=self.env).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def window_origin(self):
        """The window's top left corner on the screen (AT-SPI's desktop coordinates)."""
        out = _run("xdotool", "getwindowgeometry", "--shell", self.window, env=self.env).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def normal_hints(self):
        return _run("xprop", "-id", self.window, "WM_NORMAL_HINTS").stdout

    def key(self, *keys, delay_ms=12):
        """Types the keys through the X server's test extension into the focused window (keys
        sent to a window directly are marked synthetic and ignored by the app)."""
        _run("xdotool", "windowfocus", self.window, check=False)
        _run("xdotool", "key", "--delay", str(delay_ms), *keys)

    def accessible(self, timeout=30):
        """The app's root in the accessibility tree (AT-SPI)."""
        import pyatspi  # only the tests that read the window need it

        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is not None and app.get_process_id() == self.process.pid and app.childCount > 0:
                    return app
            time.sleep(0.2)
        raise TimeoutError("the app did not appear in the accessibility tree within %ss" % timeout)

    def wait_for_pixels(self, predicate, minimum, timeout=180):
        """Waits until at least `minimum` pixels of the window (sampled every 4th pixel in each
        direction, so 1/16 of them) satisfy predicate; returns the last screenshot."""
        deadline = time.monotonic() + timeout
        while True:
            pixels = self.screenshot_pixels()
            width, height, rows = pixels
            hits = sum(1 for y in range(0, height, 4) for x in range(0, width, 4) if predicate(rows[y][x]))
            if hits * 16 >= minimum or time.monotonic() > deadline:
                return pixels
            time.sleep(1.0)

    def screenshot_pixels(self, window=None):
        """The pixels of the window (or of another window of the app, by its id) as
        (width, height, rows of (r, g, b) tuples)."""
        out = subprocess.run(["import", "-window", window or self.window, "-depth", "8", "ppm:-"], check=True,
                             capture_output=True, timeout=180).stdout
        return parse_ppm(out)

    def screenshot(self, path):
        _run("import", "-window", self.window, path, timeout=60)
        return path


def parse_ppm(data):
    """Reads a binary PPM (P6, 8 bits per channel) into (width, height, rows of (r, g, b))."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]
    return width, height, rows
