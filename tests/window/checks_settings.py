"""Checks of the window icons and of what the program keeps between runs:
the window's place and size, restarts, and broken settings files.
"""
import os
import re
import shutil

from screen_image import find_white_area
from main_window import BUTTON_COUNT, Layout, start, window_size_fault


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
