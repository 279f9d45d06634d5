"""One window check's session: its own X server (Xvfb), the program started
in it, input sent through xdotool, screenshots, and the waits and failures
every check uses.
"""
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

from screen_image import Image, is_dark


MAIN_CAPTION = "Principal Component Analysis"


TIMEOUT = 20.0          # seconds to wait for anything to show; the machine may be busy


POLL = 0.1


class CheckFailed(Exception):
    pass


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
