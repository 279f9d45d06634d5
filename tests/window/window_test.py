#!/usr/bin/python3
"""Window tests: the real program in a real X server, used as a person uses it.

Each check starts its own Xvfb (no window manager) and its own program, drives
them only with the keyboard and the mouse through xdotool, and judges what is
on the screen from screenshots (ImageMagick's import) by colours and
positions. A failing check saves the screenshot it judged as
<out>/window-test-<check>.png and names it in its message.

    window_test.py --program build/pca_demo --source . --out build CHECK...
    window_test.py --program build/pca_demo --source . --screenshot FILE
    window_test.py --list
    window_test.py --program build/pca_demo --source . --bench-click 1000

Python 3 standard library only.
"""

import argparse
import ctypes
import ctypes
import math
import os
import random
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

MAIN_CAPTION = "Principal Component Analysis"
TIMEOUT = 20.0          # seconds to wait for anything to show; the machine may be busy
POLL = 0.1


# ---------------------------------------------------------------- images

class Image:
    """An RGB screenshot: width, height and the raw rows, 3 bytes a pixel."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def from_ppm(raw):
        fields, pos = [], 0
        while len(fields) < 4:
            while raw[pos:pos + 1].isspace():
                pos += 1
            if raw[pos:pos + 1] == b"#":
                pos = raw.index(b"\n", pos) + 1
                continue
            end = pos
            while not raw[end:end + 1].isspace():
                end += 1
            fields.append(raw[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise RuntimeError("unexpected screenshot format %r" % fields)
        w, h = int(fields[1]), int(fields[2])
        return Image(w, h, raw[pos + 1:pos + 1 + 3 * w * h])

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def crop(self, rect):
        x0, y0, x1, y1 = clip(rect, (0, 0, self.width, self.height))
        rows = [self.data[3 * (y * self.width + x0):3 * (y * self.width + x1)] for y in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def pixels(self, rect, pred):
        """The (x, y) of the pixels in rect whose colour satisfies pred."""
        x0, y0, x1, y1 = clip(rect, (0, 0, self.width, self.height))
        out, w, d = [], self.width, self.data
        for y in range(y0, y1):
            base = 3 * y * w
            for x in range(x0, x1):
                i = base + 3 * x
                if pred(d[i], d[i + 1], d[i + 2]):
                    out.append((x, y))
        return out

    def count(self, rect, pred):
        return len(self.pixels(rect, pred))

    def differing(self, other, rect, tolerance=0):
        """Number of pixels in rect whose colour differs between two shots."""
        x0, y0, x1, y1 = clip(rect, (0, 0, self.width, self.height))
        n = 0
        for y in range(y0, y1):
            a = self.data[3 * (y * self.width + x0):3 * (y * self.width + x1)]
            b = other.data[3 * (y * other.width + x0):3 * (y * other.width + x1)]
            if a == b:
                continue
            for i in range(0, len(a), 3):
                if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > tolerance:
                    n += 1
        return n

    def save_png(self, path):
        raw = b"".join(b"\x00" + self.data[3 * y * self.width:3 * (y + 1) * self.width] for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))


def clip(rect, bounds):
    x0, y0, x1, y1 = rect
    bx0, by0, bx1, by1 = bounds
    return max(x0, bx0), max(y0, by0), min(x1, bx1), min(y1, by1)


def is_blue(r, g, b):
    return b > 200 and r < 80 and g < 80


def is_red(r, g, b):
    return r > 200 and g < 80 and b < 80


def is_white(r, g, b):
    return r == 255 and g == 255 and b == 255


def is_ink(r, g, b):
    """A pixel of text or of an icon: dark, or clearly coloured."""
    return max(r, g, b) < 150 or max(r, g, b) - min(r, g, b) > 80


def is_dark(r, g, b):
    return max(r, g, b) < 110


def blobs(points, reach=2):
    """Groups pixels into blobs: pixels at most `reach` apart on both axes
    belong together (the red line may cut a point's disc in two). Returns
    (centre x, centre y, pixel count) for each blob."""
    todo = set(points)
    out = []
    while todo:
        seed = todo.pop()
        stack, members = [seed], [seed]
        while stack:
            x, y = stack.pop()
            for dx in range(-reach, reach + 1):
                for dy in range(-reach, reach + 1):
                    q = (x + dx, y + dy)
                    if q in todo:
                        todo.remove(q)
                        stack.append(q)
                        members.append(q)
        sx = sum(p[0] for p in members)
        sy = sum(p[1] for p in members)
        out.append((sx / len(members), sy / len(members), len(members)))
    return out


def runs(flags):
    """[(start, end)) of the runs of true values in a list of booleans."""
    out, start = [], None
    for i, f in enumerate(flags + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            out.append((start, i))
            start = None
    return out


# ---------------------------------------------------------------- failures

class CheckFailed(Exception):
    pass


# ---------------------------------------------------------------- the session

def _die_with_parent():
    # The X server and the program go when this script goes, even if it is
    # killed (a CTest time-out).
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass
    os.setpgrp()


class Session:
    """One X server, one running program, and the check's helpers."""

    def __init__(self, program, source, out, name, cwd=None):
        self.program, self.source, self.out, self.name = program, source, out, name
        self.cwd = cwd or source    # the program's working directory
        self.xvfb = self.app = None
        self.app_log_path = os.path.join(out, "window-test-%s.log" % name)
        self.last_shot = None
        self.env = None
        self.passed = False

    # -- start and stop

    def start_x(self, screen="1280x1024x24"):
        for tool in ("Xvfb", "xdotool", "import", "xwininfo"):
            if shutil.which(tool) is None:
                raise CheckFailed("%s not found: run scripts/install-deps" % tool)
        rfd, wfd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(wfd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        os.close(wfd)
        number, deadline = b"", time.time() + TIMEOUT
        while not number.endswith(b"\n"):
            left = deadline - time.time()
            if left <= 0 or not select.select([rfd], [], [], left)[0]:
                raise CheckFailed("Xvfb did not report a display within %.0f s" % TIMEOUT)
            chunk = os.read(rfd, 16)
            if not chunk:
                raise CheckFailed("Xvfb exited before reporting a display (exit code %s)" % self.xvfb.poll())
            number += chunk
        os.close(rfd)
        self.env = dict(os.environ)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self.env.pop("QT_QPA_PLATFORM", None)   # CTest may set offscreen for the unit tests
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.setdefault("XDG_RUNTIME_DIR", "/tmp/runtime-%d" % os.getuid())
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        # The program's settings go to a folder of this check's own, never to
        # the user's.
        self.config_home = tempfile.mkdtemp(prefix="window-test-config-")
        self.env["XDG_CONFIG_HOME"] = self.config_home
        self.settings_file = os.path.join(self.config_home, "pca-demo", "pca-demo.conf")

    def start_app(self, args=(), caption=MAIN_CAPTION):
        again = self.app is not None
        if again:
            self.app_log.close()
        self.app_log = open(self.app_log_path, "ab" if again else "wb")
        self.app = subprocess.Popen([self.program] + list(args), cwd=self.cwd, env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=self.app_log, stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        self.main = self.find_window(caption)
        self.main_rect = self.wait_mapped(self.main)

    def stop(self):
        for proc in (self.app, self.xvfb):
            if proc is None or proc.poll() is not None:
                continue
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if self.app is not None:
            self.app_log.close()
            if self.passed:
                os.remove(self.app_log_path)   # the program's output is kept for failures only
        if getattr(self, "config_home", None):
            shutil.rmtree(self.config_home, ignore_errors=True)

    def quit_app(self):
        """Ends the program with Ctrl+Q and waits for it to go."""
        self.key(self.main, "ctrl+q")
        try:
            code = self.app.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end within %.0f s after Ctrl+Q" % TIMEOUT)
        self.expect(code == 0, "the program ended with exit code %d after Ctrl+Q" % code)

    # -- X helpers

    def x(self, *args, check=True):
        r = subprocess.run(list(args), env=self.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if check and r.returncode != 0:
            raise CheckFailed("%s failed: %s" % (" ".join(args), r.stderr.decode(errors="replace").strip()))
        return r.stdout.decode(errors="replace")

    def xdo(self, *args):
        return self.x("xdotool", *[str(a) for a in args])

    def windows(self, caption, visible=True):
        """The windows captioned caption, with or without the mark of unsaved
        points after it."""
        name = "^%s\\*?$" % re.escape(caption)
        args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--name", name]
        return [int(w) for w in self.x(*args, check=False).split()]

    def find_window(self, caption, exclude=(), timeout=TIMEOUT):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.check_alive()
            found = [w for w in self.windows(caption) if w not in exclude]
            if found:
                return found[0]
            time.sleep(POLL)
        self.fail("no window captioned \"%s\" appeared within %.0f s" % (caption, timeout))

    def window_info(self, wid):
        out = self.x("xwininfo", "-id", str(wid), check=False)
        if not out:
            return None
        get = lambda key: re.search(key + r":\s+(\S+)", out).group(1)
        x, y = int(get("Absolute upper-left X")), int(get("Absolute upper-left Y"))
        w, h = int(get("Width")), int(get("Height"))
        return (x, y, x + w, y + h), get("Map State")

    def wait_mapped(self, wid, timeout=TIMEOUT):
        deadline = time.time() + timeout
        while time.time() < deadline:
            info = self.window_info(wid)
            if info and info[1] == "IsViewable":
                return info[0]
            time.sleep(POLL)
        self.fail("window 0x%x was not shown within %.0f s" % (wid, timeout))

    def move_window(self, wid, x, y):
        self.xdo("windowmove", wid, x, y)
        self.poll(lambda: (self.window_info(wid) or ((None,), ""))[0][:2] == (x, y),
                  "window 0x%x moved to %d,%d" % (wid, x, y))
        return self.window_info(wid)[0]

    def focus(self, wid):
        # There is no window manager: give the X input focus directly.
        self.xdo("windowfocus", wid)
        self.poll(lambda: self.xdo("getwindowfocus").strip() == str(wid), "keyboard focus on window 0x%x" % wid)
        time.sleep(0.1)

    def key(self, wid, *keys):
        self.focus(wid)
        self.xdo("key", "--delay", "50", *keys)

    def move(self, x, y):
        self.xdo("mousemove", "--sync", int(x), int(y))

    def click(self, x, y):
        self.move(x, y)
        time.sleep(0.05)
        self.xdo("click", 1)

    def drag(self, x0, y0, x1, y1, steps=8, release=True):
        self.move(x0, y0)
        time.sleep(0.05)
        self.xdo("mousedown", 1)
        time.sleep(0.05)
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            time.sleep(0.03)
        if release:
            time.sleep(0.05)
            self.xdo("mouseup", 1)

    def shot(self):
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                             capture_output=True, timeout=60).stdout
        self.last_shot = Image.from_ppm(raw)
        return self.last_shot

    # -- waiting and failing

    def check_alive(self):
        if self.app is not None and self.app.poll() is not None:
            self.fail("the program ended unexpectedly (exit code %s)" % self.app.returncode)

    def poll(self, pred, what, timeout=TIMEOUT):
        deadline = time.time() + timeout
        while True:
            v = pred()
            if v:
                return v
            if time.time() > deadline:
                self.fail("timed out after %.0f s waiting for: %s" % (timeout, what))
            time.sleep(POLL)

    def wait_shot(self, pred, what, timeout=TIMEOUT):
        """Takes screenshots until pred(image) is true; returns that image."""
        deadline = time.time() + timeout
        while True:
            self.check_alive()
            img = self.shot()
            if pred(img):
                return img
            if time.time() > deadline:
                self.fail("timed out after %.0f s waiting for: %s" % (timeout, what), img)
            time.sleep(POLL)

    def handled(self, lay, what="the program to handle the input sent so far"):
        """Waits until the program has handled every input sent before: moves
        the pointer to another place over the canvas and waits for the
        pointer's coordinates in the status bar to change. The program takes
        input in the order sent and paints what an input changed before it
        paints the read-out of a later one. Needs "Mouse Coordinates" on."""
        x0, y0, x1, y1 = lay.canvas
        # Not where the pointer is: a move there would be none.
        at = re.search(r"x:(-?\d+) y:(-?\d+)", self.xdo("getmouselocation"))
        spot = (x0 + 15, y1 - 15)
        if at and (int(at.group(1)), int(at.group(2))) == spot:
            spot = (x0 + 45, y1 - 45)
        before = self.shot()
        self.move(*spot)
        return self.wait_shot(lambda im: im.count(lay.status, is_dark) > 30 and
                              im.differing(before, lay.status) > 20, what)

    def settled(self, rect, what="the screen to settle", timeout=TIMEOUT):
        """Waits until rect looks the same on two shots taken 0.5 s apart
        (longer than the program's 200 ms redraw period)."""
        prev = self.shot()
        deadline = time.time() + timeout
        while True:
            time.sleep(0.5)
            img = self.shot()
            if img.differing(prev, rect) == 0:
                return img
            if time.time() > deadline:
                self.fail("timed out after %.0f s waiting for %s" % (timeout, what), img)
            prev = img

    def fail(self, message, img=None):
        img = img or self.last_shot
        if img is None and self.env is not None:
            try:
                img = self.shot()
            except Exception:
                img = None
        if img is not None:
            path = os.path.join(self.out, "window-test-%s.png" % self.name)
            img.save_png(path)
            message += " (screenshot: %s)" % path
        raise CheckFailed(message)

    def expect(self, cond, message, img=None):
        if not cond:
            self.fail(message, img)


# ---------------------------------------------------------------- the program's layout

class Layout:
    """Where things are in a main window, found on a screenshot of the window
    right after start: the canvas (the white area), the status bar under it,
    the menu titles and the toolbar buttons above it."""

    def __init__(self, s, wid, img):
        self.rect = s.window_info(wid)[0]
        wx0, wy0, wx1, wy1 = self.rect
        self.canvas = find_white_area(img, self.rect)
        if self.canvas is None:
            s.fail("no white canvas in the window", img)
        cx0, cy0, cx1, cy1 = self.canvas
        # The status bar: the pointer's coordinates on the left, the fit's
        # summary at the right end.
        self.status = (wx0, cy1, wx0 + (wx1 - wx0) * 3 // 5, wy1)
        self.summary = (self.status[2], cy1, wx1, wy1)
        # Rows above the canvas that hold text or icons: the menu bar's row of
        # titles first, the toolbars' row of icons last.
        band = (wx0, wy0, wx1, cy0)
        ink_rows = [False] * (cy0 - wy0)
        for (_, y) in img.pixels(band, is_ink):
            ink_rows[y - wy0] = True
        row_runs = [(a + wy0, b + wy0) for a, b in runs(ink_rows)]
        if len(row_runs) < 2:
            s.fail("expected a menu bar and a toolbar row above the canvas, found %d rows of text or icons" %
                   len(row_runs), img)
        self.menu_row, self.tool_row = row_runs[0], row_runs[-1]
        self.menus = column_groups(img, (wx0, self.menu_row[0], wx1, self.menu_row[1]), is_dark, gap=8, min_width=4)
        self.buttons = column_groups(img, (wx0, self.tool_row[0], wx1, self.tool_row[1]), is_ink, gap=3, min_width=8)

    def centre(self):
        x0, y0, x1, y1 = self.canvas
        return (x0 + x1) // 2, (y0 + y1) // 2

    def size(self):
        x0, y0, x1, y1 = self.canvas
        return x1 - x0, y1 - y0

    def world_to_screen(self, view, wx, wy):
        """Screen position of a world point for a requested view (x0, x1, y0,
        y1): one common scale fits the view in the canvas, centred."""
        vx0, vx1, vy0, vy1 = view
        w, h = self.size()
        sc = min(w / (vx1 - vx0), h / (vy1 - vy0))
        cx, cy = (vx0 + vx1) / 2, (vy0 + vy1) / 2
        return (self.canvas[0] + math.trunc((wx - (cx - w / sc / 2)) * sc),
                self.canvas[1] - math.trunc((wy - (cy + h / sc / 2)) * sc))

    def screen_to_world(self, view, px, py):
        vx0, vx1, vy0, vy1 = view
        w, h = self.size()
        sc = min(w / (vx1 - vx0), h / (vy1 - vy0))
        cx, cy = (vx0 + vx1) / 2, (vy0 + vy1) / 2
        return (cx - w / sc / 2 + (px - self.canvas[0]) / sc, cy + h / sc / 2 - (py - self.canvas[1]) / sc)

    def scale(self, view):
        vx0, vx1, vy0, vy1 = view
        w, h = self.size()
        return min(w / (vx1 - vx0), h / (vy1 - vy0))

    def button(self, s, index, img=None):
        if len(self.buttons) <= index:
            s.fail("expected at least %d toolbar buttons, found %d" % (index + 1, len(self.buttons)), img)
        a, b = self.buttons[index]
        return (a + b) // 2, (self.tool_row[0] + self.tool_row[1]) // 2

    def button_rect(self, index):
        a, b = self.buttons[index]
        return a - 2, self.tool_row[0] - 2, b + 2, self.tool_row[1] + 2


def find_white_area(img, rect):
    """The largest white rectangle in rect, found from the longest white run
    down one of a few columns (the middle one may cross text)."""
    x0, y0, x1, y1 = rect
    best = None
    for mx in ((x0 + x1) // 2, x0 + 3, x0 + 6, x1 - 30):
        col = [is_white(*img.pixel(mx, y)) for y in range(y0, y1)]
        for a, b in runs(col):
            if best is None or b - a > best[1] - best[0]:
                best = (a, b)
    if best is None or best[1] - best[0] < 100:
        return None
    top, bottom = y0 + best[0], y0 + best[1]
    across = None
    for my in (top + 1, top + 2, (top + bottom) // 2, bottom - 2):
        row = [is_white(*img.pixel(x, my)) for x in range(x0, x1)]
        for a, b in runs(row):
            if across is None or b - a > across[1] - across[0]:
                across = (a, b)
    return x0 + across[0], top, x0 + across[1], bottom


def column_groups(img, rect, pred, gap, min_width):
    """Horizontal extents [(x0, x1)) of groups of columns in rect holding a
    pixel that satisfies pred; groups closer than `gap` merge, and groups
    narrower than `min_width` (separators, grips) are dropped."""
    x0, y0, x1, y1 = rect
    cols = [False] * (x1 - x0)
    for (x, _) in img.pixels(rect, pred):
        cols[x - x0] = True
    merged = []
    for a, b in runs(cols):
        if merged and a - merged[-1][1] < gap:
            merged[-1] = (merged[-1][0], b)
        else:
            merged.append((a, b))
    return [(a + x0, b + x0) for a, b in merged if b - a >= min_width]


# Toolbar buttons from left to right: the standard toolbar, then the tools toolbar.
BACK, FORWARD, ZOOM_IN, ZOOM_OUT, NO_TOOL, ZOOM_RECT, FOCUS, PAN, COORDS, VIEW_ALL, DEACTIVATE, INPUT_POINT, \
    MOVE_POINT, DELETE_POINT = range(14)
BUTTON_COUNT = 14


def window_size_fault(name, w, h):
    """500 by 500, widened only as far as the one row of toolbars needs."""
    if h == 500 and 500 <= w <= 600:
        return None
    return "the %s is %dx%d, not 500 high and 500 to 600 wide" % (name, w, h)

FIRST_VIEW = (-1.0, 1.0, -1.0, 1.0)
RESET_VIEW = (-1.1, 1.1, -1.1, 1.1)


def start(s, scale=None, args=()):
    """Starts X and the program, with these arguments; with a scale, the
    program draws at that scale factor on a screen large enough for its
    window."""
    if scale:
        s.start_x(screen="2600x1600x24")
        s.env["QT_SCALE_FACTOR"] = str(scale)
    else:
        s.start_x()
    s.start_app(args)
    img = s.wait_shot(lambda i: find_white_area(i, s.main_rect) is not None, "the white canvas")
    time.sleep(0.5)          # let the first redraw and the toolbars' layout settle
    img = s.settled(s.main_rect, "the main window to settle")
    lay = Layout(s, s.main, img)
    return lay, img


def canvas_points(img, lay, rect=None):
    # The smooth red line lies over the points: its softened edges leave up
    # to three pixels of neither blue nor red across a point it passes.
    return blobs(img.pixels(rect or lay.canvas, is_blue), reach=4)


def near(blob_list, x, y, tol):
    return [b for b in blob_list if abs(b[0] - x) <= tol and abs(b[1] - y) <= tol]


def add_points(s, lay, offsets):
    """Clicks points at offsets from the canvas centre and waits for them."""
    cx, cy = lay.centre()
    for (dx, dy) in offsets:
        s.click(cx + dx, cy + dy)
    want = [(cx + dx, cy + dy) for dx, dy in offsets]
    return s.wait_shot(lambda i: all(near(canvas_points(i, lay), x, y, 3) for x, y in want),
                       "blue points at the clicked places %s" % want)


def expect_points_at(s, lay, img, expected, tol, what):
    found = canvas_points(img, lay)
    missing = [(round(x), round(y)) for x, y in expected if not near(found, x, y, tol)]
    s.expect(not missing, "%s: no blue point near %s; points seen at %s" %
             (what, missing, [(round(b[0]), round(b[1])) for b in found]), img)


def wait_points_at(s, lay, expected, tol, what):
    return s.wait_shot(lambda i: all(near(canvas_points(i, lay), x, y, tol) for x, y in expected)
                       and len(canvas_points(i, lay)) == len(expected),
                       "%s: blue points at %s" % (what, [(round(x), round(y)) for x, y in expected]))


def press_button(s, lay, index):
    x, y = lay.button(s, index)
    s.click(x, y)
    time.sleep(0.1)
    # Off the toolbar, so that no tool tip covers the canvas.
    s.move(lay.rect[2] - 5, lay.status[1] + 3)
    time.sleep(0.2)


def red_near(img, x, y, r=3):
    return img.count((int(x) - r, int(y) - r, int(x) + r + 1, int(y) + r + 1), is_red) > 0


# ---------------------------------------------------------------- the checks

def check_startup(s):
    """Caption, menus, white canvas, both toolbars and the status bar."""
    lay, img = start(s)
    wx0, wy0, wx1, wy1 = lay.rect
    fault = window_size_fault("main window", wx1 - wx0, wy1 - wy0)
    s.expect(fault is None, fault, img)
    cw, ch = lay.size()
    s.expect(cw >= 400 and ch >= 300, "the canvas is only %dx%d" % (cw, ch), img)
    s.expect(img.count(lay.canvas, lambda r, g, b: not is_white(r, g, b)) == 0,
             "the empty canvas is not all white", img)
    s.expect(len(lay.menus) == 5, "expected the 5 menu titles File, Edit, Draw, View, Help; found %d groups of "
             "text in the menu bar at %s" % (len(lay.menus), lay.menus), img)
    s.expect(len(lay.buttons) == BUTTON_COUNT,
             "expected %d toolbar buttons (10 navigation, 4 tools), found %d icons at %s" %
             (BUTTON_COUNT, len(lay.buttons), lay.buttons), img)
    sx0, sy0, sx1, sy1 = lay.status
    s.expect(sy1 - sy0 >= 12, "no status bar under the canvas (%d rows)" % (sy1 - sy0), img)
    s.expect(img.count(lay.status, is_dark) == 0, "the status bar shows coordinates before the mouse moved", img)
    s.expect(img.count(lay.summary, is_dark) > 20, "no fit summary at the status bar's right end", img)

    # Each menu opens under its title; File (10 entries, 3 separators) is
    # taller than View (6) and Edit (5 and a separator), both are taller than
    # Help (4 rows), and Help than Draw (2).
    heights = []
    for i, (a, b) in enumerate(lay.menus):
        s.click((a + b) // 2, (lay.menu_row[0] + lay.menu_row[1]) // 2)
        below = (a - 10, lay.menu_row[1] + 4, a + 150, wy1)

        def popup_height(im):
            # the menu is a light box over the toolbar and canvas: count changed rows under the title
            col = [im.pixel(a + 20, y) != img.pixel(a + 20, y) for y in range(below[1], below[3])]
            rs = runs(col)
            return rs and rs[-1][1] - rs[0][0] > 15 and rs[-1][1] - rs[0][0]
        opened = s.wait_shot(popup_height, "menu %d to open under its title" % (i + 1))
        heights.append(popup_height(opened))
        s.expect(opened.count(below, is_dark) > 30, "menu %d opened without text in it" % (i + 1), opened)
        s.xdo("key", "Escape")
        s.wait_shot(lambda im: im.differing(img, below) == 0, "menu %d to close on Escape" % (i + 1))
    s.expect(heights[0] > max(heights[1], heights[3]) and min(heights[1], heights[3]) > heights[4] > heights[2],
             "menu heights %s: expected File (10 entries) > View (6), Edit (5) > Help (3) > Draw (2)" %
             heights, opened)

    # The window was found by its caption; it is the only one with it.
    s.expect(len(s.windows(MAIN_CAPTION)) == 1, "expected one window captioned \"%s\"" % MAIN_CAPTION, img)


def check_generate(s):
    """Ctrl+G: ~200 points in a disc and a red line through their centre;
    Ctrl+N clears; the Draw menu generates too."""
    lay, img = start(s)
    s.key(s.main, "ctrl+g")

    def generated(im):
        return len(canvas_points(im, lay)) > 100 and im.count(lay.canvas, is_red) > 50
    s.wait_shot(generated, "generated points and their line")
    img = s.settled(lay.canvas)
    blue = img.pixels(lay.canvas, is_blue)
    pts = canvas_points(img, lay)
    cx, cy = lay.centre()
    radius = lay.scale(RESET_VIEW)          # the unit disc in the view -1.1..1.1
    # 200 discs, some overlapping: between 120 and 200 separate blobs.
    s.expect(120 <= len(pts) <= 200, "expected about 200 points, saw %d separate ones" % len(pts), img)
    far = max(math.hypot(x - cx, y - cy) for x, y in blue)
    s.expect(far <= radius + 5, "a blue pixel lies %.0f px from the centre, outside the unit disc (%.0f px)" %
             (far, radius), img)
    s.expect(far >= 0.85 * radius, "the points reach only %.0f px from the centre; the unit disc is %.0f px" %
             (far, radius), img)
    mx = sum(p[0] for p in blue) / len(blue)
    my = sum(p[1] for p in blue) / len(blue)
    s.expect(math.hypot(mx - cx, my - cy) < 0.2 * radius,
             "the points' centre (%.0f, %.0f) is far from the canvas centre (%d, %d)" % (mx, my, cx, cy), img)
    # The red line: straight, across the whole canvas, through the points' centre.
    red = img.pixels(lay.canvas, is_red)
    rx = sum(p[0] for p in red) / len(red)
    ry = sum(p[1] for p in red) / len(red)
    sxx = sum((p[0] - rx) ** 2 for p in red)
    syy = sum((p[1] - ry) ** 2 for p in red)
    sxy = sum((p[0] - rx) * (p[1] - ry) for p in red)
    angle = 0.5 * math.atan2(2 * sxy, sxx - syy)
    ux, uy = math.cos(angle), math.sin(angle)
    off = max(abs(-(p[0] - rx) * uy + (p[1] - ry) * ux) for p in red)
    s.expect(off < 4, "the red pixels do not form one straight line (%.1f px off)" % off, img)
    dist = abs(-(mx - rx) * uy + (my - ry) * ux)
    s.expect(dist < 4, "the red line passes %.1f px from the points' centre" % dist, img)
    # Both ends of the line lie on the canvas's border: on opposite sides, or
    # on two sides that meet when the line cuts a corner.
    x0, y0, x1, y1 = lay.canvas
    along = sorted(red, key=lambda p: (p[0] - rx) * ux + (p[1] - ry) * uy)
    for end in (along[0], along[-1]):
        gap = min(end[0] - x0, x1 - 1 - end[0], end[1] - y0, y1 - 1 - end[1])
        s.expect(gap <= 3, "the red line ends at (%d, %d), %d px short of the canvas's border" %
                 (end[0], end[1], gap), img)

    s.key(s.main, "ctrl+n")
    s.wait_shot(lambda im: im.count(lay.canvas, lambda r, g, b: not is_white(r, g, b)) == 0,
                "Ctrl+N to clear the canvas")

    # The same through the menu, with the mouse.
    a, b = lay.menus[2]
    s.click((a + b) // 2, (lay.menu_row[0] + lay.menu_row[1]) // 2)
    opened = s.wait_shot(lambda im: im.differing(img, (a, lay.menu_row[1] + 2, a + 100, lay.menu_row[1] + 40)) > 50,
                         "the Draw menu to open")
    s.click(a + 30, lay.menu_row[1] + 16)
    s.wait_shot(generated, "Draw > Generate points to generate points")


def check_clicks(s):
    """Clicks add points where clicked; the line runs through two of them;
    "Deactivate Layer" stops the input and "Input Point" resumes it."""
    lay, img = start(s)
    cx, cy = lay.centre()
    a, b = (-120, 80), (90, -40)
    s.click(cx + a[0], cy + a[1])
    img = s.wait_shot(lambda im: near(canvas_points(im, lay), cx + a[0], cy + a[1], 3), "a point at the first click")
    s.expect(img.count(lay.canvas, is_red) == 0, "one point already shows a line", img)
    s.expect(len(canvas_points(img, lay)) == 1, "one click made %d points" % len(canvas_points(img, lay)), img)
    s.click(cx + b[0], cy + b[1])
    img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 2 and im.count(lay.canvas, is_red) > 50,
                      "two points and a line")
    img = s.settled(lay.canvas)
    expect_points_at(s, lay, img, [(cx + a[0], cy + a[1]), (cx + b[0], cy + b[1])], 3, "after two clicks")
    # The line through both, drawn beyond them to the canvas edges.
    x0, y0, x1, y1 = lay.canvas
    for t in (-0.5, 0.0, 0.5, 1.0, 1.5):
        px, py = cx + a[0] + t * (b[0] - a[0]), cy + a[1] + t * (b[1] - a[1])
        s.expect(red_near(img, px, py), "the red line misses (%d, %d) on the line through the two points" %
                 (px, py), img)
    reds = img.pixels(lay.canvas, is_red)
    s.expect(min(p[0] for p in reds) <= x0 + 2 and max(p[0] for p in reds) >= x1 - 3,
             "the line does not reach both sides of the canvas", img)

    # Input Point, then Deactivate Layer: clicks add nothing.
    press_button(s, lay, INPUT_POINT)
    press_button(s, lay, DEACTIVATE)
    before = s.settled(lay.canvas)
    s.click(cx + 30, cy + 100)
    s.handled(lay, "the click with \"Deactivate Layer\" on to be handled")
    after = s.settled(lay.canvas)
    s.expect(after.differing(before, lay.canvas) == 0, "a click added a point with \"Deactivate Layer\" on", after)
    press_button(s, lay, INPUT_POINT)
    s.click(cx + 30, cy + 100)
    s.wait_shot(lambda im: near(canvas_points(im, lay), cx + 30, cy + 100, 3),
                "a point at the click after \"Input Point\" was switched on again")


def check_scale_2(s):
    """At scale factor 2: a click adds the point under the pointer, its mark
    four times the pixels of one at scale 1, the points sharp and the line
    through two of them smooth. Leaves window-test-scale_2.png."""
    lay, img = start(s, scale=2)
    cx, cy = lay.centre()
    a, b = (-240, 160), (180, -80)
    s.click(cx + a[0], cy + a[1])
    img = s.wait_shot(lambda im: near(canvas_points(im, lay), cx + a[0], cy + a[1], 4), "a point at the click")
    img = s.settled(lay.canvas)
    found = canvas_points(img, lay)
    s.expect(len(found) == 1, "one click made %d points" % len(found), img)
    x, y, n = found[0]
    # Under the pointer: the mark's centre within a device pixel or two.
    s.expect(abs(x - (cx + a[0])) <= 2 and abs(y - (cy + a[1])) <= 2,
             "the point shows at (%.1f, %.1f), the click was at (%d, %d)" % (x, y, cx + a[0], cy + a[1]), img)
    # A mark of size 3 and pen 2 covers about 21 pixels at scale 1: four
    # times as many here, all of one blue, not a blurred or doubled dot.
    s.expect(60 <= n <= 110, "the mark covers %d pixels, not about 4 x 21" % n, img)
    box = (int(x) - 8, int(y) - 8, int(x) + 9, int(y) + 9)
    blurred = img.count(box, lambda r, g, b_: not is_white(r, g, b_) and not (r == 0 and g == 0 and b_ == 255))
    s.expect(blurred == 0, "the point's edge is not sharp: %d pixels of neither white nor blue" % blurred, img)

    s.click(cx + b[0], cy + b[1])
    # The line, four pixels wide here, cuts each of its two points in two.
    img = s.wait_shot(lambda im: len(blobs(im.pixels(lay.canvas, is_blue), reach=5)) == 2
                      and im.count(lay.canvas, is_red) > 100, "two points and a line")
    img = s.settled(lay.canvas)
    # Smooth: along the line lie pixels between red and white, as many as
    # the line is long; a stair-stepped line has none.
    soft = img.count(lay.canvas, lambda r, g, b_: r > 200 and 40 < g < 230 and abs(g - b_) < 30)
    s.expect(soft > 200, "the line is not smooth: %d blended pixels along it" % soft, img)
    img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-%s.png" % s.name))


class X_probe:
    """Clicks and reads a few pixels through Xlib itself (ctypes), fast
    enough to time what a click shows: a program started for each shot
    costs more than the redraw it would measure."""

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(X_probe.XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise CheckFailed("could not open display %s" % display)
        self.root = self.x11.XDefaultRootWindow(self.dpy)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.dpy)

    def pixels(self, x, y, w, h):
        """The (r, g, b) of the w by h pixels at (x, y), row by row."""
        image = self.x11.XGetImage(self.dpy, self.root, x, y, w, h, 0xFFFFFFFF, 2)   # ZPixmap
        if not image:
            raise CheckFailed("XGetImage failed")
        im = image.contents
        out = []
        for row in range(h):
            for col in range(w):
                i = row * im.bytes_per_line + col * 4
                out.append((im.data[i + 2], im.data[i + 1], im.data[i]))
        self.x11.XFree(ctypes.cast(im.data, ctypes.c_void_p))
        self.x11.XFree(ctypes.cast(image, ctypes.c_void_p))
        return out

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def bench_click(s, points=1000, clicks=12):
    """Click to pixels: with `points` points in the store, the time from a
    click's press until its point is on the screen, read as fast as Xlib
    gives a small square around the click. Prints each click's time; a shot
    of the square takes a fraction of a millisecond. Up to 20 000 points
    are generated with Ctrl+G; more are opened from a file, in a disc in the
    view's lower right quarter, away from the clicks."""
    if points <= 20000:
        lay, img = start(s)
        for _ in range(points // 200):
            s.key(s.main, "ctrl+g")
    else:
        path = os.path.join(s.out, "bench-click-points.csv")
        random.seed(1)
        with open(path, "w") as f:
            f.write("x,y\n-1,-1\n1,1\n")
            for _ in range(points - 2):
                r, a = 0.5 * math.sqrt(random.random()), random.random() * 2 * math.pi
                f.write("%.6f,%.6f\n" % (0.5 + r * math.cos(a), -0.5 + r * math.sin(a)))
        lay, img = start(s, args=[path])
    s.wait_shot(lambda im: len(canvas_points(im, lay)) > (100 if points <= 20000 else 2), "the points")
    s.settled(lay.canvas)
    x0, y0, x1, y1 = lay.canvas
    spots = [(x0 + 20 + 30 * (i % 4), y0 + 20 + 30 * (i // 4)) for i in range(clicks)]   # beyond the disc
    probe = X_probe(s.env["DISPLAY"])
    times, reads = [], 0
    try:
        for (x, y) in spots:
            s.move(x, y)
            time.sleep(0.3)
            pressed = time.perf_counter()
            probe.button(True)
            while not any(is_blue(*p) for p in probe.pixels(x - 4, y - 4, 9, 9)):
                reads += 1
                if time.perf_counter() - pressed > TIMEOUT:
                    s.fail("no point showed at (%d, %d) after the click" % (x, y))
            times.append(time.perf_counter() - pressed)
            probe.button(False)
            time.sleep(0.2)
    finally:
        probe.close()
    for t in times:
        print("click to pixels: %.1f ms" % (t * 1e3))
    ordered = sorted(times)
    print("median over %d clicks at %d points: %.1f ms (min %.1f, max %.1f; %.2f ms a read)" %
          (len(times), points, ordered[len(ordered) // 2] * 1e3, ordered[0] * 1e3, ordered[-1] * 1e3,
           sum(times) * 1e3 / max(1, reads + len(times))))


def check_edit_points(s):
    """"Move Point" drags a point and the line follows, "Delete Point"
    removes one, and Ctrl+Z undoes both, the delete first; Ctrl+Shift+Z
    redoes the move. Leaves window-test-edit_points-<stage>.png of each
    stage to look at."""
    lay, img = start(s)
    cx, cy = lay.centre()
    a, b, c = (cx - 120, cy + 80), (cx + 90, cy - 40), (cx, cy + 120)
    moved = (cx - 60, cy - 130)
    for p in (a, b, c):
        s.click(*p)
    img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 3 and im.count(lay.canvas, is_red) > 50,
                      "three clicked points and their line")
    img = s.settled(lay.canvas)
    expect_points_at(s, lay, img, [a, b, c], 3, "after three clicks")

    def stage(name, expected, absent, what):
        def shows(im):
            found = canvas_points(im, lay)
            return (len(found) == len(expected) and all(near(found, x, y, 3) for x, y in expected)
                    and not any(near(found, x, y, 3) for x, y in absent))
        s.wait_shot(shows, what)
        im = s.settled(lay.canvas)
        expect_points_at(s, lay, im, expected, 3, what)
        im.crop(lay.rect).save_png(os.path.join(s.out, "window-test-edit_points-%s.png" % name))
        return im

    press_button(s, lay, MOVE_POINT)
    # Grabbed 4 pixels off the point: within reach.
    s.drag(b[0] + 3, b[1] - 3, moved[0], moved[1], steps=10)
    after_move = stage("moved", [a, moved, c], [b], "the point dragged to its new place")
    s.expect(after_move.differing(img, lay.canvas) > 100, "the line did not follow the moved point", after_move)
    # A press out of reach moves nothing.
    s.drag(cx + 150, cy - 150, cx + 100, cy - 100, steps=4)
    stage("moved", [a, moved, c], [b, (cx + 100, cy - 100)], "the points unchanged by a drag out of reach")

    press_button(s, lay, DELETE_POINT)
    s.click(a[0] - 2, a[1] + 4)
    stage("deleted", [moved, c], [a], "the clicked point deleted")
    s.click(cx + 200, cy + 200)
    s.handled(lay, "the click out of reach to be handled")
    stage("deleted", [moved, c], [], "nothing deleted by a click out of reach")

    s.key(s.main, "ctrl+z")
    stage("delete_undone", [a, moved, c], [], "Ctrl+Z to bring the deleted point back")
    s.key(s.main, "ctrl+z")
    undone = stage("both_undone", [a, b, c], [moved], "Ctrl+Z to move the point back")
    s.expect(undone.differing(img, lay.canvas) == 0, "after both undone the canvas differs from the start",
             undone)
    s.key(s.main, "ctrl+shift+z")
    stage("move_redone", [a, moved, c], [b], "Ctrl+Shift+Z to move the point again")


def check_layer_window(s):
    """Ctrl+W opens "Layer": the same points, following changes made in the
    first window; its Ctrl+X only hides it; the first window's Ctrl+X ends
    the program although a Layer window is open."""
    lay, img = start(s)
    cx, cy = lay.centre()
    s.key(s.main, "ctrl+w")
    layer = s.find_window("Layer")
    lrect = s.move_window(layer, 600, 0)
    fault = window_size_fault("Layer window", lrect[2] - lrect[0], lrect[3] - lrect[1])
    s.expect(fault is None, fault)
    s.wait_mapped(layer)
    # The Layer window has the first one's layout, shifted.
    dx, dy = lrect[0] - lay.rect[0], lrect[1] - lay.rect[1]
    lcanvas = (lay.canvas[0] + dx, lay.canvas[1] + dy, lay.canvas[2] + dx, lay.canvas[3] + dy)
    s.wait_shot(lambda im: im.count(lcanvas, lambda r, g, b: not is_white(r, g, b)) == 0 and
                im.count(lcanvas, is_white) > 0, "the Layer window's empty white canvas")

    # A point clicked in the first window shows in both, each in its own view:
    # -1..1 in the first, -1.1..1.1 in the Layer window.
    click = (cx + 100, cy - 60)
    s.click(*click)
    wx, wy = lay.screen_to_world(FIRST_VIEW, *click)
    lx, ly = lay.world_to_screen(RESET_VIEW, wx, wy)
    s.wait_shot(lambda im: near(canvas_points(im, lay, lcanvas), lx + dx, ly + dy, 3) and
                near(canvas_points(im, lay), click[0], click[1], 3),
                "the clicked point in the first window at %s and in the Layer window at %s" %
                (click, (lx + dx, ly + dy)))
    # Generated points show in both.
    s.key(s.main, "ctrl+g")
    img = s.wait_shot(lambda im: len(canvas_points(im, lay, lcanvas)) > 100 and
                      im.count(lcanvas, is_red) > 50, "the generated points in the Layer window")
    img = s.settled(lcanvas)
    first = canvas_points(img, lay)
    second = canvas_points(img, lay, lcanvas)
    s.expect(abs(len(first) - len(second)) <= 10,
             "the windows show different numbers of points: %d and %d" % (len(first), len(second)), img)
    # Ctrl+N in the first window empties the Layer window too.
    s.key(s.main, "ctrl+n")
    s.wait_shot(lambda im: im.count(lcanvas, lambda r, g, b: not is_white(r, g, b)) == 0,
                "Ctrl+N in the first window to clear the Layer window")

    # Close (Ctrl+X) hides the Layer window; the program goes on.
    s.key(layer, "ctrl+x")
    s.poll(lambda: not s.windows("Layer"), "the Layer window to go away on Ctrl+X")
    s.handled(lay, "the first window to go on taking input after Ctrl+X in the Layer window")
    s.check_alive()
    s.expect(s.windows(MAIN_CAPTION) == [s.main], "closing the Layer window hid the first window")

    # Closing the first window ends the program, even with a Layer window open.
    s.key(s.main, "ctrl+w")
    layer2 = s.find_window("Layer")
    s.move_window(layer2, 600, 0)
    s.key(s.main, "ctrl+x")
    try:
        code = s.app.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        s.fail("the program did not end within %.0f s after Ctrl+X on the first window" % TIMEOUT)
    s.expect(code == 0, "the program ended with exit code %d after Ctrl+X" % code)


def check_quit(s):
    """Ctrl+Q ends the program, with a Layer window open too."""
    lay, img = start(s)
    s.key(s.main, "ctrl+w")
    layer = s.find_window("Layer")
    s.move_window(layer, 600, 0)
    s.key(s.main, "ctrl+q")
    try:
        code = s.app.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        s.fail("the program did not end within %.0f s after Ctrl+Q" % TIMEOUT)
    s.expect(code == 0, "the program ended with exit code %d after Ctrl+Q" % code)


def three_points(s, lay):
    offs = [(-60, -40), (50, 20), (20, 70)]
    add_points(s, lay, offs)
    cx, cy = lay.centre()
    return s.settled(lay.canvas), offs, cx, cy


def check_zoom_buttons(s):
    """"Scaling factor X2" doubles distances from the centre, "1/2" halves
    them; Back becomes available after a zoom."""
    lay, img0 = start(s)
    img, offs, cx, cy = three_points(s, lay)
    back_before = img.crop(lay.button_rect(BACK))
    press_button(s, lay, ZOOM_IN)
    img = wait_points_at(s, lay, [(cx + 2 * dx, cy + 2 * dy) for dx, dy in offs], 4, "after Scaling factor X2")
    back_after = img.crop(lay.button_rect(BACK))
    s.expect(back_after.data != back_before.data, "the History Back button did not change its look (enabled) "
             "after a zoom", img)
    press_button(s, lay, ZOOM_OUT)
    wait_points_at(s, lay, [(cx + dx, cy + dy) for dx, dy in offs], 4, "after X2 then 1/2")
    press_button(s, lay, ZOOM_OUT)
    wait_points_at(s, lay, [(cx + dx / 2, cy + dy / 2) for dx, dy in offs], 4, "after another 1/2")


def check_navigation(s):
    """A wheel step zooms by 1.25 about the point under the pointer; Home
    (View All) brings back points that lie far outside the view, their box
    filling the canvas but for a margin. Leaves
    window-test-navigation-<stage>.png of each stage to look at."""
    lay, img = start(s)
    cx, cy = lay.centre()
    offs = [(-100, -60), (60, 30), (30, 100)]
    add_points(s, lay, offs)
    s.settled(lay.canvas)
    px, py = cx + offs[0][0], cy + offs[0][1]
    s.move(px, py)
    time.sleep(0.2)
    s.xdo("click", 4)
    # The first point stays under the pointer, the others move away from it.
    want = [(px + (cx + dx - px) * 1.25, py + (cy + dy - py) * 1.25) for dx, dy in offs]
    im = wait_points_at(s, lay, want, 4, "a wheel step up to zoom about the pointer")
    im.crop(lay.rect).save_png(os.path.join(s.out, "window-test-navigation-wheel.png"))

    for _ in range(4):
        press_button(s, lay, ZOOM_IN)
    im = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 0, "the points out of the view after zooming in")
    im.crop(lay.rect).save_png(os.path.join(s.out, "window-test-navigation-lost.png"))
    s.key(s.main, "Home")
    s.wait_shot(lambda im: len(canvas_points(im, lay)) == 3, "Home (View All) to show the three points again")
    im = s.settled(lay.canvas)
    im.crop(lay.rect).save_png(os.path.join(s.out, "window-test-navigation-view_all.png"))
    found = canvas_points(im, lay)
    cw, ch = lay.size()
    xs, ys = [b[0] for b in found], [b[1] for b in found]
    # A square box: along the canvas's shorter side it fills 1/1.1 of it.
    span = max((max(xs) - min(xs)) / cw, (max(ys) - min(ys)) / ch)
    s.expect(0.85 < span < 0.95, "after View All the points span %.2f of the canvas, not about 0.91" % span, im)


def check_zoom_rect(s):
    """"Focus on region": a green rubber band follows the drag, and the
    dragged region then fills the view; Escape abandons a drag."""
    lay, img = start(s)
    cx, cy = lay.centre()
    # Points near two corners of the region to drag, and one outside it.
    offs = [(-50, -35), (55, 40), (150, 0)]
    add_points(s, lay, offs)
    before = s.settled(lay.canvas)
    press_button(s, lay, ZOOM_RECT)
    r = (cx - 60, cy - 50, cx + 70, cy + 50)       # 130 x 100 pixels
    s.drag(r[0], r[1], r[2], r[3], release=False)
    band = s.wait_shot(lambda im: sum(1 for x in range(r[0] + 5, r[2] - 5, 4)
                                      if im.pixel(x, r[1]) != (255, 255, 255)) > 20,
                       "the rubber band along the dragged rectangle")
    # The band is green drawn exclusive-or: white turns magenta, red yellow.
    def xor_green(p):
        return p[0], p[1] ^ 255, p[2]
    edge = [(x, y) for x in range(r[0] + 5, r[2] - 5) for y in (r[1], r[3])] + \
           [(x, y) for y in range(r[1] + 5, r[3] - 5) for x in (r[0], r[2])]
    xored = sum(1 for x, y in edge
                if any(band.pixel(x + d, y + e) == xor_green(before.pixel(x + d, y + e))
                       for d in (-1, 0, 1) for e in (-1, 0, 1)))
    s.expect(xored > 0.9 * len(edge), "the rubber band is not green drawn exclusive-or: %d of %d edge pixels" %
             (xored, len(edge)), band)
    s.xdo("mouseup", 1)
    # The region fills the view: along the axis that limits, it spans the canvas.
    w, h = lay.size()
    k = min(w / (r[2] - r[0]), h / (r[3] - r[1]))
    expected = [(cx + (dx - 5) * k, cy + dy * k) for dx, dy in offs[:2]]
    img = s.wait_shot(lambda im: all(near(canvas_points(im, lay), x, y, k + 3) for x, y in expected),
                      "the dragged region to fill the view (points at %s)" % [(round(x), round(y)) for x, y in expected])
    s.expect(len(canvas_points(img, lay)) == 2, "the point outside the region is still in view", img)
    s.expect(img.count(lay.canvas, lambda r_, g, b: (r_, g, b) in ((255, 0, 255), (255, 255, 0))) == 0,
             "the rubber band stayed on the canvas after the zoom", img)

    # Escape during a drag removes the rubber band and keeps the view.
    zoomed = s.settled(lay.canvas)
    r2 = (cx - 100, cy - 80, cx + 40, cy + 20)
    s.drag(r2[0], r2[1], r2[2], r2[3], release=False)
    s.wait_shot(lambda im: im.differing(zoomed, lay.canvas) > 100, "the second rubber band")
    s.xdo("key", "Escape")
    # Released in the press's column, which never zooms.
    s.move(r2[0], r2[3])
    s.xdo("mouseup", 1)
    s.handled(lay, "the release after Escape to be handled")
    after = s.settled(lay.canvas)
    s.expect(after.differing(zoomed, lay.canvas) == 0,
             "after Escape the canvas is not as before the drag (band left, or the view changed)", after)


def check_pan(s):
    """"Pan tool": the points follow the drag."""
    lay, img = start(s)
    img, offs, cx, cy = three_points(s, lay)
    press_button(s, lay, PAN)
    s.drag(cx - 100, cy + 50, cx - 40, cy + 20)
    wait_points_at(s, lay, [(cx + dx + 60, cy + dy - 30) for dx, dy in offs], 3, "after panning by (60, -30)")


def check_focus(s):
    """"Focus on point": the clicked point moves to the centre; clicks with
    the tool on add no points."""
    lay, img = start(s)
    img, offs, cx, cy = three_points(s, lay)
    press_button(s, lay, FOCUS)
    tx, ty = cx + offs[1][0], cy + offs[1][1]
    s.click(tx, ty)
    wait_points_at(s, lay, [(cx + dx - offs[1][0], cy + dy - offs[1][1]) for dx, dy in offs], 3,
                   "after focusing on the point at (%d, %d)" % (tx, ty))


def check_history(s):
    """"History Back" returns to the earlier view, "History Forward" goes
    to the later one again."""
    lay, img = start(s)
    img, offs, cx, cy = three_points(s, lay)
    original = [(cx + dx, cy + dy) for dx, dy in offs]
    press_button(s, lay, ZOOM_IN)
    zoomed = [(cx + 2 * dx, cy + 2 * dy) for dx, dy in offs]
    wait_points_at(s, lay, zoomed, 4, "after Scaling factor X2")
    press_button(s, lay, PAN)
    s.drag(cx, cy, cx + 40, cy + 40)
    panned = [(x + 40, y + 40) for x, y in zoomed]
    wait_points_at(s, lay, panned, 4, "after panning by (40, 40)")
    press_button(s, lay, PAN)           # the pan tool off again
    press_button(s, lay, BACK)
    wait_points_at(s, lay, zoomed, 4, "after one History Back (the zoomed view)")
    press_button(s, lay, BACK)
    wait_points_at(s, lay, original, 4, "after two History Back (the first view)")
    press_button(s, lay, FORWARD)
    wait_points_at(s, lay, zoomed, 4, "after History Forward (the zoomed view)")


def check_status_bar(s):
    """The status bar shows the pointer's coordinates while it moves over the
    canvas and keeps the last ones when it leaves; "Mouse Coordinates"
    switches that off and on."""
    lay, img = start(s)
    cx, cy = lay.centre()
    s.move(cx - 100, cy - 80)
    s.move(cx - 90, cy - 70)
    first = s.wait_shot(lambda im: im.count(lay.status, is_dark) > 30, "text in the status bar")
    s.move(cx + 130, cy + 90)
    second = s.wait_shot(lambda im: im.count(lay.status, is_dark) > 30 and
                         im.differing(first, lay.status) > 20, "the status bar text to change as the pointer moves")
    # Leaving the canvas keeps the last coordinates.
    s.move(lay.rect[2] + 50, lay.rect[3] + 50)
    left = s.settled(lay.status, "the status bar to settle after the pointer left")
    s.expect(left.differing(second, lay.status) == 0,
             "the coordinates changed or went as the pointer left the canvas", left)
    press_button(s, lay, COORDS)
    s.wait_shot(lambda im: im.count(lay.status, is_dark) == 0, "\"Mouse Coordinates\" off to clear the status bar")
    s.move(cx - 50, cy + 30)
    s.move(cx - 40, cy + 40)
    # The read-out cannot tell when the moves were handled: a click that
    # adds a point, handled after them, can (the pointer is there already).
    s.xdo("click", 1)
    off = s.wait_shot(lambda im: near(canvas_points(im, lay), cx - 40, cy + 40, 3),
                      "the point clicked after the moves with \"Mouse Coordinates\" off")
    s.expect(off.count(lay.status, is_dark) == 0, "coordinates shown although \"Mouse Coordinates\" is off", off)
    press_button(s, lay, COORDS)
    s.move(cx + 10, cy + 10)
    s.move(cx + 20, cy + 20)
    s.wait_shot(lambda im: im.count(lay.status, is_dark) > 30, "coordinates again after \"Mouse Coordinates\" on")


def check_status_bar_whole(s):
    """At the default width, a long read-out of the pointer's coordinates (15
    and more digits, far from the origin) is drawn whole beside the fit's
    summary: the same pixels as when the summary is short."""
    folder = tempfile.mkdtemp(prefix="window-test-status-")
    try:
        path = os.path.join(folder, "far.csv")
        with open(path, "w") as f:
            # Nearly on a line: a long summary too (an error of a few
            # thousandths of a degree, a quality just under 1).
            f.write("x,y\n1.23456789e20,-9.87654321e19\n1.23456790e20,-9.87654309e19\n"
                    "1.23456791e20,-9.87654297e19\n1.23456792e20,-9.87654284e19\n")
        lay, img = start(s)
        wx0, wy0, wx1, wy1 = lay.rect
        row = (wx0, lay.canvas[3] + 1, wx1, wy1)
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", path)
        s.wait_shot(lambda im: len(canvas_points(im, lay)) >= 3, "the file's points")
        cx, cy = lay.centre()
        s.move(cx + 37, cy + 61)
        s.move(cx + 38, cy + 62)
        s.wait_shot(lambda im: im.count((wx0, row[1], wx0 + 60, wy1), is_dark) > 20, "the coordinates in the status bar")
        long_summary = s.settled(row, "the status bar to settle")
        # Undo the opening: the same view and pointer, the same read-out, and
        # the summary short ("n = 0: no line").
        s.key(s.main, "ctrl+z")
        s.wait_shot(lambda im: len(canvas_points(im, lay)) == 0, "the points to go with Ctrl+Z")
        short_summary = s.settled(row, "the status bar to settle after Ctrl+Z")
        groups = column_groups(short_summary, row, is_dark, gap=40, min_width=2)
        s.expect(len(groups) == 2, "expected the read-out and the summary in the status bar, found %d groups of "
                 "text at %s" % (len(groups), groups), short_summary)
        readout = (row[0], row[1], groups[0][1] + 2, row[3])
        s.expect(groups[0][1] - groups[0][0] > (wx1 - wx0) // 3, "the read-out is only %d px wide" %
                 (groups[0][1] - groups[0][0]), short_summary)
        changed = long_summary.differing(short_summary, readout)
        s.expect(changed == 0, "beside the long summary %d pixels of the read-out differ: it is cut" % changed,
                 long_summary)
        s.expect(long_summary.count((readout[2] + 4, row[1], wx1, wy1), is_dark) > 20,
                 "no summary beside the read-out", long_summary)
        long_summary.crop(lay.rect).save_png(os.path.join(s.out, "window-status-bar-whole.png"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check_help(s):
    """F1 opens "Demo HowTo" with text; a link changes the page, Backward
    returns; its Ctrl+Q closes only it."""
    lay, img = start(s)
    s.key(s.main, "F1")
    help_win = s.find_window("Demo HowTo")
    rect = s.move_window(help_win, 600, 0)
    s.expect((rect[2] - rect[0], rect[3] - rect[1]) == (400, 400),
             "the help window is %dx%d, not 400x400" % (rect[2] - rect[0], rect[3] - rect[1]))
    # The browser: the large white area of the help window.
    page = s.wait_shot(lambda im: find_white_area(im, rect) is not None, "the help window's page")
    time.sleep(0.5)
    page = s.settled(find_white_area(page, rect), "the help page to settle")
    area = find_white_area(page, rect)
    text = page.count(area, is_dark)
    s.expect(text > 200, "the help page shows little or no text (%d dark pixels)" % text, page)
    # Links are blue-ish, underlined text: click the first one.
    links = blobs(page.pixels(area, lambda r, g, b: b > 150 and b - r > 60 and b - g > 30), reach=4)
    links = [l for l in links if l[2] > 20]
    s.expect(links, "no link on the help page", page)
    lx, ly = min(links, key=lambda l: (round(l[1]), l[0]))[:2]
    # Pages are compared by their top part: the status bar that shows a
    # link's target takes room at the bottom.
    top = (area[0], area[1], area[2], min(area[3], area[1] + 200))
    s.click(lx, ly)
    s.move(rect[2] + 40, rect[3] + 40)
    s.wait_shot(lambda im: im.differing(page, top) > 500, "a new page after clicking the link")
    s.settled(top, "the new page to settle")
    s.key(help_win, "ctrl+Left")
    s.wait_shot(lambda im: im.differing(page, top) == 0, "Backward (Ctrl+Left) to show the first page again")
    # Ctrl+Q closes the help window only.
    s.key(help_win, "ctrl+q")
    s.poll(lambda: not s.windows("Demo HowTo"), "Ctrl+Q to close the help window")
    time.sleep(0.5)
    s.check_alive()
    s.expect(s.windows(MAIN_CAPTION) == [s.main], "Ctrl+Q in the help window closed the main window")
    s.key(s.main, "ctrl+g")
    s.wait_shot(lambda im: len(canvas_points(im, lay)) > 100, "the main window to go on working")


def vm_rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def make_refused_inputs(folder):
    """What the help window must refuse to show, made in folder: (label, path)."""
    os.mkfifo(os.path.join(folder, "fifo.html"))
    os.mkdir(os.path.join(folder, "folder.html"))
    with open(os.path.join(folder, "binary.html"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + bytes(range(256)) * 64)
    # Tables nested 30 deep: the layout would take hours.
    with open(os.path.join(folder, "nested.html"), "w") as f:
        f.write("<table><tr><td>" * 30 + "core" + "</td></tr></table>" * 30)
    with open(os.path.join(folder, "table.html"), "w") as f:
        f.write("<table>" + ("<tr>" + "<td>1</td>" * 300 + "</tr>") * 300 + "</table>")
    with open(os.path.join(folder, "word.html"), "w") as f:
        f.write("<p>" + "w" * (1 << 20) + "</p>")
    return [("/dev/zero", "/dev/zero"), ("/dev/urandom", "/dev/urandom"),
            ("a FIFO", os.path.join(folder, "fifo.html")), ("a folder", os.path.join(folder, "folder.html")),
            ("a binary file", os.path.join(folder, "binary.html")),
            ("tables nested 30 deep", os.path.join(folder, "nested.html")),
            ("a table of 300 by 300", os.path.join(folder, "table.html")),
            ("a word of a million letters", os.path.join(folder, "word.html")),
            ("a missing file", os.path.join(folder, "missing.html"))]


def find_path_box(img, rect, area):
    """The middle and the left edge of the help window's path box: the long
    white field in the toolbar above the page."""
    x0, _, x1, _ = rect
    for y in range(area[1] - 3, rect[1], -1):
        row = [is_white(*img.pixel(x, y)) for x in range(x0, x1)]
        long_runs = [(a, b) for a, b in runs(row) if b - a > 150]
        if long_runs:
            a, b = long_runs[0]
            # The field's middle row: go up while the run goes on.
            top = y
            while top > rect[1] and is_white(*img.pixel(x0 + (a + b) // 2, top - 1)):
                top -= 1
            return x0 + (a + b) // 2, (top + y) // 2, x0 + a
    return None


def is_message(img, area):
    """A one-line message at the top of an otherwise empty page."""
    x0, y0, x1, y1 = area
    head = img.count((x0, y0, x1, min(y1, y0 + 40)), is_dark)
    rest = img.count((x0, min(y1, y0 + 40), x1, y1), is_dark)
    return head > 40 and rest == 0


def check_help_refuse(s):
    """Typed into the help window's path box, /dev/zero, /dev/urandom, a FIFO,
    a folder, a binary file, deeply nested tables, a vast table, a vast word
    and a missing file each show a one-line message in the page at once; the
    program's memory stays flat and it goes on working. A page that embeds
    them as images shows, and each of its links to them shows the message."""
    lay, img = start(s)
    s.key(s.main, "F1")
    help_win = s.find_window("Demo HowTo")
    rect = s.move_window(help_win, 600, 0)
    page = s.wait_shot(lambda im: find_white_area(im, rect) is not None, "the help window's page")
    time.sleep(0.5)
    page = s.settled(find_white_area(page, rect), "the help page to settle")
    area = find_white_area(page, rect)
    box = find_path_box(page, rect, area)
    s.expect(box, "no path box above the help page", page)
    # The Backward button: the first icon left of the path box.
    icons = column_groups(page, (rect[0], box[1] - 8, box[2] - 12, box[1] + 8), is_ink, gap=3, min_width=8)
    s.expect(len(icons) >= 3, "expected Backward, Forward and Home left of the path box", page)
    backward = ((icons[0][0] + icons[0][1]) // 2, box[1])
    # The status bar, which shows a link's target, is left out of the page.
    area = (area[0], area[1], area[2], area[3] - 30)
    folder = tempfile.mkdtemp(prefix="help-refuse-")
    try:
        inputs = make_refused_inputs(folder)
        # AddressSanitizer keeps freed memory in quarantine, up to 256 MB;
        # either bound is far below the gigabyte a second of the faults
        # guarded against.
        growth_kb = (400 if "ASAN_OPTIONS" in os.environ else 50) * 1024
        rss_before = vm_rss_kb(s.app.pid)
        shown = page

        def open_typed(path, what, pred):
            s.click(box[0], box[1])
            s.xdo("key", "ctrl+a")
            s.xdo("type", "--delay", "5", path)
            s.xdo("key", "Return")
            s.move(rect[2] + 40, rect[3] + 40)
            # Ten seconds is ages for a one-line page; the faults this
            # guards against freeze the program for good or for minutes.
            return s.wait_shot(lambda im: pred(im) and im.differing(shown, area) > 0, what, timeout=10)

        for label, path in inputs:
            shown = open_typed(path, "a message for %s (%s) in the page" % (label, path),
                               lambda im: is_message(im, area))
        rss_after = vm_rss_kb(s.app.pid)
        s.expect(rss_after - rss_before < growth_kb,
                 "memory grew from %d kB to %d kB" % (rss_before, rss_after), shown)
        # Backward shows the message before the last one.
        last = shown
        s.click(*backward)
        s.wait_shot(lambda im: is_message(im, area) and im.differing(last, area) > 0,
                    "Backward to show the message before the last", timeout=10)

        # A page that embeds every one of them as an image, and links to each.
        lines = ["<p>Images: " + " ".join('<img src="%s">' % p for _, p in inputs) + "</p>"]
        lines += ['<p><a href="%s">%s</a></p>' % (p, label) for label, p in inputs]
        links_page = os.path.join(folder, "links.html")
        with open(links_page, "w") as f:
            f.write("<html><body>%s</body></html>" % "".join(lines))
        shown = open_typed(links_page, "the page of links and images",
                           lambda im: im.count(area, lambda r, g, b: not is_white(r, g, b)) > 300)
        linked = s.settled(area, "the page of links to settle")
        links = blobs(linked.pixels(area, lambda r, g, b: b > 150 and b - r > 60 and b - g > 30), reach=4)
        links = sorted([l for l in links if l[2] > 20], key=lambda l: l[1])
        rows = []
        for l in links:
            if not rows or l[1] - rows[-1][1] > 8:
                rows.append(l)
        s.expect(len(rows) == len(inputs), "expected %d lines of links, found %d" % (len(inputs), len(rows)), linked)
        for lx, ly in [(r[0], r[1]) for r in rows]:
            s.click(lx, ly)
            s.move(rect[2] + 40, rect[3] + 40)
            s.wait_shot(lambda im: is_message(im, area), "a message after the link at %d,%d" % (lx, ly), timeout=10)
            s.click(*backward)
            s.move(rect[2] + 40, rect[3] + 40)
            # The link followed keeps a dotted focus frame.
            s.wait_shot(lambda im: im.differing(linked, area) < 300, "Backward to the page of links", timeout=10)
        s.expect(vm_rss_kb(s.app.pid) - rss_before < growth_kb, "memory grew while following the links")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    # The main window goes on working.
    s.key(s.main, "ctrl+g")
    s.wait_shot(lambda im: len(canvas_points(im, lay)) > 100, "the main window to go on working")


def window_icon_sizes(s, wid):
    out = s.x("xprop", "-id", str(wid), "_NET_WM_ICON", check=False)
    return [(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out)]


def check_icons(s):
    """Every window has an icon: the first window its own small one, the
    help window and a Layer window the program's icon."""
    start(s)
    s.expect(window_icon_sizes(s, s.main) == [(16, 16)],
             "the first window's icon is %s, not its own 16x16 one" % window_icon_sizes(s, s.main))
    s.key(s.main, "F1")
    help_win = s.find_window("Demo HowTo")
    s.key(s.main, "ctrl+w")
    layer = s.find_window("Layer")
    for what, wid in (("help window", help_win), ("Layer window", layer)):
        sizes = s.poll(lambda: window_icon_sizes(s, wid), "an icon on the %s" % what)
        s.expect((48, 48) in sizes, "the %s's icon comes at %s, not at 48x48" % (what, sizes))


def check_settings_geometry(s):
    """The first window comes back where it was and as large as it was;
    --reset-settings starts with the first run's size again."""
    start(s)
    s.xdo("windowsize", s.main, 640, 520)
    s.poll(lambda: (lambda r: (r[2] - r[0], r[3] - r[1]))(s.window_info(s.main)[0]) == (640, 520),
           "the main window resized to 640x520")
    moved = s.move_window(s.main, 230, 170)
    # No wait: the X server sends the program the move before the Ctrl+Q
    # that follows it, and the program takes them in that order.
    s.quit_app()
    s.expect(os.path.isfile(s.settings_file), "no settings file at %s after the program ended" % s.settings_file)
    s.start_app()
    s.expect(s.main_rect == moved, "the window came back at %s, not at %s where it was" % (s.main_rect, moved))
    s.quit_app()
    s.start_app(["--reset-settings"])
    w, h = s.main_rect[2] - s.main_rect[0], s.main_rect[3] - s.main_rect[1]
    fault = window_size_fault("window after --reset-settings", w, h)
    s.expect(fault is None, fault)


def check_settings_restarts(s):
    """F2 then Ctrl+Q, four times over: every start comes back as wide as the
    first, with the panel closed and all the toolbar buttons in view."""
    def size(rect):
        return rect[2] - rect[0], rect[3] - rect[1]

    start(s)
    first = size(s.main_rect)
    for run in range(4):
        before = s.window_info(s.main)[0]
        s.key(s.main, "F2")
        s.poll(lambda: size(s.window_info(s.main)[0])[0] > size(before)[0] + 50,
               "the window to grow by the panel's width (run %d)" % (run + 1))
        s.quit_app()
        s.start_app()
        img = s.wait_shot(lambda i: find_white_area(i, s.main_rect) is not None, "the white canvas")
        s.expect(size(s.main_rect) == first, "start %d after F2 and Ctrl+Q: the window is %dx%d, the first was %dx%d" %
                 ((run + 2,) + size(s.main_rect) + first), img)
    img = s.settled(s.main_rect, "the main window to settle")
    lay = Layout(s, s.main, img)
    s.expect(len(lay.buttons) == BUTTON_COUNT, "after the restarts %d of the %d toolbar buttons are in view" %
             (len(lay.buttons), BUTTON_COUNT), img)


def check_settings_broken(s):
    """A settings file of random bytes, an oversized one, a folder or a FIFO
    in its place: the program starts as on a first run and ends cleanly."""
    s.start_x()
    folder = os.path.dirname(s.settings_file)
    rng = __import__("random").Random(15)
    cases = [
        ("random bytes", lambda p: open(p, "wb").write(bytes(rng.randrange(256) for _ in range(4000)))),
        ("a cut-off geometry", lambda p: open(p, "w").write(
            "[first_window]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3\\0\\0\\xff)\n")),
        ("an oversized file", lambda p: open(p, "w").write("[first_window]\n" + "x" * (1 << 20))),
        ("a folder", os.mkdir),
        ("a FIFO", os.mkfifo),
    ]
    for what, make in cases:
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        make(s.settings_file)
        s.start_app()
        w, h = s.main_rect[2] - s.main_rect[0], s.main_rect[3] - s.main_rect[1]
        fault = window_size_fault("window with %s as settings" % what, w, h)
        s.expect(fault is None, fault)
        s.quit_app()


def generate_and_settle(s, lay):
    s.key(s.main, "ctrl+g")
    s.wait_shot(lambda im: len(canvas_points(im, lay)) > 100 and im.count(lay.canvas, is_red) > 50,
                "generated points and their line")
    s.move(lay.rect[2] + 100, lay.rect[3] + 100)
    return s.settled(s.window_info(s.main)[0])


def check_fit_panel(s):
    """F2 opens the fit panel beside the canvas with the numbers of 200
    generated points: the window grows, the canvas keeps its size; F2 again
    closes it. Leaves window-fit-panel.png."""
    lay, img = start(s)
    img = generate_and_settle(s, lay)
    s.expect(img.count(lay.summary, is_dark) > 60, "no fit summary in the status bar after generating", img)
    before = s.window_info(s.main)[0]
    s.key(s.main, "F2")
    s.poll(lambda: s.window_info(s.main)[0][2] - s.window_info(s.main)[0][0] > before[2] - before[0] + 50,
           "the window to grow by the panel's width")
    s.move(lay.rect[2] + 400, lay.rect[3] + 100)
    rect = s.window_info(s.main)[0]
    opened = s.settled(rect, "the window with the panel to settle")
    # The same canvas in the same place shows the very same picture.
    s.expect(rect[3] - rect[1] == before[3] - before[1], "the window's height changed from %d to %d" %
             (before[3] - before[1], rect[3] - rect[1]), opened)
    changed = opened.differing(img, lay.canvas)
    s.expect(changed == 0, "opening the panel changed %d pixels of the canvas" % changed, opened)
    panel = (lay.canvas[2] + 4, rect[1] + 30, rect[2], lay.canvas[3])
    s.expect(opened.count(panel, is_dark) > 400, "the panel beside the canvas shows little or no text", opened)
    opened.crop(rect).save_png(os.path.join(s.out, "window-fit-panel.png"))
    s.key(s.main, "F2")
    s.poll(lambda: s.window_info(s.main)[0][2] - s.window_info(s.main)[0][0] == before[2] - before[0],
           "the window to take back its width when the panel closes")


# Each overlay: its View menu mnemonic and its colour.
OVERLAYS = [
    ("residuals", "r", lambda r, g, b: abs(r - 150) <= 12 and abs(g - 150) <= 12 and abs(b - 150) <= 12),
    ("ordinary", "o", lambda r, g, b: r <= 20 and abs(g - 150) <= 15 and b <= 20),
    ("ellipse", "e", lambda r, g, b: abs(r - 240) <= 15 and abs(g - 130) <= 15 and b <= 20),
    ("axes", "a", lambda r, g, b: abs(r - 60) <= 12 and abs(g - 60) <= 12 and abs(b - 60) <= 12),
]


def check_overlays(s):
    """Each overlay of the View menu, alone, on 200 generated points: drawn in
    its colour when on, gone when off. Leaves window-overlay-NAME.png."""
    lay, img = start(s)
    plain = generate_and_settle(s, lay)
    for name, key, colour in OVERLAYS:
        s.expect(plain.count(lay.canvas, colour) < 20, "%s's colour on the canvas before it is on" % name, plain)
        s.key(s.main, "alt+v", key)
        shown = s.wait_shot(lambda im: im.count(lay.canvas, colour) > 150, "the %s overlay to show" % name)
        shown = s.settled(lay.canvas, "the %s overlay to settle" % name)
        shown.crop(s.window_info(s.main)[0]).save_png(os.path.join(s.out, "window-overlay-%s.png" % name))
        s.expect(len(canvas_points(shown, lay)) > 100, "the points are hidden under the %s overlay" % name, shown)
        s.key(s.main, "alt+v", key)
        s.wait_shot(lambda im: im.count(lay.canvas, colour) < 20, "the %s overlay to go" % name)


def points_file_text(points):
    """The text the program's writer gives for points whose numbers are
    short binary fractions: their shortest forms are plain decimals."""
    def num(v):
        return str(int(v)) if v == int(v) else repr(v)
    return "x,y\n" + "".join("%s,%s\n" % (num(x), num(y)) for x, y in points)


def line_points():
    """Forty points along y = x / 2 + 20 for x from 100, a quarter off."""
    return [(100.0 + i, 70.0 + 0.5 * i + (0.25, -0.25, 0.0)[i % 3]) for i in range(40)]


def file_dialog(s, caption, path):
    """Types path into the file dialog captioned caption and accepts it."""
    wid = s.find_window(caption)
    rect = s.wait_mapped(wid)
    s.settled(rect, "the \"%s\" dialog to settle" % caption)
    s.focus(wid)
    s.xdo("type", "--delay", "5", path)
    # The name field's completion list, when it is up, takes the first
    # Return for itself; the next one accepts the dialog. On a loaded machine
    # the typed name can also be lost while the dialog is still taking the
    # focus: every second try types it again over whatever the field holds.
    deadline = time.time() + TIMEOUT
    tries = 0
    while wid in s.windows(caption):
        if time.time() > deadline:
            s.fail("the \"%s\" dialog did not close on Return" % caption, s.shot())
        if tries and tries % 2 == 0:
            s.focus(wid)
            s.xdo("key", "ctrl+a")
            s.xdo("type", "--delay", "5", path)
        s.xdo("key", "Return")
        tries += 1
        wait = time.time() + 3
        while time.time() < wait and wid in s.windows(caption):
            time.sleep(POLL)


def check_open_save(s):
    """Ctrl+O of a CSV (semicolons, decimal commas, CRLF, a byte-order mark)
    shows its points and their line with the view fitted to them; Ctrl+S
    writes it back in its own form (byte-order mark, header, semicolons,
    decimal commas, CRLF), each number in its shortest form, byte for
    byte."""
    folder = tempfile.mkdtemp(prefix="window-test-points-")
    try:
        path = os.path.join(folder, "points.csv")
        points = line_points()
        with open(path, "wb") as f:
            f.write(b"\xef\xbb\xbfX;Y\r\n" + "".join(
                ("%s;%s\r\n" % (x, y)).replace(".", ",") for x, y in points).encode())
        lay, img = start(s)
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", path)

        def shown(im):
            return len(canvas_points(im, lay)) > 25 and im.count(lay.canvas, is_red) > 100
        img = s.wait_shot(shown, "the file's points and their line")
        img = s.settled(lay.canvas)
        blue = img.pixels(lay.canvas, is_blue)
        cx0, cy0, cx1, cy1 = lay.canvas
        xs = [p[0] for p in blue]
        # The x extent (39) is twice the y extent: it fills the width, with
        # a small margin on each side.
        s.expect(max(xs) - min(xs) > 0.8 * (cx1 - cx0),
                 "the points span only %d of %d pixels: the view is not fitted to them" % (max(xs) - min(xs), cx1 - cx0),
                 img)
        s.expect(min(xs) - cx0 > 2 and cx1 - max(xs) > 2, "the points touch the canvas's edge", img)
        title = s.xdo("getwindowname", s.main).strip()
        s.expect(title == "points.csv - " + MAIN_CAPTION, "the title is \"%s\"" % title, img)

        s.key(s.main, "ctrl+s")
        own_form = points_file_text(points).replace(",", ";").replace(".", ",").replace("x;y", "X;Y")
        expected = b"\xef\xbb\xbf" + own_form.replace("\n", "\r\n").encode()
        s.poll(lambda: open(path, "rb").read() == expected, "Ctrl+S to write the points in the file's own form")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def picture_colours(img):
    return img.count((0, 0, img.width, img.height), is_blue), img.count((0, 0, img.width, img.height), is_red)


PICTURE_TOOL = None    # --picture-tool


def check_export(s):
    """Export Picture writes a PNG, an SVG and a PDF that show the points and
    their line; with the axes on, the PDF's labels are the screen's."""
    folder = tempfile.mkdtemp(prefix="window-test-export-")
    try:
        lay, img = start(s)
        s.key(s.main, "ctrl+g")
        s.wait_shot(lambda im: len(canvas_points(im, lay)) > 100 and im.count(lay.canvas, is_red) > 50,
                    "generated points and their line")
        for name in ("picture.png", "picture.svg", "picture.pdf"):
            path = os.path.join(folder, name)
            s.key(s.main, "alt+f")
            s.xdo("key", "--delay", "50", "e")     # &Export Picture...
            file_dialog(s, "Export Picture", path)
            s.poll(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "%s to be written" % name)
            if name.endswith(".pdf"):
                tool = ["pdftoppm", "-r", "60", "-singlefile", path]
            elif PICTURE_TOOL:
                tool = [PICTURE_TOOL, path]
            else:
                raise CheckFailed("--picture-tool is needed to read %s" % name)
            r = subprocess.run(tool, capture_output=True, timeout=60)
            if r.returncode != 0:
                raise CheckFailed("%s could not read %s: %s" % (tool[0], name, r.stderr.decode(errors="replace").strip()))
            raw = r.stdout
            picture = Image.from_ppm(raw)
            if os.environ.get("WINDOW_TEST_KEEP"):
                picture.save_png(os.path.join(s.out, "window-test-export-%s.png" % name.replace(".", "-")))
            blue, red = picture_colours(picture)
            s.expect(blue > 300 and red > 100, "%s shows %d blue and %d red pixels" % (name, blue, red))
            if name.endswith(".png"):
                s.expect((picture.width, picture.height) == lay.size(),
                         "the PNG is %dx%d, the canvas %dx%d" % ((picture.width, picture.height) + lay.size()))

        # With the axes on, the PDF's labels are those of the screen's ticks,
        # 0.5 apart at this view, at the size of the screen's text in points
        # (about 11 pt high), not glyphs that cover the plot.
        s.key(s.main, "alt+v", "a")
        s.wait_shot(lambda im: im.count(lay.canvas, AXES_GREY) > 150, "the axes to show")
        path = os.path.join(folder, "axes.pdf")
        s.key(s.main, "alt+f")
        s.xdo("key", "--delay", "50", "e")     # &Export Picture...
        file_dialog(s, "Export Picture", path)
        s.poll(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "axes.pdf to be written")
        words = pdf_words(path)
        labels = sorted(text for text, high in words)
        s.expect({"-1.0", "-0.5", "0.5", "1.0"} <= set(labels) and "0.2" not in labels and "0.25" not in labels,
                 "the PDF's labels are the screen's ticks: %s" % " ".join(labels))
        for text, high in words:
            s.expect(6 < high < 14, "the label %s is %.1f pt high on the page" % (text, high))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


AXES_GREY = OVERLAYS[3][2]


def pdf_words(path):
    """The words of a PDF's text, each with its box's height in points."""
    html = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, timeout=60,
                          check=True).stdout.decode()
    return [(m.group(3), float(m.group(2)) - float(m.group(1)))
            for m in re.finditer(r'<word xMin="[-0-9.]+" yMin="([-0-9.]+)" xMax="[-0-9.]+" yMax="([-0-9.]+)">([^<]*)</word>',
                                 html)]


def check_title_mark(s):
    """Every window's title marks unsaved points, untitled ones too: a click
    puts "*" after the first window's and the Layer window's caption, Ctrl+Z
    back to the empty start takes it away, Ctrl+Shift+Z brings it back and
    Ctrl+N clears it."""
    lay, img = start(s)
    s.key(s.main, "ctrl+w")
    layer = s.find_window("Layer")
    s.move_window(layer, 600, 0)
    s.wait_mapped(layer)

    def expect_titles(marked, what, img=None):
        want = [MAIN_CAPTION + "*" if marked else MAIN_CAPTION, "Layer*" if marked else "Layer"]
        deadline = time.time() + TIMEOUT
        while True:
            seen = [s.xdo("getwindowname", w).strip() for w in (s.main, layer)]
            if seen == want:
                return
            if time.time() > deadline:
                s.fail("%s: the titles are %s, not %s" % (what, seen, want), img)
            time.sleep(POLL)

    expect_titles(False, "at the start", img)
    img = add_points(s, lay, [(60, -40)])
    expect_titles(True, "after a click", img)
    s.key(s.main, "ctrl+z")
    img = s.wait_shot(lambda im: not canvas_points(im, lay), "Ctrl+Z to take the point away")
    expect_titles(False, "after Ctrl+Z", img)
    s.key(s.main, "ctrl+shift+z")
    img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 1, "Ctrl+Shift+Z to bring the point back")
    expect_titles(True, "after Ctrl+Shift+Z", img)
    s.key(s.main, "ctrl+n")
    img = s.wait_shot(lambda im: not canvas_points(im, lay), "Ctrl+N to empty the canvas")
    expect_titles(False, "after Ctrl+N", img)


def far_points():
    """The corners of a box around (100, 100), far outside the start view;
    their line, y = 100, passes none of them."""
    return [(96.0, 98.0), (104.0, 98.0), (96.0, 102.0), (104.0, 102.0)]


def start_with_files(s, files, caption):
    """Starts the program with these files, its main window captioned
    caption. The layout is found on a first start without files, whose empty
    canvas is all white; the program starts again as large, and is moved to
    the same place."""
    lay, img = start(s)
    s.quit_app()
    s.start_app(files, caption)
    rect = s.move_window(s.main, lay.rect[0], lay.rect[1])
    s.expect(rect == lay.rect, "started again with %s, the window is at %s, not at %s as before" %
             (files, rect, lay.rect))
    return lay


def check_paste_view(s):
    """Paste Points shows every point, as Open does, in one step of the view
    history: a file's points around (100, 100) copied (Ctrl+C), New (Ctrl+N)
    and View All (Home) back to the start view that holds none of them;
    Ctrl+V shows all four, one History Back gives the view without them
    again and History Forward the pasted points once more."""
    folder = tempfile.mkdtemp(prefix="window-test-points-")
    try:
        path = os.path.join(folder, "far.csv")
        with open(path, "w") as f:
            f.write(points_file_text(far_points()))
        lay = start_with_files(s, [path], "far.csv - " + MAIN_CAPTION)
        n = len(far_points())
        s.wait_shot(lambda im: len(canvas_points(im, lay)) == n, "the file's %d points" % n)
        s.key(s.main, "ctrl+c")
        s.key(s.main, "ctrl+n")
        s.wait_shot(lambda im: not canvas_points(im, lay), "Ctrl+N to empty the canvas")
        # The program takes keys in the order sent: Ctrl+V comes after Home.
        s.key(s.main, "Home")
        s.key(s.main, "ctrl+v")
        img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == n,
                          "Ctrl+V to paste the %d points and show them all" % n)
        img = s.settled(lay.canvas)
        img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-paste_view-pasted.png"))
        found = canvas_points(img, lay)
        cw, ch = lay.size()
        xs, ys = [b[0] for b in found], [b[1] for b in found]
        # The view is fitted to them: their box fills most of the canvas.
        span = max((max(xs) - min(xs)) / cw, (max(ys) - min(ys)) / ch)
        s.expect(span > 0.8, "after Ctrl+V the points span only %.2f of the canvas: the view is not fitted to them"
                 % span, img)
        press_button(s, lay, BACK)
        img = s.wait_shot(lambda im: not canvas_points(im, lay),
                          "one History Back to the view without the pasted points")
        img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-paste_view-back.png"))
        press_button(s, lay, FORWARD)
        s.wait_shot(lambda im: len(canvas_points(im, lay)) == n, "History Forward to the pasted points again")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check_dialog_folder(s):
    """The file dialogs start in the folder of the document: started as
    `pca_demo data/a.csv` in another folder, Ctrl+O with only the bare name
    b.csv (in data/, not in the working folder) opens data/b.csv, and Save
    Points As (Ctrl+Shift+S) with the bare name c.csv writes data/c.csv."""
    root = tempfile.mkdtemp(prefix="window-test-folders-")
    try:
        data = os.path.join(root, "data")
        os.mkdir(data)
        with open(os.path.join(data, "a.csv"), "w") as f:
            f.write(points_file_text(line_points()))
        b_points = [(10.0, 10.0), (30.0, 10.0), (10.0, 20.0), (30.0, 20.0)]    # their line, y = 15, passes none
        with open(os.path.join(data, "b.csv"), "w") as f:
            f.write(points_file_text(b_points))
        s.cwd = root
        lay = start_with_files(s, [os.path.join("data", "a.csv")], "a.csv - " + MAIN_CAPTION)
        s.wait_shot(lambda im: len(canvas_points(im, lay)) > 25, "the points of data/a.csv")
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", "b.csv")
        n = len(b_points)
        img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == n,
                          "the %d points of data/b.csv, opened by its bare name" % n)
        img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-dialog_folder-opened.png"))
        title = s.xdo("getwindowname", s.main).strip()
        s.expect(title == "b.csv - " + MAIN_CAPTION, "the title is \"%s\"" % title, img)

        s.key(s.main, "ctrl+shift+s")
        file_dialog(s, "Save Points As", "c.csv")
        saved = os.path.join(data, "c.csv")
        expected = points_file_text(b_points).encode()
        s.poll(lambda: os.path.exists(saved) and open(saved, "rb").read() == expected,
               "Save Points As with the bare name c.csv to write data/c.csv")
        s.expect(not os.path.exists(os.path.join(root, "c.csv")), "c.csv was also written to the working folder")
    finally:
        shutil.rmtree(root, ignore_errors=True)


CHECKS = {
    "startup": check_startup,
    "generate": check_generate,
    "clicks": check_clicks,
    "scale_2": check_scale_2,
    "edit_points": check_edit_points,
    "layer_window": check_layer_window,
    "quit": check_quit,
    "zoom_buttons": check_zoom_buttons,
    "navigation": check_navigation,
    "zoom_rect": check_zoom_rect,
    "pan": check_pan,
    "focus": check_focus,
    "history": check_history,
    "status_bar": check_status_bar,
    "status_bar_whole": check_status_bar_whole,
    "help": check_help,
    "help_refuse": check_help_refuse,
    "icons": check_icons,
    "settings_geometry": check_settings_geometry,
    "settings_broken": check_settings_broken,
    "settings_restarts": check_settings_restarts,
    "fit_panel": check_fit_panel,
    "overlays": check_overlays,
    "open_save": check_open_save,
    "export": check_export,
    "title_mark": check_title_mark,
    "paste_view": check_paste_view,
    "dialog_folder": check_dialog_folder,
}


def take_screenshot(s, path):
    """Starts the program, generates points and saves the main window; then
    opens the fit panel and saves the window again, as PATH-fit-panel.png."""
    lay, img = start(s)
    s.key(s.main, "ctrl+g")
    s.wait_shot(lambda im: len(canvas_points(im, lay)) > 100 and im.count(lay.canvas, is_red) > 50,
                "generated points and their line")
    s.move(lay.rect[2] + 100, lay.rect[3] + 100)
    img = s.settled(lay.rect)
    img.crop(lay.rect).save_png(path)
    s.key(s.main, "F2")
    s.poll(lambda: s.window_info(s.main)[0][2] > lay.rect[2] + 50, "the fit panel to open")
    s.move(lay.rect[2] + 500, lay.rect[3] + 100)
    rect = s.window_info(s.main)[0]
    s.settled(rect).crop(rect).save_png(os.path.splitext(path)[0] + "-fit-panel.png")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--program", help="the program to run")
    p.add_argument("--source", default=".", help="the repository root: the working directory of the program")
    p.add_argument("--out", default="build", help="where failing checks leave their screenshots")
    p.add_argument("--screenshot", metavar="FILE", help="only save a screenshot of the main window")
    p.add_argument("--cwd", help="the program's working directory (default: --source)")
    p.add_argument("--tag", help="added to the names of the files a check leaves, when one check runs twice")
    p.add_argument("--list", action="store_true", help="list the checks")
    p.add_argument("--picture-tool", metavar="PROGRAM",
                   help="writes a PNG or SVG file as PPM (tests/window/picture_to_ppm), for the export check")
    p.add_argument("--bench-click", type=int, metavar="POINTS",
                   help="benchmark mode, no check: time from clicks to their points on the screen with POINTS "
                        "points in the store")
    p.add_argument("checks", nargs="*")
    a = p.parse_args()
    if a.list:
        print("\n".join(CHECKS))
        return 0
    if not a.program:
        p.error("--program is required")
    program = os.path.abspath(a.program)
    global PICTURE_TOOL
    PICTURE_TOOL = a.picture_tool and os.path.abspath(a.picture_tool)
    source = os.path.abspath(a.source)
    out = os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    if a.bench_click:
        s = Session(program, source, out, "bench_click", a.cwd and os.path.abspath(a.cwd))
        try:
            bench_click(s, a.bench_click)
            s.passed = True
        except CheckFailed as e:
            print("FAIL bench_click: %s" % e)
        finally:
            s.stop()
        return 0 if s.passed else 1
    jobs = [("screenshot", None)] if a.screenshot else [(c, CHECKS.get(c)) for c in (a.checks or list(CHECKS))]
    unknown = [c for c, f in jobs if c != "screenshot" and f is None]
    if unknown:
        p.error("unknown checks %s; known: %s" % (unknown, ", ".join(CHECKS)))
    passed = failed = 0
    for name, fn in jobs:
        s = Session(program, source, out, name + ("-" + a.tag if a.tag else ""), a.cwd and os.path.abspath(a.cwd))
        t0 = time.time()
        try:
            if fn is None:
                take_screenshot(s, os.path.abspath(a.screenshot))
                print("screenshot: wrote %s and %s" % (a.screenshot,
                                                       os.path.splitext(a.screenshot)[0] + "-fit-panel.png"))
                s.passed = True
            else:
                fn(s)
                print("PASS %s (%.1f s)" % (name, time.time() - t0))
                s.passed = True
            passed += 1
        except CheckFailed as e:
            print("FAIL %s (%.1f s): %s" % (name, time.time() - t0, e))
            print("     program output: %s" % s.app_log_path)
            failed += 1
        finally:
            s.stop()
    if len(jobs) > 1:
        print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
